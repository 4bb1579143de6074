// The demo game played by a test: a fresh copy of build/demo in a temporary folder, the main
// object rebuilt there at 1024 x 768, the manual clock, and the player's moves (frames,
// clicks at a view point, mouse buttons, the panel's cursor) with the log read back.
#pragma once
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "present/predmets_panel.h"
#include "script/cube_func.h"
#include "main_object_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class DemoGameTest : public ::testing::Test {
protected:
    // A test of the sounds heard opens the sound device as the program does.
    explicit DemoGameTest(bool withSound = false) : withSound_(withSound) {}

    void SetUp() override
    {
        std::filesystem::copy(std::string(VELM_BINARY_DIR) + "/demo", game_.path(),
                              std::filesystem::copy_options::recursive);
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
        if (withSound_) {
            ASSERT_TRUE(Quest_3D.InitDirectSound());
            Glb::isOFF_MP3_SOUND = 0;
        }
        Quest_3D.Init();
        Quest_3D.QDX9_Cube_Core::WarmUpRender();
    }
    void TearDown() override
    {
        Quest_3D.RunScript = nullptr;
        Quest_3D.Release();
        if (withSound_) Quest_3D.ReleaseDirectSound();
        DestroyWindow(Glb::hWnd);
        UnregisterClassA("Velm_Window_Class", Glb::hInstance);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        host::test::ClearInput();
        host::test::UseManualClock(false);
    }

    // n frames of 20 ms on the manual clock.
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            host::test::AdvanceClock(0.02);
            Quest_3D.Render();
        }
    }
    // Frames until no script runs and no cross-fade plays (at most `limit`).
    static void Settle(int limit = 300)
    {
        for (int i = 0; i < limit && (Quest_3D.RunScript || Quest_3D.isTransfuse); ++i) Frames(1);
    }
    // The main menu's start animation to its end: until then the mouse is not read.
    static void WaitForTheStartAnimation()
    {
        for (int i = 0; i < 200 && Quest_3D.Menu.VortexTex.Get_Texture() && Quest_3D.Menu.StartMenuDDD; ++i) Frames(1);
    }
    // Looks at the point (view units), still; then one click and the frames until the
    // script and its cross-fade are over. On the first menu screen the click waits for the
    // start animation, as a player does.
    static void ClickAt(double x, double y)
    {
        WaitForTheStartAnimation();
        Glb::X_x = x;
        Glb::Y_y = y;
        Glb::Speed_X = Glb::Speed_Y = 0;
        host::test::PushMouseButton(0, true);
        Frames(1);
        host::test::PushMouseButton(0, false);
        Settle(200);
    }
    // One press and release of a mouse button (0 left, 1 right), a frame each.
    static void Press(int button)
    {
        host::test::PushMouseButton(button, true);
        Frames(1);
        host::test::PushMouseButton(button, false);
        Frames(1);
    }
    // Moves the open panel's cursor to u (panel units, 1024 wide) on the item row: each
    // count moves it 1.2 times the film scale (1024 / 640).
    static void PanelCursorTo(double u)
    {
        const double perCount = 1.2 * 1024.0 / 640.0;
        host::test::PushMouseMotion(int((u - Quest_3D.PredmetsPanel->PanelCursor[0]) / perCount), 0);
        Frames(1);
    }
    // The notebook's opening animation and the script that waits for it, to their end.
    static void WaitForTheBook()
    {
        for (int i = 0; i < 200 && (Quest_3D.NoteBookBINK || Quest_3D.RunScript); ++i) Frames(1);
        EXPECT_EQ(Quest_3D.NoteBookBINK, nullptr);
        EXPECT_EQ(Quest_3D.RunScript, nullptr);
    }
    // From the start to the lobby: the main menu's New game, then the first page's opening
    // animation to its end.
    static void StartNewGame()
    {
        ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
        ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Menu");
        Frames(2);
        ClickAt(800, 140);
        ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "101");
        WaitForTheBook();
        Frames(2);
    }
    std::vector<std::string> Log() const { return LinesOf(ReadWholeFile(game_ / "dump.log")); }

    TempDir game_;

private:
    bool withSound_;
};
