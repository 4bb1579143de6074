#include "offscreen_game.h"

#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "script/cube_func.h"
#include "../support/game_fixture.h"
#include "../support/main_object_support.h"
#include "../support/sound_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace presenttest {

void MakeGame(const std::string& dir)
{
    soundtest::UseLoopback();
    const std::string tools = std::string(VELM_BINARY_DIR) + "/tools/";
    ASSERT_EQ(std::system((tools + "velm-demo-gen global " + dir + " > /dev/null").c_str()), 0);
    CopyGameFixtureTo(dir);
}

void StartMainObject(const std::string& dir)
{
    Glb::ResolutionNum = 2;
    Glb::ScreenBitsNum = 1;
    RebuildMainObjectIn(dir);
    host::test::ClearFaults();
    host::test::ClearInput();
    host::test::UseManualClock(true);
    ASSERT_TRUE(Quest_3D.CreateAppWindow(Glb::ResolutionNum));
    ASSERT_TRUE(Quest_3D.CreateDirect3D());
    ASSERT_TRUE(Quest_3D.InitDirect3DDevice(Glb::ResolutionNum, Glb::ScreenBitsNum));
    Quest_3D.InitDirectInput();
    Quest_3D.InitDirectSound();
    Quest_3D.Init();
}

void StopMainObject()
{
    Quest_3D.Release();
    Quest_3D.ReleaseDirectSound();
    DestroyWindow(Glb::hWnd);
    UnregisterClassA("Velm_Window_Class", Glb::hInstance);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    host::test::ClearInput();
    host::test::UseManualClock(false);
    host::test::ClearFaults();
}

}  // namespace presenttest
