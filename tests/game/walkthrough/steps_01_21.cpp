// Steps 1-21: the logo, the main menu, the lobby, the corridor and the archive, the first
// save and the way back into the game.
#include "walkthrough.h"

#include "core/env_cube.h"
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "core/log.h"
#include "scene/cell.h"
#include "media/scena_sprites.h"
#include "media/sprite.h"
#include "media/video/avi_class.h"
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
    // Every second column is sampled, and more than 20 hits are needed, so a few stray pixels
    // don't count as text. A grey such as 0xC8C8C8 passes; the yellow 0xC0C000 does not, as its
    // red and blue differ by 192.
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


// The steps form one continuous game: each starts from the scene, items, view and log position the
// one before left, so they can't be reordered or run alone. A failed ASSERT ends this function but
// not its caller, so a caller that goes on with later steps has to check for a fatal failure
// itself.
void Walkthrough::PlaySteps1To21()
{
    {
        Step(1, "start: the logo plays");
        NewLog();
        // The decoder's counter is a running total, so the step compares the difference across the
        // logo.
        const std::uint64_t decodedBefore = host::test::BinkFramesDecoded();
        // The logo's loop takes one window message a turn: a few empty ones first, so the
        // film runs some frames before the Space key reaches it.
        for (int i = 0; i < 24; ++i) PostMessageA(Glb::hWnd, WM_NULL, 0, 0);
        // Both key messages are queued before the call below, because the logo runs its own loop
        // and control returns here when it is over.
        host::test::PushKey(VK_SPACE, true);
        host::test::PushKey(VK_SPACE, false);
        host::test::CaptureFrames(true);
        // The qualified name calls the base class's version directly, without virtual dispatch.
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
        // Two bars are accepted, yellow and cyan, so the step doesn't depend on the exact frame at
        // which the key arrived.
        EXPECT_TRUE(Near(shown, 0xC0C000) || Near(shown, 0x00C0C0)) << std::hex << shown;

        Step(2, "key Space: the main menu");
        // No NewLog comes between, so this is still the text read in step 1: the logo's opening
        // line was checked there, its closing line here.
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
        // 60 frames make the 1.2 s, so a frame is 20 ms; the frame counts in the later steps
        // convert the same way.
        RunFrames(60);
        // Takes the lines logged so far, so that the next call returns what the Escape key caused.
        NewLog();
        Key(VK_ESCAPE);
        NewLog();
        EXPECT_NE(NewLogText.find("      Error!! ESCInfo.StrESC_Stored_Scena[0]==0!!\n"), std::string::npos);
        EXPECT_EQ(CurrScene(), "Puzzle_Menu");
        // The gold ring of the menu art, on its right edge.
        if (PathExists(game_ / "Global/CircleFull.dds")) {
            // Gold is tested as a range, with strong red, fair green and less blue, and this is
            // done when the art file is there.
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
        // The opening animation passes while the script runs, so it has to be caught before
        // WaitIdle; looking afterwards would find it gone.
        const bool sawBook = WaitFor([] { return Quest_3D.NoteBookBINK != nullptr; }, 3.0);
        WaitIdle();
        // One call serves both kinds of check: the returned lines for the scripts' markers,
        // NewLogText for the engine's raw text.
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
        EXPECT_NE(lobby->Growing, 0) << "the lobby's music was started fading in";
        // The hum's 110 Hz and the music's A minor are heard.
        Listen();
        // One second of sound for the two checks below.
        RunFrames(50);
        EXPECT_GT(Heard(110), 0.01) << "the hum";
        // The four notes A, C, E and the higher A are summed, so the check holds whichever of them
        // is sounding.
        EXPECT_GT(Heard(440) + Heard(523.25) + Heard(659.26) + Heard(880), 0.05) << "the lobby's music";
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
        // Runs until the poster's script ends; the limit of 200 frames turns a script that hangs
        // into a failure instead of an endless test.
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
        // No new aim is needed, as the view still rests on the poster; this time the script must
        // log its other line.
        Click();
        EXPECT_TRUE(Has(NewLog(), "demo.101.poster.again"));
    }
    {
        Step(7, "the desk gives the key");
        AimAt("Desk");
        ClickNoWait();
        // The pickup plays and the key is in the hand while the script pauses.
        Listen();
        // The key's value tells its state: ACTIVE while it is in the hand, TRUE once the script
        // has finished, and KILLED after its use in step 12. ACTIVE has to be seen before
        // WaitIdle, which runs on to TRUE.
        ASSERT_TRUE(WaitFor([] { return ItemIs("Key", "ACTIVE"); }, 1.0));
        EXPECT_EQ(Quest_3D.ScriptManager.CursorName, "Predmet");
        QVariableClass* key = Quest_3D.ScriptManager.Predmets.GetVariableByName("Key");
        auto* item = static_cast<QPredmetClass*>(key);
        ASSERT_NE(item->pCursorSprite, nullptr);
        EXPECT_EQ(Quest_3D.Cursor.CurrTex, item->pCursorSprite->SpriteTex);
        EXPECT_TRUE(WaitFor([] { return SoundTrack("pickup.wav") != nullptr; }, 0.2));
        // Taken while the script is in its pause, so what WaitIdle adds is the pause itself, give
        // or take 0.1 s.
        const double start = double(Get_Time());
        WaitIdle();
        // The pickup's sweep up to 1200 Hz, where the music has no note.
        EXPECT_GT(Heard(1000), 0.002) << "the pickup";
        // 1300 Hz lies above the sweep's top. Being five times louder at 1000 Hz shows a tone
        // there and not a general rise in noise.
        EXPECT_GT(Heard(1000), 5 * Heard(1300)) << "the pickup";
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
        // Up to 500 frames, or 10 s. The counter is read before each frame while the cross-fade is
        // on, and the highest value is kept, so a later reset doesn't lose it.
        for (int i = 0; i < 500 && !Idle(); ++i) {
            if (Quest_3D.isTransfuse) steps = std::max(steps, Quest_3D.StepTimer.StartCounter);
            Frame();
        }
        WaitIdle();
        EXPECT_EQ(steps, 8) << "the cross-fade's steps";
        EXPECT_EQ(CurrScene(), "102");
        EXPECT_EQ(Glb::ViewRestriction.isOn, 1);
        Listen();
        RunFrames(60);
        EXPECT_GT(Heard(1760), 0.001) << "the drip";
        QSoundTrackClass* drip = SoundTrack("drip.wav");
        ASSERT_NE(drip, nullptr);
        EXPECT_EQ(drip->isFon, 1) << "the drip loops";
        ASSERT_EQ(Quest_3D.SceneMedia.Mooved_AVIs.Size(), 1);
        QAVIClass* spark = Quest_3D.SceneMedia.Mooved_AVIs[0];
        const unsigned before = spark->CurrFrame;
        RunFrames(10);
        // The size is checked again before spark is read, since an animation that had left the
        // list might no longer exist.
        ASSERT_EQ(Quest_3D.SceneMedia.Mooved_AVIs.Size(), 1);
        EXPECT_GT(spark->CurrFrame, before) << "the spark moves";
        // Clears the lines of the way into 102, so that step 10 reads its own.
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
        // Button 1 opens the items panel, and in step 18 also closes it.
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
        // Kept in a variable because two checks need it and a second NewLog would return later
        // lines. The locked message of step 10 was already read there, so finding one here would
        // mean the door refused the key again.
        const std::vector<std::string> log = NewLog();
        EXPECT_TRUE(ContainsInOrder(log, {"demo.102.door_archive.unlocked", "demo.103.load", "demo.103.pages"}));
        EXPECT_FALSE(Has(log, "demo.102.door_archive.locked"));
        EXPECT_TRUE(ItemIs("Key", "KILLED"));
        EXPECT_EQ(CurrScene(), "103");
        EXPECT_EQ(Quest_3D.Noise.isOn, 1);
        for (int n : {1, 2, 3}) EXPECT_TRUE(NotebookScreenEnabled(n)) << "notebook screen " << n;
    }
    // A reference to the scene's own array, so sprites[1] in the loop below shows the current
    // state at each frame.
    QSpriteArrayClass& sprites = Quest_3D.SceneMedia.Sprites;
    {
        Step(13, "the drawer gives the fuse and the tape");
        ASSERT_GE(sprites.Size(), 2);
        EXPECT_EQ(sprites[1]->isHide, 1);
        // Off the drawer's middle, so that the script's travel of the view has a way to go.
        Aim(450, 340);
        int x = 0, y = 0;
        Quest_3D.CellSpacePoint(0, &x, &y);
        // Makes sure that the off-centre aim still lies on the drawer; otherwise the click would
        // miss and the later checks would fail for a misleading reason.
        ASSERT_TRUE(Quest_3D.IsCellHit(CellNamed("Drawer"), x, y));
        NewLog();
        ClickNoWait();
        // The drawer plays with its sprite still hidden; the sprite comes with its end.
        bool hiddenWhilePlaying = false;
        bool travelled = false;
        // The travel and the hidden sprite are passing states, so they are sampled before each
        // frame and remembered in the two flags.
        for (int i = 0; i < 500 && !Idle(); ++i) {
            travelled = travelled || Quest_3D.MouseState.isGoTo;
            if (Quest_3D.SceneMedia.Play_AVIs.Size() > 0 && sprites[1]->isHide) hiddenWhilePlaying = true;
            Frame();
        }
        WaitIdle();
        EXPECT_TRUE(hiddenWhilePlaying);
        EXPECT_TRUE(travelled) << "the view travelled to the drawer";
        EXPECT_EQ(sprites[1]->isHide, 0);
        // The view must end exactly on the target, wherever in the drawer the click was made.
        EXPECT_DOUBLE_EQ(Glb::X_x, 960);
        EXPECT_DOUBLE_EQ(Glb::Y_y, 720);
        EXPECT_TRUE(ItemIs("Fuse", "TRUE"));
        EXPECT_TRUE(ItemIs("Tape", "TRUE"));
        // The token's value is a number and not TRUE: 3 here, 2 after the decks in step 15. That
        // also keeps it out of the count in step 18.
        EXPECT_TRUE(ItemIs("Token", "3"));
        EXPECT_TRUE(Has(NewLog(), "demo.103.drawer"));
    }
    {
        Step(14, "the valves");
        AimAt("Valves");
        Click();
        for (const char* name : {"Valve01", "Valve02", "Valve03", "Valve04", "Valve05", "Valve06", "Valve07", "Valve08",
                                 "Valve09", "Valve10"})
            EXPECT_TRUE(ItemIs(name, "TRUE")) << name;
        ASSERT_NE(CellNamed("Valves"), nullptr);
        // The cell is used up; step 20 looks for this mark in the saved game.
        EXPECT_EQ(CellNamed("Valves")->KILLED, 1);
        EXPECT_TRUE(Has(NewLog(), "demo.103.valves"));
    }
    {
        Step(15, "the decks: three animations, then four");
        AimAt("Decks");
        ClickNoWait();
        std::vector<int> counts;
        for (int i = 0; i < 500 && !Idle(); ++i) {
            const int n = Quest_3D.SceneMedia.Play_AVIs.Size();
            // Records changes in the count and skips zero: a run of 3, 3, 0, 3, 4, 4 gives {3, 4}.
            // A gap between the two groups is therefore allowed, but another count or a return to
            // three is not.
            if (n && (counts.empty() || counts.back() != n)) counts.push_back(n);
            Frame();
        }
        WaitIdle();
        EXPECT_EQ(counts, (std::vector<int>{3, 4}));
        EXPECT_TRUE(ItemIs("Token", "2"));
        EXPECT_TRUE(Has(NewLog(), "demo.103.decks"));
    }
    {
        Step(16, "the reel switch parks the script until the reel's pass ends");
        AimAt("ReelSwitch");
        QAVIArrayClass& fons = Quest_3D.SceneMedia.Fon_AVIs;
        QAVIClass* reel = nullptr;
        // The reel is found by its record number, as its place in the list is not fixed.
        for (int i = 0; i < fons.Size(); ++i)
            if (fons[i] && fons[i]->numAVI == 1) reel = fons[i];
        ASSERT_NE(reel, nullptr);
        ASSERT_NE(reel->SoundTrack, nullptr) << "the reel's sound";
        Listen();
        RunFrames(100);
        // The level with the reel running, measured over 100 frames, is the reference for the same
        // measurement after the switch.
        const double reelBefore = Heard(330);
        ClickNoWait();
        // The script is parked until the reel ends its pass; the frames go on meanwhile.
        int parked = 0;
        unsigned lastFrame = 0;
        std::vector<std::string> log;
        // Ends at the script's own line instead of at Idle, so that the frames spent parked can be
        // counted on the way.
        for (int i = 0; i < 500 && !Has(log, "demo.103.reelswitch.off"); ++i) {
            if (Quest_3D.PendingRunScript) {
                ++parked;
                // Holds the reel's frame from the last turn in which the script was still parked,
                // which shows how far the pass had gone when the script was let go.
                lastFrame = reel->CurrFrame;
            }
            Frame();
            // NewLog returns what is new since its last call, so the lines are gathered here;
            // otherwise those of earlier frames would be lost.
            for (const std::string& line : NewLog()) log.push_back(line);
        }
        WaitIdle();
        EXPECT_TRUE(Has(log, "demo.103.reelswitch.off"));
        EXPECT_GT(parked, 5) << "the script waited for the reel";
        EXPECT_GE(lastFrame, 18u) << "the reel had reached the end of its pass";
        EXPECT_EQ(Quest_3D.PendingRunScript, nullptr);
        EXPECT_TRUE(GlobalIs("ReelOn", "FALSE"));
        bool kept = false;
        // Compares pointers without following them, so it works even if the reel was deleted; the
        // ASSERT after it guards the uses of reel below.
        for (int i = 0; i < fons.Size(); ++i) kept = kept || fons[i] == reel;
        ASSERT_TRUE(kept) << "the suspended reel stays in the list";
        // Passes both for a track that was removed and for one that is kept but stopped.
        EXPECT_FALSE(reel->SoundTrack && reel->SoundTrack->isPlaing()) << "the reel's sound stops";
        Listen();
        RunFrames(100);
        EXPECT_LT(Heard(330), reelBefore / 5) << "the reel's sound stops";
    }
    {
        Step(17, "the lights go out and come back");
        AimAt("Lights");
        // The colour expected in the middle of the view, both before the lights go out and after
        // they return.
        const std::uint32_t lit = FaceColour(2, LEFTT);
        EXPECT_TRUE(Near(CentrePixel(), lit)) << std::hex << CentrePixel();
        ClickNoWait();
        bool dark = false, lampPlayed = false;
        for (int i = 0; i < 500 && !Idle(); ++i) {
            // The pixel is read at every fifth frame until black is seen, so the darkness must
            // last five frames, or 0.1 s, to be sure of being caught.
            if (i % 5 == 0 && !dark) dark = Near(CentrePixel(), 0x000000);
            if (Quest_3D.SceneMedia.Play_AVIs.Size() > 0) lampPlayed = true;
            Frame();
        }
        WaitIdle();
        EXPECT_TRUE(dark) << "the view went black";
        EXPECT_TRUE(lampPlayed) << "the lamp flickers";
        EXPECT_TRUE(Near(CentrePixel(), lit)) << std::hex << CentrePixel();
        EXPECT_TRUE(Has(NewLog(), "demo.103.lights"));
    }
    {
        Step(18, "the panel with thirteen items scrolls");
        int owned = 0;
        QPredmetArrayClass& items = Quest_3D.ScriptManager.Predmets;
        for (int i = 0; i < items.Size(); ++i)
            if (items.GetPredmet(i)->Equals("TRUE")) ++owned;
        // The ten valves, the fuse, the tape and the badge. The key is KILLED by now and the token
        // holds a number, so neither counts. A script that gives or takes another item changes
        // this figure.
        EXPECT_EQ(owned, 13);
        Click(1);
        ASSERT_TRUE(Quest_3D.PredmetsPanel->isOpen);
        // One click near each end of the panel: the first scrolls on to the items that don't fit,
        // the second scrolls back.
        ClickPanel(830);
        EXPECT_EQ(Quest_3D.PredmetsPanel->isOverflow, 1);
        ClickPanel(10);
        EXPECT_EQ(Quest_3D.PredmetsPanel->isOverflow, 0);
        Click(1);
        EXPECT_FALSE(Quest_3D.PredmetsPanel->isOpen);
    }
    {
        Step(19, "Escape into the main menu");
        NewLog();
        Key(VK_ESCAPE);
        const std::vector<std::string> log = NewLog();
        EXPECT_NE(NewLogText.find("!!! Exit in to Menu!\n"), std::string::npos);
        EXPECT_NE(NewLogText.find("   after LoadPuzzle(Puzzle_Menu);\n"), std::string::npos);
        // Both texts must be there, and the exit line must come before the one written after the
        // menu has loaded.
        EXPECT_LT(NewLogText.find("!!! Exit in to Menu!\n"), NewLogText.find("   after LoadPuzzle(Puzzle_Menu);\n"));
        // Entering by Escape must not run the menu's load script, which did run in step 2.
        EXPECT_FALSE(Has(log, "demo.menu.load"));
        EXPECT_EQ(CurrScene(), "Puzzle_Menu");
        // Nothing plays: no sound, no background sound, no music, no noise.
        for (int i = 0; i < Quest_3D.Sound.Sounds.Size(); ++i)
            EXPECT_FALSE(Quest_3D.Sound.Sounds[i]->isPlaing()) << Quest_3D.Sound.Sounds[i]->TrackName;
        for (int i = 0; i < Quest_3D.Sound.BkgndSounds.Size(); ++i)
            EXPECT_FALSE(Quest_3D.Sound.BkgndSounds[i]->isPlaing()) << Quest_3D.Sound.BkgndSounds[i]->TrackName;
        // The music players must be gone altogether, while the sounds checked above may stay in
        // their lists as long as they are stopped.
        EXPECT_EQ(Quest_3D.Sound.MP3Players.Size(), 0);
        EXPECT_EQ(Quest_3D.Noise.isOn, 0);
        Listen();
        RunFrames(10);
        EXPECT_LT(HeardLevel(), 0.001) << "the menu is silent";
    }
    {
        Step(20, "the first save");
        ClickCell("Save");
        EXPECT_EQ(CurrScene(), "Puzzle_Save");
        // The preview shows the stored screenshot (over the menu art's picture, when there).
        if (PathExists(game_ / "Global/House.jpg")) {
            const std::uint32_t preview = PixelAt(512 + 77, 124 + 256);
            EXPECT_TRUE(Near(preview, FaceColour(2, LEFTT), 24)) << std::hex << preview;
        }
        NewLog();
        ClickCell("SaveBtn");
        NewLog();
        EXPECT_EQ(CurrScene(), "Puzzle_Menu");
        const std::string str = ReadWholeFile(game_ / "Saved/Stored001.str");
        ASSERT_FALSE(str.empty()) << "Saved/Stored001.str";
        // Searching backwards from position 0 can match nowhere but at the start, so this tests
        // how the file begins.
        EXPECT_EQ(str.rfind("Scene:.\\103;", 0), 0u) << str.substr(0, 40);
        const std::size_t scene = str.find("@103");
        const std::size_t valve = str.find("&Valve01");
        EXPECT_NE(valve, std::string::npos);
        EXPECT_NE(scene, std::string::npos);
        // The search starts at the archive's section, so a killed cell saved for an earlier scene
        // doesn't count. Without that section it starts at 0, and the check above has already
        // reported the loss.
        EXPECT_NE(str.find("     KILLED=TRUE;", scene == std::string::npos ? 0 : scene), std::string::npos);
        EXPECT_NE(str.find("NoiseBlockName:Archive;"), std::string::npos);
        // The three notebook screens that were enabled on entering the archive in step 12.
        EXPECT_NE(str.find("NoteBookScreenNums:1,2,3;"), std::string::npos);
        // The screenshot of the archive as it was left: its left wall right of the centre.
        const std::string dds = ReadWholeFile(game_ / "Saved/Stored001.dds");
        // A DDS file starts with a 4-byte mark and a 124-byte header, 128 bytes in all, so the
        // header reads below stay inside the file.
        ASSERT_GE(dds.size(), 128u) << "Saved/Stored001.dds";
        // Reads a little-endian 32-bit value at a byte offset. The cast to an unsigned byte comes
        // first, because a negative char would spread its sign over the higher bits. The caller
        // must make sure that four bytes are there.
        auto word = [&dds](std::size_t at) {
            return std::uint32_t(std::uint8_t(dds[at])) | std::uint32_t(std::uint8_t(dds[at + 1])) << 8 |
                   std::uint32_t(std::uint8_t(dds[at + 2])) << 16 | std::uint32_t(std::uint8_t(dds[at + 3])) << 24;
        };
        const std::uint32_t height = word(12), width = word(16), bits = word(88);
        // The offsets below count four bytes a pixel, so another depth has to stop the test here.
        ASSERT_EQ(bits, 32u);
        // Scales the point to the size of the picture: at 640x480 it is x = 320 + 96 = 416, y =
        // 240.
        const std::size_t x = width / 2 + width * 96 / 640, y = height / 2;
        // Checks that the file reaches the end of the chosen pixel before word reads it.
        ASSERT_GE(dds.size(), 128 + (y * width + x + 1) * 4);
        const std::uint32_t shot = word(128 + (y * width + x) * 4) & 0xFFFFFF;
        EXPECT_TRUE(Near(shot, FaceColour(2, LEFTT), 24)) << std::hex << shot;
    }
    {
        Step(21, "Escape back into the archive");
        NewLog();
        Key(VK_ESCAPE);
        const std::vector<std::string> log = NewLog();
        EXPECT_NE(NewLogText.find("      after Load(TRUE);\n"), std::string::npos);
        EXPECT_EQ(CurrScene(), "103");
        // Going back restores the stored state and must not run the archive's load script a second
        // time.
        EXPECT_FALSE(Has(log, "demo.103.load"));
        EXPECT_EQ(Quest_3D.Noise.isOn, 1);
        // The reel is looked up anew, since its object from step 16 may not have outlived the way
        // through the menu.
        QAVIClass* reel = nullptr;
        for (int i = 0; i < Quest_3D.SceneMedia.Fon_AVIs.Size(); ++i)
            if (Quest_3D.SceneMedia.Fon_AVIs[i] && Quest_3D.SceneMedia.Fon_AVIs[i]->numAVI == 1)
                reel = Quest_3D.SceneMedia.Fon_AVIs[i];
        ASSERT_NE(reel, nullptr) << "the reel";
        const unsigned frame = reel->CurrFrame;
        RunFrames(10);
        // Ten frames pass without the reel moving, so the suspension from step 16 was restored
        // along with the scene.
        EXPECT_EQ(reel->CurrFrame, frame) << "the reel stays suspended";
        // The cast is not checked at run time and relies on the background list holding
        // QFon_AVIClass objects.
        EXPECT_EQ(static_cast<QFon_AVIClass*>(reel)->isEnded, 1);
    }
}

// The first stretch on its own: from the logo to the first save and back into the archive.
TEST_F(Walkthrough, FromTheLogoToTheFirstSave)
{
    Step(0, "setup");
    PlaySteps1To21();
}
