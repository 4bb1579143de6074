// Steps 1-21: the logo, the main menu, the lobby, the corridor and the archive, the first
// save and the way back into the game.
#include "walkthrough.h"

#include "core/env_cube.h"
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "scene/cell.h"
#include "script/cube_func.h"

#include <gtest/gtest.h>

#include <string>


void Walkthrough::PlaySteps1To21()
{
    {
        Step(1, "start: the logo plays");
        NewLog();
        const std::uint64_t decodedBefore = host::test::BinkFramesDecoded();
        // The logo's loop takes one window message a turn: a few empty ones first, so the
        // film runs some frames before the Space key reaches it.
        for (int i = 0; i < 24; ++i) PostMessageA(Glb::hWnd, WM_NULL, 0, 0);
        host::test::PushKey(VK_SPACE, true);
        host::test::PushKey(VK_SPACE, false);
        host::test::CaptureFrames(true);
        Quest_3D.QDX9_Cube::PlayLogoAnimation();
        host::test::Frame back;
        ASSERT_TRUE(host::test::TakePresentedFrame(back));
        host::test::CaptureFrames(false);
        NewLog();
        EXPECT_NE(NewLogText.find("\nQDX9_Cube::PlayLogoAnimation(): <\n"), std::string::npos);
        EXPECT_GE(host::test::BinkFramesDecoded() - decodedBefore, 3u);
        // The logo shows a colour bar for five frames each, grey first: the frame shown
        // when the key came (about 0.4 s in) is a later one.
        const std::uint32_t shown = back.At(back.width / 2 + 96, back.height / 2) & 0xFFFFFF;
        EXPECT_TRUE(Near(shown, 0xC0C000) || Near(shown, 0x00C0C0)) << std::hex << shown;

        Step(2, "key Space: the main menu");
        EXPECT_NE(NewLogText.find("QDX9_Cube::PlayLogoAnimation(): >\n\n"), std::string::npos);
        EXPECT_EQ(Quest_3D.FullScrAnim.AVI, nullptr);
        ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
        EXPECT_EQ(CurrScene(), "Puzzle_Menu");
        EXPECT_TRUE(Has(NewLog(), "demo.menu.load"));
        QCellClass* load = CellNamed("Load");
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(load->Active, 0);
    }
    {
        Step(3, "wait 1.2 s; Escape in the main menu with nothing to go back to");
        RunFrames(60);
        NewLog();
        Key(VK_ESCAPE);
        NewLog();
        EXPECT_NE(NewLogText.find("      Error!! ESCInfo.StrESC_Stored_Scena[0]==0!!\n"), std::string::npos);
        EXPECT_EQ(CurrScene(), "Puzzle_Menu");
        // The gold ring of the menu art, on its right edge.
        if (PathExists(game_ / "Global/CircleFull.dds")) {
            const std::uint32_t ring = PixelAt(729, 356);
            const int r = int(ring >> 16), g = int(ring >> 8 & 0xFF), b = int(ring & 0xFF);
            EXPECT_TRUE(r > 128 && g > 96 && b < g) << std::hex << ring;
        }
    }
    {
        Step(4, "Save without a game: refused");
        ClickCell("Save");
        EXPECT_TRUE(Has(NewLog(), "demo.menu.save.refused"));
        EXPECT_EQ(CurrScene(), "Puzzle_Menu");
    }
    {
        Step(5, "NewGame: the lobby");
        PointAtCell("NewGame");
        ClickNoWait();
        const bool sawBook = WaitFor([] { return Quest_3D.NoteBookBINK != nullptr; }, 3.0);
        WaitIdle();
        std::vector<std::string> log = NewLog();
        EXPECT_NE(NewLogText.find("LoadScene(.\\101): <\n"), std::string::npos);
        EXPECT_EQ(CurrScene(), "101");
        EXPECT_TRUE(ContainsInOrder(log, {"demo.101.load", "demo.101.firstvisit"}));
        EXPECT_TRUE(sawBook) << "the notebook's opening animation did not play";
        QMP3PlayerClass* lobby = MP3Player("Lobby.mp3");
        ASSERT_NE(lobby, nullptr);
        QSoundTrackClass* hum = SoundTrack("hum.wav", true);
        ASSERT_NE(hum, nullptr);
        EXPECT_EQ(hum->Volume, -20);
        const std::uint32_t pixel = CentrePixel();
        EXPECT_TRUE(Near(pixel, FaceColour(0, FRONT))) << std::hex << pixel;
    }
}

// The logo and the main menu, the start of the stretch, on their own.
TEST_F(Walkthrough, TheLogoGivesWayToTheMenu)
{
    Step(0, "setup");
    PlaySteps1To21();
}
