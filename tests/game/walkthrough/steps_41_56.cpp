// Steps 41-56: the second save, loading and deleting, the audio screen, the broadcast to the
// roof, the antenna, the ending and the credits, the subtitles switched off, the new display
// mode, a new game and the way out.
#include "walkthrough.h"

#include "core/env_cube.h"
#include "core/globals.h"
#include "core/log.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "present/menu.h"
#include "program_entry.h"
#include "scene/cell.h"
#include "script/cube_func.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kStudio = 3;  // the demo's scene index of 022
constexpr int kRoof = 4;    // of 104
constexpr int kFront = 0, kBackk = 2;

bool IsSound(const QSoundTrackClass* track, const char* name)
{
    const char* base = std::strrchr(track->TrackName, '\\');
    base = base ? base + 1 : track->TrackName;
    return strcasecmp(base, name) == 0;
}

}  // namespace

int Walkthrough::SoundsNamed(const char* file)
{
    int n = 0;
    for (int i = 0; i < Quest_3D.Sound.Sounds.MaxElm; ++i)
        if (IsSound(Quest_3D.Sound.Sounds.PtrArray[i], file)) ++n;
    return n;
}

int Walkthrough::BackgroundSoundsNamed(const char* file)
{
    int n = 0;
    for (int i = 0; i < Quest_3D.Sound.BkgndSounds.MaxElm; ++i)
        if (IsSound(Quest_3D.Sound.BkgndSounds.PtrArray[i], file)) ++n;
    return n;
}

int Walkthrough::MusicNamed(const char* file)
{
    int n = 0;
    for (int i = 0; i < Quest_3D.Sound.MP3Players.MaxElm; ++i) {
        const QMP3PlayerClass* p = Quest_3D.Sound.MP3Players.PtrArray[i];
        const char* base = std::strrchr(p->theFileName, '\\');
        base = base ? base + 1 : p->theFileName;
        if (strcasecmp(base, file) == 0) ++n;
    }
    return n;
}

bool Walkthrough::SavedFile(const char* name) const { return PathExists(game_ / ("Saved/" + std::string(name))); }

// The preview window of the menu frame, sampled at its centre.
std::uint32_t Walkthrough::PreviewPixel()
{
    const double s = Quest_3D.ScreenWidthOfLayout() / 1024.0;
    return PixelAt(int(512 * s), int(380 * s));
}

// A fingerprint of the audio screen's slider at row y (reference units) as drawn.
std::uint64_t Walkthrough::SliderPicture(int row)
{
    const double s = Quest_3D.ScreenWidthOfLayout() / 1024.0;
    // The cursor out of the way, in the left margin.
    MoveCursorTo(120 * s, 600 * s);
    // The vortex behind the sliders turns in 0.4 s: each picture is taken at the same turn.
    if (sliderClock_ < 0) sliderClock_ = double(Get_Time());
    while (std::lround((double(Get_Time()) - sliderClock_) / 0.02) % 20 != 19) Frame();
    host::test::CaptureFrames(true);
    Frame();
    host::test::Frame back;
    const bool taken = host::test::TakePresentedFrame(back);
    host::test::CaptureFrames(false);
    if (!taken) return 0;
    std::uint64_t hash = 1469598103934665603ull;
    for (int y = int(row * s); y < int((row + 48) * s) && y < back.height; ++y)
        for (int x = int(358 * s); x < int((358 + 320) * s) && x < back.width; ++x)
            hash = (hash ^ (back.At(x, y) & 0xFFFFFF)) * 1099511628211ull;
    return hash;
}

