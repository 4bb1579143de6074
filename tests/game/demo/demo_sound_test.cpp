// The demo's scenes as heard: the lobby's music and hum, the corridor's looped drip with the
// hum turned down, the pickup at the desk and the locked studio door.
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "script/cube_func.h"
#include "../../support/demo_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

bool EndsWithNoCase(const char* text, const char* tail)
{
    size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && strcasecmp(text + n - m, tail) == 0;
}

template <class Array>
const auto* TrackEndingWith(const Array& tracks, const char* tail)
{
    for (int i = 0; i < tracks.Size(); ++i)
        if (tracks[i] && EndsWithNoCase(tracks[i]->TrackName, tail)) return tracks[i];
    return decltype(tracks[0])(nullptr);
}

bool PlaysMP3(const char* tail)
{
    const QMP3PlayerArrayClass& players = Quest_3D.Sound.MP3Players;
    for (int i = 0; i < players.Size(); ++i)
        if (players[i] && EndsWithNoCase(players[i]->theFileName, tail)) return true;
    return false;
}

class DemoSoundTest : public DemoGameTest {
protected:
    DemoSoundTest() : DemoGameTest(true) {}
};

}  // namespace

TEST_F(DemoSoundTest, TheLobbyAndTheCorridorPlayTheirSounds)
{
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    Frames(2);
    ClickAt(800, 140);  // New game
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "101");
    for (int i = 0; i < 200 && (Quest_3D.NoteBookBINK || Quest_3D.RunScript); ++i) Frames(1);
    Frames(2);
    EXPECT_TRUE(PlaysMP3("Lobby.mp3"));
    const auto* hum = TrackEndingWith(Quest_3D.Sound.BkgndSounds, "hum.wav");
    ASSERT_NE(hum, nullptr);
    EXPECT_EQ(hum->Volume, -20);

    ClickAt(480, 720);  // the studio door: no power yet
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "101");
    Frames(1);  // a started sound joins the playing ones with the next frame
    EXPECT_NE(TrackEndingWith(Quest_3D.Sound.Sounds, "locked.wav"), nullptr);

    ClickAt(1440, 720);  // the corridor door
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "102");
    Frames(2);
    hum = TrackEndingWith(Quest_3D.Sound.BkgndSounds, "hum.wav");
    ASSERT_NE(hum, nullptr);
    EXPECT_EQ(hum->Volume, -50);
    EXPECT_NE(TrackEndingWith(Quest_3D.Sound.Sounds, "drip.wav"), nullptr);
    EXPECT_TRUE(PlaysMP3("Lobby.mp3"));
}

namespace {

bool ScreenEnabled(WORD n)
{
    const QNumsArrayClass& screens = Quest_3D.NoteBook.EnabledScreenNums;
    for (int i = 0; i < screens.MaxElm; ++i)
        if (screens.Get(i) == n) return true;
    return false;
}

}  // namespace

// With the power on and the dial tuned, the studio plays its own music and the looped clock,
// enables the signal page at once; the clock cell turns the clock's track, and the console
// on the left wall answers the click.
TEST_F(DemoSoundTest, TheStudioPlaysItsMusicAndTheClock)
{
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    Frames(2);
    ClickAt(800, 140);  // New game
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "101");
    for (int i = 0; i < 200 && (Quest_3D.NoteBookBINK || Quest_3D.RunScript); ++i) Frames(1);
    EXPECT_FALSE(ScreenEnabled(4));
    for (const char* name : {"Power", "Tuned"})
        Quest_3D.ScriptManager.Globals.Variables.GetVariableByName(name)->Set("TRUE");
    ClickAt(480, 720);  // the studio door on LEFTT
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "022");
    for (int i = 0; i < 200 && (Quest_3D.NoteBookBINK || Quest_3D.RunScript); ++i) Frames(1);
    Frames(2);
    EXPECT_TRUE(ScreenEnabled(4));
    EXPECT_TRUE(PlaysMP3("Studio.mp3"));
    const auto* clock = TrackEndingWith(Quest_3D.Sound.Sounds, "clock.wav");
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->Volume, -10);

    ClickAt(1440, 500);  // the clock on RIGHT
    Frames(1);
    clock = TrackEndingWith(Quest_3D.Sound.Sounds, "clock.wav");
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->Volume, -40);

    ClickAt(480, 360);  // the console high on LEFTT
    EXPECT_TRUE(ContainsInOrder(LinesOf(ReadWholeFile(game_ / "dump.log")), {"demo.022.clock", "demo.022.console"}));
}

// The corridor's fuse box stops the drip and opens the alpha puzzle, whose load script runs.
TEST_F(DemoSoundTest, TheFuseboxOpensTheAlphaPuzzle)
{
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    Frames(2);
    ClickAt(800, 140);  // New game
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "101");
    for (int i = 0; i < 200 && (Quest_3D.NoteBookBINK || Quest_3D.RunScript); ++i) Frames(1);
    ClickAt(1440, 720);  // the corridor door
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "102");
    Frames(2);
    ASSERT_NE(TrackEndingWith(Quest_3D.Sound.Sounds, "drip.wav"), nullptr);
    ClickAt(1440, 720);  // the fuse box on RIGHT
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Alpha_Fusebox");
    EXPECT_EQ(Quest_3D.isAlphaPuzzle, 1);
    Frames(2);
    EXPECT_EQ(TrackEndingWith(Quest_3D.Sound.Sounds, "drip.wav"), nullptr);
    EXPECT_TRUE(ContainsInOrder(LinesOf(ReadWholeFile(game_ / "dump.log")),
                                {"demo.102.fusebox", "LoadPuzzle(.\\Puzzle_Alpha_Fusebox)", "demo.fusebox.load"}));
}

// The studio's dial opens the tuning puzzle, whose background and scale come from disk.
TEST_F(DemoSoundTest, TheDialOpensTheTuningPuzzle)
{
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    Frames(2);
    ClickAt(800, 140);  // New game
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "101");
    for (int i = 0; i < 200 && (Quest_3D.NoteBookBINK || Quest_3D.RunScript); ++i) Frames(1);
    Quest_3D.ScriptManager.Globals.Variables.GetVariableByName("Power")->Set("TRUE");
    ClickAt(480, 720);  // the studio door on LEFTT
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "022");
    Frames(2);
    ClickAt(1440, 760);  // the dial on RIGHT
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Dial");
    Frames(2);
    std::vector<std::string> log = LinesOf(ReadWholeFile(game_ / "dump.log"));
    EXPECT_TRUE(ContainsInOrder(log, {"demo.022.dial", "LoadPuzzle(.\\Puzzle_Dial)", "demo.dial.load"}));
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("Dial_Fon.jpg): Err"), std::string::npos) << line;
        EXPECT_EQ(line.find("Scale.jpg): Err"), std::string::npos) << line;
    }
}
