#include "device_test_support.h"

#include "core/globals.h"
#include "platform/d3d8/d3d8.h"
#include "platform/host/test_controls.h"
#include "script/cube_func.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern QDX9_Cube_func Quest_3D;

namespace {

class Direct3DDeviceTest : public testing::Test {
protected:
    void SetUp() override
    {
        devicetest::UseWindow();
        devicetest::UsePrivateLog();
        savedResolution_ = Glb::ResolutionNum;
        savedBits_ = Glb::ScreenBitsNum;
    }
    void TearDown() override
    {
        Quest_3D.ReleaseDirect3DDevice();
        Quest_3D.ReleaseDirect3D();
        host::test::ClearFaults();
        host::test::CaptureFrames(false);
        devicetest::TakeLog();
        // The fallback lowers the mode it was asked for.
        Glb::ResolutionNum = savedResolution_;
        Glb::ScreenBitsNum = savedBits_;
    }
    int savedResolution_ = 0;
    int savedBits_ = 0;
};

const char* const kRes[5] = {"640x480", "800x600", "1024x768", "1280x1024", "1600x1200"};
const char* const kBits[2] = {"16 Bit", "32 Bit"};

// The log of a run of attempts: a block for each refused mode with the result's line, a
// new-attempt line before each retry, and the success block when the last one worked.
std::string Expected(const std::vector<std::pair<int, int>>& attempts, bool lastWorks, const std::string& refusal)
{
    std::string log;
    for (size_t i = 0; i < attempts.size(); ++i) {
        auto [r, b] = attempts[i];
        std::string mode = std::string("ScreenRes==") + kRes[r] + "\nScreenBits==" + kBits[b] + "\n";
        if (i + 1 == attempts.size() && lastWorks) {
            log += "                After g_d3d->CreateDevice()\n" + mode +
                   "QDX9_Cube_Core::InitDirect3DDevice(): Success\n";
            break;
        }
        log += "QDX9_Cube_Core::InitDirect3DDevice():Error g_d3d->CreateDevice\n" + mode + refusal;
        if (i + 1 < attempts.size()) log += "     New Attempt create 3D Device:\n";
    }
    return log;
}

// The resolution is lowered down to 640x480 before the depth is, and 16 bit is tried only
// at 640x480; the mode obtained stays in the globals and in ScreenModeText.
TEST_F(Direct3DDeviceTest, FallsBackOverTheModes)
{
    struct Case {
        int r, b;
        const char* fault;  // null: every mode works
        HRESULT refusal;
        std::vector<std::pair<int, int>> attempts;
        bool works;
        const char* line;
        const char* modeText;
    };
    const Case cases[] = {
        {2, 1, nullptr, 0, {{2, 1}}, true, "", "1024x768x32   "},
        {0, 0, nullptr, 0, {{0, 0}}, true, "", "640x480x16    "},
        {2, 1, "CreateDevice>640x480", D3DERR_NOTAVAILABLE, {{2, 1}, {1, 1}, {0, 1}}, true,
         "  CreateDevice()==D3DERR_NOTAVAILABLE \n", "640x480x32    "},
        {4, 0, "CreateDevice>640x480", D3DERR_INVALIDCALL, {{4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}, true,
         "  CreateDevice()==D3DERR_INVALIDCALL\n", "640x480x16    "},
        // 32 bit is never tried from a 16-bit start: the depth is only lowered.
        {3, 0, "CreateDevice", D3DERR_OUTOFVIDEOMEMORY, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}, false,
         "  CreateDevice()==D3DERR_OUTOFVIDEOMEMORY \n", nullptr},
        {1, 1, "CreateDevice", E_FAIL, {{1, 1}, {0, 1}, {0, 0}}, false, "Uncnown Error!!! hr = -2147467259\n", nullptr},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.r) + "," + std::to_string(c.b) + " " + (c.fault ? c.fault : "");
        ASSERT_TRUE(Quest_3D.CreateDirect3D());
        devicetest::TakeLog();
        if (c.fault) host::test::SetFault(c.fault, c.refusal);
        std::strcpy(Quest_3D.ScreenModeText, "unchanged");
        EXPECT_EQ(Quest_3D.InitDirect3DDevice(c.r, c.b), c.works ? TRUE : FALSE) << label;
        host::test::ClearFaults();
        EXPECT_EQ(devicetest::TakeLog(), Expected(c.attempts, c.works, c.line)) << label;
        EXPECT_EQ(Glb::ResolutionNum, c.attempts.back().first) << label;
        EXPECT_EQ(Glb::ScreenBitsNum, c.attempts.back().second) << label;
        EXPECT_EQ(Glb::g_d3d_device != nullptr, c.works) << label;
        EXPECT_STREQ(Quest_3D.ScreenModeText, c.works ? c.modeText : "unchanged") << label;
        Quest_3D.ReleaseDirect3DDevice();
        Quest_3D.ReleaseDirect3D();
    }
}