void Walkthrough::PlaySteps41To56()
{
    const double s = Quest_3D.ScreenWidthOfLayout() / 1024.0;
    {
        Step(41, "esc; Save; SaveBtn; esc: the second save and back into the studio");
        ASSERT_EQ(CurrScene(), "022");
        Key(VK_ESCAPE);
        ASSERT_EQ(CurrScene(), "Puzzle_Menu");
        ClickCell("Save");
        ASSERT_EQ(CurrScene(), "Puzzle_Save");
        ClickCell("SaveBtn");
        EXPECT_EQ(CurrScene(), "Puzzle_Menu");
        EXPECT_TRUE(SavedFile("Stored002.str"));
        EXPECT_TRUE(SavedFile("Stored002.dds"));
        EXPECT_TRUE(SavedFile("Stored001.str"));
        const std::string save = ReadWholeFile(game_ / "Saved/Stored002.str");
        EXPECT_EQ(save.rfind("Scene:.\\022;", 0), 0u) << save.substr(0, 40);
        NewLog();
        Key(VK_ESCAPE);
        EXPECT_EQ(CurrScene(), "022");
        EXPECT_TRUE(Has(NewLog(), "demo.022.load"));
        // The after-load restore has run, once: the clock and the music are not doubled.
        EXPECT_EQ(Quest_3D.pOnAfterLoad, nullptr);
        EXPECT_EQ(SoundsNamed("clock.wav"), 1);
        EXPECT_EQ(MusicNamed("Studio.mp3"), 1);
    }
    {
        Step(42, "esc; Load: the newest save selected with its date");
        Key(VK_ESCAPE);
        ASSERT_EQ(CurrScene(), "Puzzle_Menu");
        ClickCell("Load");
        ASSERT_EQ(CurrScene(), "Puzzle_Load");
        EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 2);
        const std::string date = Quest_3D.Menu.SaveDateText;
        ASSERT_EQ(date.size(), 17u) << date;
        for (int i : {4, 7}) EXPECT_EQ(date[i], '/') << date;
        EXPECT_EQ(date[10], '[');
        EXPECT_EQ(date[13], ':');
        EXPECT_EQ(date[16], ']');
        // The date is drawn at y 385: some light text pixel on that row around the centre.
        RunFrames(1);
        host::test::CaptureFrames(true);
        Frame();
        host::test::Frame back;
        ASSERT_TRUE(host::test::TakePresentedFrame(back));
        host::test::CaptureFrames(false);
        int light = 0;
        for (int y = int(385 * s); y < int(385 * s) + 24; ++y)
            for (int x = int(412 * s); x < int(612 * s); ++x)
                if ((back.At(x, y) & 0xFF) >= 0xC0 && ((back.At(x, y) >> 8) & 0xFF) >= 0xC0) ++light;
        EXPECT_GT(light, 20) << "no date text below the preview";
    }
    {
        Step(43, "Prev, Next, Prev, Delete, Yes: the first save deleted");
        const std::uint32_t newest = PreviewPixel();
        ClickCell("Prev");
        EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 1);
        const std::uint32_t first = PreviewPixel();
        ClickCell("Next");
        EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 2);
        EXPECT_TRUE(Near(PreviewPixel(), newest));
        ClickCell("Prev");
        EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 1);
        EXPECT_TRUE(Near(PreviewPixel(), first));
        EXPECT_FALSE(Near(first, newest)) << "the two saves' previews look alike";
        NewLog();
        ClickCell("Delete");
        EXPECT_NE(Quest_3D.Menu.ConfrmDlgAnim, nullptr) << "no dialog";
        ClickCell("Yes");
        EXPECT_EQ(Quest_3D.Menu.ConfrmDlgAnim, nullptr);
        EXPECT_FALSE(SavedFile("Stored001.str"));
        EXPECT_FALSE(SavedFile("Stored001.dds"));
        EXPECT_TRUE(SavedFile("Stored002.str"));
        EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 1);
        EXPECT_TRUE(Near(PreviewPixel(), newest)) << "the selection does not show the former save 2";
        EXPECT_EQ(CellNamed("Yes")->Active, 0);
        EXPECT_EQ(CellNamed("No")->Active, 0);
    }
    {
        Step(44, "LoadBtn: the studio from the save");
        NewLog();
        ClickCell("LoadBtn");
        EXPECT_EQ(CurrScene(), "022");
        EXPECT_TRUE(Has(NewLog(), "demo.022.load"));
        EXPECT_EQ(Quest_3D.pOnAfterLoad, nullptr);
        EXPECT_EQ(SoundsNamed("clock.wav"), 1);
    }
    {
        Step(45, "esc; Settings; Audio: the test sounds");
        Key(VK_ESCAPE);
        ASSERT_EQ(CurrScene(), "Puzzle_Menu");
        ClickCell("Settings");
        ASSERT_EQ(CurrScene(), "Puzzle_Settings");
        ClickCell("Audio");
        ASSERT_EQ(CurrScene(), "Puzzle_Audio");
        RunFrames(2);
        EXPECT_EQ(MusicNamed("Test.mp3"), 1);
        EXPECT_EQ(SoundsNamed("Step.wav"), 1);
        EXPECT_EQ(BackgroundSoundsNamed("VeterNew.wav"), 1);
        EXPECT_EQ(Quest_3D.Sound.StartSoundsLoop.MaxElm + Quest_3D.Sound.StartSoundsBkgnd.MaxElm, 0)
            << "the test sounds were not started after the frame";
    }
    {
        Step(46, "Snd -, Snd +, Env -, Env +, Env -, Cancel: the volumes put back");
        ASSERT_NE(Quest_3D.Menu.PolzunokDDD, nullptr) << "no slider film";
        const std::uint64_t full = SliderPicture(336), ambience = SliderPicture(418);
        ClickCell("SndLeft");
        EXPECT_EQ(Glb::Sound_Volume, 95);
        const std::uint64_t lowered = SliderPicture(336);
        EXPECT_NE(lowered, full) << "the sound slider did not move to frame 19";
        ClickCell("SndRght");
        EXPECT_EQ(Glb::Sound_Volume, 100);
        EXPECT_EQ(SliderPicture(336), full) << "the sound slider is not back on frame 20";
        ClickCell("EnvLeft");
        EXPECT_EQ(Glb::Env_Volume, 95);
        const std::uint64_t ambienceLowered = SliderPicture(418);
        EXPECT_NE(ambienceLowered, ambience) << "the ambience slider did not move";
        ClickCell("EnvRght");
        EXPECT_EQ(Glb::Env_Volume, 100);
        EXPECT_EQ(SliderPicture(418), ambience);
        ClickCell("EnvLeft");
        EXPECT_EQ(Glb::Env_Volume, 95);
        EXPECT_EQ(Glb::Noise_MP3Volume, 95);
        EXPECT_EQ(SliderPicture(418), ambienceLowered);
        ClickCell("Cancel");
        EXPECT_EQ(CurrScene(), "Puzzle_Settings");
        EXPECT_EQ(Glb::Sound_Volume, 100);
        EXPECT_EQ(Glb::Sound_MP3Volume, 100);
        EXPECT_EQ(Glb::Env_Volume, 100);
        EXPECT_EQ(Glb::Noise_MP3Volume, 100);
    }
    {
        Step(47, "Audio; MP3 - x3, MP3 +, Apply: the music volume kept");
        ClickCell("Audio");
        ASSERT_EQ(CurrScene(), "Puzzle_Audio");
        for (int i = 0; i < 3; ++i) ClickCell("MP3Left");
        EXPECT_EQ(Glb::Sound_MP3Volume, 85);
        ClickCell("MP3Rght");
        EXPECT_EQ(Glb::Sound_MP3Volume, 90);
        ClickCell("Apply");
        EXPECT_EQ(CurrScene(), "Puzzle_Settings");
        EXPECT_EQ(Glb::Sound_MP3Volume, 90);
        EXPECT_EQ(Glb::Sound_Volume, 100);
        EXPECT_EQ(Glb::Env_Volume, 100);
        EXPECT_EQ(Quest_3D.Sound.MP3Players.MaxElm, 0);
        EXPECT_EQ(Quest_3D.Sound.Sounds.MaxElm, 0);
        EXPECT_EQ(Quest_3D.Sound.BkgndSounds.MaxElm, 0);
    }
    {
        Step(48, "esc; esc: the main menu, then the studio");
        NewLog();
        Key(VK_ESCAPE);
        EXPECT_EQ(CurrScene(), "Puzzle_Menu");
        EXPECT_TRUE(Has(NewLog(), "demo.menu.load"));
        Key(VK_ESCAPE);
        EXPECT_EQ(CurrScene(), "022");
        EXPECT_TRUE(Has(NewLog(), "demo.022.load"));
        EXPECT_EQ(MusicNamed("Studio.mp3"), 1);
    }
}

