// The demo game as a player walks it, on a copy of build/demo: the start enters the lobby;
// the corridor door cross-fades into the corridor, where the view is limited; the way back
// shows the lobby's floor without a cross-fade.
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "script/cube_func.h"
#include "../../support/main_object_support.h"
#include "../../support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(std::string(VELM_BINARY_DIR) + "/demo", game_.path(), fs::copy_options::recursive);
        Glb::ResolutionNum = 2;
        Glb::ScreenBitsNum = 1;
        RebuildMainObjectIn(game_.path());
        host::test::ClearInput();
        host::test::UseManualClock(true);
        ASSERT_EQ(Quest_3D.ScriptManager.isLoadError, 0);
        ASSERT_TRUE(Quest_3D.CreateAppWindow(Glb::ResolutionNum));
        ASSERT_TRUE(Quest_3D.CreateDirect3D());
        ASSERT_TRUE(Quest_3D.InitDirect3DDevice(Glb::ResolutionNum, Glb::ScreenBitsNum));
        Quest_3D.InitDirectInput();
        Quest_3D.Init();
        Quest_3D.QDX9_Cube_Core::WarmUpRender();
    }
    void TearDown() override
    {
        Quest_3D.RunScript = nullptr;
        Quest_3D.Release();
        DestroyWindow(Glb::hWnd);
        UnregisterClassA("Velm_Window_Class", Glb::hInstance);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        host::test::ClearInput();
        host::test::UseManualClock(false);
    }

    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            host::test::AdvanceClock(0.02);
            Quest_3D.Render();
        }
    }
    // Looks at the point (view units), still; then one click and the frames until the
    // script and its cross-fade are over.
    static void ClickAt(double x, double y)
    {
        Glb::X_x = x;
        Glb::Y_y = y;
        Glb::Speed_X = Glb::Speed_Y = 0;
        host::test::PushMouseButton(0, true);
        Frames(1);
        host::test::PushMouseButton(0, false);
        for (int i = 0; i < 200 && (Quest_3D.RunScript || Quest_3D.isTransfuse); ++i) Frames(1);
    }
    std::vector<std::string> Log() { return LinesOf(ReadWholeFile(game_ / "dump.log")); }

    TempDir game_;
};

}  // namespace

TEST_F(DemoTest, TheLobbyLeadsToTheCorridorAndBack)
{
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "101");
    EXPECT_TRUE(ContainsInOrder(Log(), {"demo.menu.load", "demo.101.load", "demo.101.firstvisit"}));
    Frames(2);

    ClickAt(1440, 720);  // the corridor door on RIGHT
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "102");
    EXPECT_EQ(Glb::ViewRestriction.isOn, 1);
    EXPECT_FLOAT_EQ(Quest_3D.FaceTexScaleX, 2.0f + 1.0f / 1024.0f);
    EXPECT_TRUE(ContainsInOrder(Log(), {"demo.101.door_corridor", "QDX9_Cube_AnimSound::StartTransfuse():",
                                        "LoadScene(.\\102): <", "demo.102.load"}));

    ClickAt(480, 720);  // back to the lobby, looking down
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "101");
    EXPECT_EQ(Quest_3D.isTransfuse, 0);
    EXPECT_EQ(Glb::ViewRestriction.isOn, 0);
    EXPECT_DOUBLE_EQ(Glb::X_x, 960);
    EXPECT_DOUBLE_EQ(Glb::Y_y, 1440);
    Frames(1);
    EXPECT_LE(Glb::Y_y, 1210);  // the camera holds it at the lowest pitch
    std::vector<std::string> log = Log();
    EXPECT_TRUE(ContainsInOrder(log, {"demo.102.back_lobby", "LoadScene(.\\101): <", "demo.101.load"}));
    // Not a first visit any more.
    EXPECT_EQ(std::count(log.begin(), log.end(), "demo.101.firstvisit"), 1);
}
