#include "core/globals.h"
#include "core/log.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "../../support/temp_dir.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::strncpy(saved_, Glb::LogFileName, sizeof saved_);
        std::string name = dir_ / "dump.log";
        std::strncpy(Glb::LogFileName, name.c_str(), sizeof Glb::LogFileName - 1);
    }
    void TearDown() override { std::strncpy(Glb::LogFileName, saved_, sizeof Glb::LogFileName); }
    std::string Log() { return ReadWholeFile(dir_ / "dump.log"); }

    TempDir dir_;
    char saved_[256];
};

}  // namespace

TEST_F(LogTest, AppendsTextsAsWrittenWithWindowsLineEnds)
{
    WriteLog("QDX9_Cube_Core::Init(): Error %s!\n", "Env_Cube.Load()");
    WriteLog("no line end, ");
    WriteLog("%d%%\n", 50);
    EXPECT_EQ(Log(), "QDX9_Cube_Core::Init(): Error Env_Cube.Load()!\r\nno line end, 50%\r\n");
}

TEST_F(LogTest, KeepsTextsLongerThanTheClassicBuffer)
{
    std::string line(3000, 'x');
    WriteLog("%s\n", line.c_str());
    EXPECT_EQ(Log(), line + "\r\n");
}

// A log that cannot be opened loses the line and nothing else: no folder or file is made for
// it, and the next line goes to the log as soon as it can be written again.
TEST_F(LogTest, AnUnwritableLogIsSilentlySkipped)
{
    const std::string writable = Glb::LogFileName;
    const std::string unwritable = dir_.path() + "/missing-folder\\dump.log";
    std::strncpy(Glb::LogFileName, unwritable.c_str(), sizeof Glb::LogFileName - 1);
    WriteLog("lost %s\n", "line");
    EXPECT_FALSE(PathExists(dir_ / "missing-folder"));
    EXPECT_FALSE(PathExists(dir_ / "dump.log"));
    std::strncpy(Glb::LogFileName, writable.c_str(), sizeof Glb::LogFileName - 1);
    WriteLog("kept\n");
    EXPECT_EQ(Log(), "kept\r\n");
}

TEST_F(LogTest, InitGlobalsStartsAFreshLogInTheCurrentDirectory)
{
    WriteWholeFile(dir_ / "dump.log", "old run\r\n");
    ScopedChdir in(dir_.path());
    Glb::InitGlobals();
    EXPECT_EQ(std::string(Glb::LogFileName), dir_.path() + "\\dump.log");
    EXPECT_FALSE(PathExists(dir_ / "dump.log"));
    WriteLog("new run\n");
    EXPECT_EQ(Log(), "new run\r\n");
    EXPECT_EQ(Glb::ResolutionNum, 2);
    EXPECT_EQ(Glb::ScreenBitsNum, 1);
    EXPECT_EQ(Glb::Noise_MP3Volume, 100);
    EXPECT_EQ(Glb::isSubTitresOn, 1);
}

TEST(GetTime, NeverGoesBackAndCountsFromTheFixedOffset)
{
    long double previous = Get_Time();
    EXPECT_GE(previous, 1000.0L);
    for (int i = 0; i < 10000; ++i) {
        long double now = Get_Time();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

namespace {

std::vector<UINT> g_dispatched;
LRESULT RecordingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_dispatched.push_back(msg);
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

class WaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::test::UseManualClock(true);
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "WaitTestClass";
        RegisterClassExA(&wc);
        hWnd_ = CreateWindowExA(0, "WaitTestClass", "wait", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hWnd_, nullptr);
        g_dispatched.clear();
    }
    void TearDown() override
    {
        DestroyWindow(hWnd_);
        UnregisterClassA("WaitTestClass", nullptr);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        host::test::UseManualClock(false);
        host::test::ClearInput();
    }
    HWND hWnd_ = nullptr;
};

}  // namespace

TEST_F(WaitTest, DispatchesMessagesWhileItWaits)
{
    host::test::PushKey('A', true);
    PostMessageA(hWnd_, WM_USER + 1, 0, 0);
    long double start = Get_Time();
    WaitWithMessages(0.22f);
    EXPECT_GE(double(Get_Time() - start), double(0.22f));
    ASSERT_EQ(g_dispatched.size(), 2u);
    EXPECT_EQ(g_dispatched[0], UINT(WM_USER + 1));  // posted messages come before input
    EXPECT_EQ(g_dispatched[1], UINT(WM_KEYDOWN));
}

TEST_F(WaitTest, ZeroSecondsTakesNoMessage)
{
    PostMessageA(hWnd_, WM_USER + 2, 0, 0);
    WaitWithMessages(0.0f);
    EXPECT_TRUE(g_dispatched.empty());
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER + 2));
}

// A quit that arrives during the pause stays for the main loop.
TEST_F(WaitTest, KeepsAQuitForTheMainLoop)
{
    host::test::PushClose();  // the window's close: WM_CLOSE, WM_DESTROY, then the quit
    WaitWithMessages(0.5f);
    EXPECT_EQ(g_dispatched, (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
}