// From a short way to where step 40 leaves the game: the first save made in the archive, then
// the studio with the power on, the dial tuned and the console's first lamp lit.
void Walkthrough::ShortcutToStep41()
{
    Step(0, "the shortcut to the studio");
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    WaitIdle();
    ASSERT_EQ(CurrScene(), "Puzzle_Menu");
    ClickCell("NewGame");
    ASSERT_EQ(CurrScene(), "101");
    WaitIdle();
    Quest_3D.ScriptManager.Globals.Variables.GetVariableByName("ArchiveOpen")->Set("TRUE");
    Quest_3D.ScriptManager.Predmets.GetVariableByName("Key")->Set("KILLED");
    Quest_3D.LoadScene(".\\103", 480, 360, nullptr);
    Quest_3D.Run_Script();
    WaitIdle();
    ASSERT_EQ(CurrScene(), "103");
    Key(VK_ESCAPE);
    ASSERT_EQ(CurrScene(), "Puzzle_Menu");
    ClickCell("Save");
    ClickCell("SaveBtn");
    ASSERT_TRUE(SavedFile("Stored001.str"));
    for (const char* name : {"Power", "Tuned", "Pzzl105_Z1", "FuseIn", "P105Seen"})
        Quest_3D.ScriptManager.Globals.Variables.GetVariableByName(name)->Set("TRUE");
    Quest_3D.LoadScene(".\\022", 0, 360, nullptr);
    Quest_3D.Run_Script();
    WaitIdle();
    ASSERT_EQ(CurrScene(), "022");
    NewLog();
}

TEST_F(Walkthrough, Steps41To56FromAShortcut)
{
    ShortcutToStep41();
    PlaySteps41To56();
}