// The device is made full screen for the mode, presents in step with the retrace, and is
// left cleared to black with no depth buffer in use.
TEST_F(Direct3DDeviceTest, MakesTheDeviceAsTheProgramUsesIt)
{
    ASSERT_TRUE(Quest_3D.CreateDirect3D());
    host::test::CaptureFrames(true);
    ASSERT_TRUE(Quest_3D.InitDirect3DDevice(1, 0));
    const D3DPRESENT_PARAMETERS& pp = Glb::d3dpp;
    EXPECT_EQ(pp.BackBufferWidth, 800u);
    EXPECT_EQ(pp.BackBufferHeight, 600u);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(pp.BackBufferCount, 1u);
    EXPECT_EQ(pp.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(pp.hDeviceWindow, nullptr);
    EXPECT_FALSE(pp.Windowed);
    EXPECT_FALSE(pp.EnableAutoDepthStencil);
    EXPECT_EQ(pp.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(pp.FullScreen_PresentationInterval, DWORD(D3DPRESENT_INTERVAL_ONE));
    host::test::Frame frame;
    ASSERT_TRUE(host::test::TakePresentedFrame(frame));
    EXPECT_EQ(frame.width, 800);
    EXPECT_EQ(frame.At(400, 300) & 0xFFFFFFu, 0u);
    DWORD value = 1;
    ASSERT_EQ(Glb::g_d3d_device->GetRenderState(D3DRS_ZENABLE, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(FALSE));
    ASSERT_EQ(Glb::g_d3d_device->GetRenderState(D3DRS_ZWRITEENABLE, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(FALSE));
}

// Mode numbers outside the tables (a hand-edited settings file, a script) make the default
// mode, 1024x768 in 32 bit, and its log block.
TEST_F(Direct3DDeviceTest, AModeNumberOutsideTheTablesMakesTheDefaultMode)
{
    ASSERT_TRUE(Quest_3D.CreateDirect3D());
    const std::pair<int, int> modes[] = {{5, 0}, {-1, 2}, {1000, -7}};
    for (auto [resolution, bits] : modes) {
        devicetest::TakeLog();
        ASSERT_TRUE(Quest_3D.InitDirect3DDevice(resolution, bits)) << resolution << " " << bits;
        EXPECT_EQ(Glb::d3dpp.BackBufferWidth, 1024u);
        EXPECT_EQ(Glb::d3dpp.BackBufferHeight, 768u);
        const D3DFORMAT format = bits == 0 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
        EXPECT_EQ(Glb::d3dpp.BackBufferFormat, format);
        const std::string depth = bits == 0 ? "16" : "32";
        EXPECT_EQ(Glb::ResolutionNum, 2);
        EXPECT_EQ(Glb::ScreenBitsNum, bits == 0 ? 0 : 1);
        EXPECT_STREQ(Quest_3D.ScreenModeText, ("1024x768x" + depth + "   ").c_str());
        EXPECT_EQ(devicetest::TakeLog(), "                After g_d3d->CreateDevice()\nScreenRes==1024x768\nScreenBits==" +
                                             depth + " Bit\nQDX9_Cube_Core::InitDirect3DDevice(): Success\n");
        Quest_3D.ReleaseDirect3DDevice();
    }
}

// Direct3D's creation logs its outcome; the releases null the globals and may run twice.
TEST_F(Direct3DDeviceTest, CreatesAndReleasesDirect3D)
{
    ASSERT_TRUE(Quest_3D.CreateDirect3D());
    EXPECT_NE(Glb::g_d3d, nullptr);
    EXPECT_EQ(devicetest::TakeLog(), "QDX9_Cube_Core::CreateDirect3D():     Success\n");
    Quest_3D.ReleaseDirect3D();
    EXPECT_EQ(Glb::g_d3d, nullptr);
    Quest_3D.ReleaseDirect3D();
    Quest_3D.ReleaseDirect3DDevice();
    host::test::SetFault("Direct3DCreate8", 0);
    EXPECT_FALSE(Quest_3D.CreateDirect3D());
    EXPECT_EQ(Glb::g_d3d, nullptr);
    EXPECT_EQ(devicetest::TakeLog(), "QDX9_Cube_Core::CreateDirect3D():     Error!\n");
}

}  // namespace
