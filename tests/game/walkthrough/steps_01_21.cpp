// Steps 1-21: the logo, the main menu, the lobby, the corridor and the archive, the first
// save and the way back into the game.
#include "walkthrough.h"

#include "core/env_cube.h"
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "core/log.h"
#include "scene/cell.h"
#include "scene/predmet.h"
#include "script/cube_func.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Whether a presented frame holds subtitle text below the picture band: light grey
// pixels of the font in the bottom bar.
bool HasSubtitlePixels(const host::test::Frame& frame, int bandBottom)
{
    int lit = 0;
    for (int y = bandBottom; y < frame.height; ++y)
        for (int x = 0; x < frame.width; x += 2) {
            const std::uint32_t p = frame.At(x, y) & 0xFFFFFF;
            const int r = int(p >> 16), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            if (r > 150 && std::abs(r - g) < 24 && std::abs(r - b) < 24) ++lit;
        }
    return lit > 20;
}

}  // namespace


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
    {
        Step(6, "the poster, twice");
        AimAt("Poster");
        ClickNoWait();
        // The poster's twenty frames carry two subtitle entries.
        const int bandBottom = int(Quest_3D.pLayout->PicturePos[1]) + 640;
        int subtitled = 0, frames = 0;
        host::test::CaptureFrames(true);
        while (Quest_3D.RunScript && frames < 200) {
            Frame();
            ++frames;
            host::test::Frame back;
            if (host::test::TakePresentedFrame(back) && Quest_3D.FullScrAnim.SubTitres &&
                HasSubtitlePixels(back, bandBottom))
                ++subtitled;
        }
        host::test::CaptureFrames(false);
        EXPECT_GT(subtitled, 10) << "frames with subtitles under the poster's animation, of " << frames;
        WaitIdle();
        EXPECT_TRUE(Has(NewLog(), "demo.101.poster"));
        EXPECT_TRUE(GlobalIs("PosterSeen", "TRUE"));
        Click();
        EXPECT_TRUE(Has(NewLog(), "demo.101.poster.again"));
    }
    {
        Step(7, "the desk gives the key");
        AimAt("Desk");
        ClickNoWait();
        // The pickup plays and the key is in the hand while the script pauses.
        ASSERT_TRUE(WaitFor([] { return ItemIs("Key", "ACTIVE"); }, 1.0));
        EXPECT_EQ(Quest_3D.ScriptManager.CursorName, "Predmet");
        QVariableClass* key = Quest_3D.ScriptManager.Predmets.GetVariableByName("Key");
        auto* item = static_cast<QPredmetClass*>(key);
        ASSERT_NE(item->pCursorSprite, nullptr);
        EXPECT_EQ(Quest_3D.Cursor.CurrTex, item->pCursorSprite->SpriteTex);
        EXPECT_TRUE(WaitFor([] { return SoundTrack("pickup.wav") != nullptr; }, 0.2));
        const double start = double(Get_Time());
        WaitIdle();
        EXPECT_NEAR(double(Get_Time()) - start, 0.75, 0.1) << "the pause before the cursor comes back";
        EXPECT_TRUE(ItemIs("Key", "TRUE"));
        EXPECT_TRUE(Has(NewLog(), "demo.101.desk"));
    }
    {
        Step(8, "the studio door is dark");
        AimAt("Door_Studio");
        Click();
        EXPECT_TRUE(Has(NewLog(), "demo.101.door_studio.dark"));
        EXPECT_EQ(CurrScene(), "101");
    }
    {
        Step(9, "the corridor door: a cross-fade into 102");
        AimAt("Door_Corridor");
        ClickNoWait();
        int steps = 0;
        for (int i = 0; i < 500 && !Idle(); ++i) {
            if (Quest_3D.isTransfuse) steps = std::max(steps, Quest_3D.StepTimer.StartCounter);
            Frame();
        }
        WaitIdle();
        EXPECT_EQ(steps, 8) << "the cross-fade's steps";
        EXPECT_EQ(CurrScene(), "102");
        EXPECT_EQ(Glb::ViewRestriction.isOn, 1);
        QSoundTrackClass* drip = SoundTrack("drip.wav");
        ASSERT_NE(drip, nullptr);
        EXPECT_EQ(drip->isFon, 1) << "the drip loops";
        ASSERT_EQ(Quest_3D.SceneMedia.Mooved_AVIs.Size(), 1);
        QAVIClass* spark = Quest_3D.SceneMedia.Mooved_AVIs[0];
        const unsigned before = spark->CurrFrame;
        RunFrames(10);
        ASSERT_EQ(Quest_3D.SceneMedia.Mooved_AVIs.Size(), 1);
        EXPECT_GT(spark->CurrFrame, before) << "the spark moves";
        NewLog();
    }
    {
        Step(10, "the archive door is locked");
        AimAt("Door_Archive");
        Click();
        EXPECT_TRUE(Has(NewLog(), "demo.102.door_archive.locked"));
        EXPECT_EQ(CurrScene(), "102");
    }
    {
        Step(11, "the key from the panel");
        Click(1);
        ASSERT_TRUE(Quest_3D.PredmetsPanel->isOpen);
        for (const char* name : {"Badge", "Key"}) {
            auto* item = static_cast<QPredmetClass*>(Quest_3D.ScriptManager.Predmets.GetVariableByName(name));
            EXPECT_NE(item->pSprite, nullptr) << name;
        }
        ClickPanel(131);  // slot 1: the Badge is in slot 0
        EXPECT_FALSE(Quest_3D.PredmetsPanel->isOpen);
        EXPECT_TRUE(ItemIs("Key", "ACTIVE"));
        EXPECT_EQ(Quest_3D.ScriptManager.CursorName, "Predmet");
    }
    {
        Step(12, "the key opens the archive");
        AimAt("Door_Archive");
        ClickNoWait();
        WaitIdle();
        const std::vector<std::string> log = NewLog();
        EXPECT_TRUE(ContainsInOrder(log, {"demo.102.door_archive.unlocked", "demo.103.load", "demo.103.pages"}));
        EXPECT_FALSE(Has(log, "demo.102.door_archive.locked"));
        EXPECT_TRUE(ItemIs("Key", "KILLED"));
        EXPECT_EQ(CurrScene(), "103");
        EXPECT_EQ(Quest_3D.Noise.isOn, 1);
        for (int n : {1, 2, 3}) EXPECT_TRUE(NotebookScreenEnabled(n)) << "notebook screen " << n;
    }
}

// The logo and the main menu, the start of the stretch, on their own.
TEST_F(Walkthrough, TheLogoGivesWayToTheMenu)
{
    Step(0, "setup");
    PlaySteps1To21();
}
