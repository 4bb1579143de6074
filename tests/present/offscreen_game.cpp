/*
 * Fills a game directory on disk, runs the global main object in it for one test at a time, and
 * reads back texture colours for the tests to compare. The directory has to be filled before the
 * start. Each start needs a matching stop, because the window, clock, faults and queued input are
 * shared by the whole process. A failed ASSERT leaves only the function it stands in, so callers
 * have to check for it themselves.
 */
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
#include <filesystem>

namespace presenttest {

void MakeGame(const std::string& dir)
{
    const std::string tools = std::string(VELM_BINARY_DIR) + "/tools/";
    ASSERT_EQ(std::system((tools + "velm-demo-gen global " + dir + " > /dev/null").c_str()), 0);
    CopyGameFixtureTo(dir);
}

void CarriersFromFramePicture(const std::string& dir)
{
    const std::filesystem::path global = std::filesystem::path(dir) / "Global";
    for (const char* carrier : {"Menu512", "Menu256", "Menu128", "Menu64", "Menu32", "Menu16"})
        std::filesystem::copy_file(global / "TEMPTex.jpg", global / (std::string(carrier) + ".jpg"),
                                   std::filesystem::copy_options::overwrite_existing);
}

void StartMainObject(const std::string& dir, bool withSound)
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
    if (withSound) {
        // Chosen before the sound is initialised, so that the device is opened on the loopback.
        soundtest::UseLoopback();
        Quest_3D.InitDirectSound();
    }
    Quest_3D.Init();
}

void StopMainObject()
{
    Quest_3D.Release();
    Quest_3D.ReleaseDirectSound();
    DestroyWindow(Glb::hWnd);
    // Windows refuses to unregister a class while a window of it exists, hence after
    // DestroyWindow.
    UnregisterClassA("Velm_Window_Class", Glb::hInstance);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    host::test::ClearInput();
    host::test::CaptureFrames(false);
    host::test::UseManualClock(false);
    host::test::ClearFaults();
}

std::uint32_t Texel(IDirect3DTexture8* texture, int x, int y)
{
    if (!texture) return 0xDEADBEEF;
    D3DLOCKED_RECT locked{};
    // The locked rectangle is one texel, so pBits points straight at it and the pitch is not
    // needed.
    RECT r{x, y, x + 1, y + 1};
    if (texture->LockRect(0, &locked, &r, 0) != D3D_OK) return 0xDEADBEEF;
    std::uint32_t value = *static_cast<std::uint32_t*>(locked.pBits);
    texture->UnlockRect(0);
    return value;
}

bool Near(std::uint32_t got, std::uint32_t want, int tolerance)
{
    // Alpha is ignored. At tolerance 16, red 0xB0 matches 0xC0 but 0xAF does not.
    for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

}  // namespace presenttest
