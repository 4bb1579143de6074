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

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kArchive = 2;  // the demo's scene index of 103
constexpr int kStudio = 3;   // of 022
constexpr int kRoof = 4;     // of 104
// Face indices, passed to FaceColour together with one of the scene indices above.
constexpr int kFront = 0, kBackk = 2;

// Whether the last component of a path ("\\"-separated) is the name, without regard to case.
bool IsFileNamed(const char* path, const char* name)
{
    // A path without a backslash is compared whole. The full last component must match:
    // ".\\Sound\\Clock.wav" is clock.wav, but "BigClock.wav" is not.
    const char* base = std::strrchr(path, '\\');
    return strcasecmp(base ? base + 1 : path, name) == 0;
}

// Returns a count and not just a yes or no, so that a sound started twice shows up as 2 where the
// steps expect 1.
int TracksNamed(const QSoundTrackArrayClass& tracks, const char* file)
{
    int n = 0;
    for (int i = 0; i < tracks.MaxElm; ++i)
        if (IsFileNamed(tracks.PtrArray[i]->TrackName, file)) ++n;
    return n;
}

// The scale of the 1024-unit reference frame of the menus.
double MenuScale() { return Quest_3D.ScreenWidthOfLayout() / 1024.0; }

}  // namespace

// Finds the scene whose colours contain this one, whichever of the six faces it is. The first
// match is returned, or -1 if no scene has such a colour. Step 43 uses it to tell which scene a
// save's screenshot shows.
int Walkthrough::SceneOfColour(std::uint32_t colour)
{
    for (int k = 0; k < 5; ++k)
        for (int face = 0; face < 6; ++face)
            if (Near(colour, FaceColour(k, face))) return k;
    return -1;
}

// Counts in the list of started sounds. Sounds still waiting to start are kept in other lists,
// which step 45 checks to be empty.
int Walkthrough::SoundsNamed(const char* file) { return TracksNamed(Quest_3D.Sound.Sounds, file); }

int Walkthrough::BackgroundSoundsNamed(const char* file) { return TracksNamed(Quest_3D.Sound.BkgndSounds, file); }

// The players keep their file name in another field than the sound tracks do, so TracksNamed
// cannot be used for them.
int Walkthrough::MusicNamed(const char* file)
{
    int n = 0;
    for (int i = 0; i < Quest_3D.Sound.MP3Players.MaxElm; ++i)
        if (IsFileNamed(Quest_3D.Sound.MP3Players.PtrArray[i]->theFileName, file)) ++n;
    return n;
}

// Capturing is switched on for a single frame and off again whether or not a picture was taken.
// The call runs the game on by one frame, which matters in loops that count frames. When it
// returns false the failure is already recorded, so callers just stop.
bool Walkthrough::NextFrame(host::test::Frame& back)
{
    host::test::CaptureFrames(true);
    Frame();
    const bool taken = host::test::TakePresentedFrame(back);
    host::test::CaptureFrames(false);
    EXPECT_TRUE(taken) << "no frame presented";
    return taken;
}

bool Walkthrough::SavedFile(const char* name) const { return PathExists(game_ / ("Saved/" + std::string(name))); }

// The preview window of the menu frame near its centre: of five points the median (by red
// first), so that a spoke of the vortex over one or two of them does not count.
std::uint32_t Walkthrough::PreviewPixel()
{
    const double s = MenuScale();
    host::test::Frame back;
    // The value returned on failure has a non-zero top byte. The samples below are masked to 24
    // bits, so none of them can equal it.
    if (!NextFrame(back)) return 0xDEADBEEF;
    std::vector<std::uint32_t> points;
    for (auto [dx, dy] : {std::pair{0, 0}, {-60, -60}, {60, -60}, {-60, 60}, {60, 60}})
        points.push_back(back.At(int((512 + dx) * s), int((380 + dy) * s)) & 0xFFFFFF);
    // With five samples, index 2 is the median. Up to two stray colours cannot win if the other
    // three agree: of three 0x204060 and two 0xFFFFFF the result is 0x204060.
    std::nth_element(points.begin(), points.begin() + 2, points.end());
    return points[2];
}

// A fingerprint of a rectangle of a menu screen (reference units) as drawn.
std::uint64_t Walkthrough::MenuPicture(int left, int top, int width, int height)
{
    const double s = MenuScale();
    // The cursor out of the way, in the left margin.
    MoveCursorTo(120 * s, 600 * s);
    // The vortex behind the screen's pictures turns in 0.4 s: each picture is taken at the
    // same turn.
    if (menuClock_ < 0) menuClock_ = double(Get_Time());
    while (std::lround((double(Get_Time()) - menuClock_) / 0.02) % 20 != 19) Frame();
    // Time is counted in ticks of 0.02 s from menuClock_, which the first call sets and later
    // calls share. One turn is 20 ticks. The loop above stops at tick 19 of a turn, so the frame
    // taken here shows the start of the next one, at whatever moment the call was made.
    host::test::Frame back;
    if (!NextFrame(back)) return 0;
    // The pixels are mixed in one after another, so the result depends on their order as well as
    // on their colours. Two results can be compared if the rectangle and the window size are the
    // same; the rectangle is cut off at the frame's edges.
    std::uint64_t hash = 1469598103934665603ull;
    for (int y = int(top * s); y < int((top + height) * s) && y < back.height; ++y)
        for (int x = int(left * s); x < int((left + width) * s) && x < back.width; ++x)
            hash = (hash ^ (back.At(x, y) & 0xFFFFFF)) * 1099511628211ull;
    return hash;
}

// The slider film's frame code: frame k has the grey 8k in its 16 x 16 top-left block.
int Walkthrough::SliderFrame(int row)
{
    const double s = MenuScale();
    MoveCursorTo(120 * s, 600 * s);
    // The sample lies 8 units below the row's top, away from the edges of the block. The block is
    // grey, so one channel is enough, and rounding absorbs small colour errors: 160 is frame 20,
    // and 162 still is.
    const std::uint32_t code = PixelAt(int(366 * s), int((row + 8) * s));
    return int(std::lround(double(code & 0xFF) / 8.0));
}

int Walkthrough::SubtitlePixels(const host::test::Frame& frame)
{
    // The picture is 0.625 times as high as it is wide, and the subtitles are counted below it,
    // where the film's own light pixels cannot be mistaken for text. With a width of 800 and the
    // picture's top at 25 the count starts at row 525.
    const int bandBottom = int(Quest_3D.pLayout->PicturePos[1]) + int(Quest_3D.ScreenWidthOfLayout() * 0.625);
    int n = 0;
    for (int y = bandBottom; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (Near(frame.At(x, y) & 0xFFFFFF, 0xC8C8C8)) ++n;
    return n;
}

// Runs a film that has already started until the game lets go of it, counting the frames and
// sampling the subtitles. Called before the film is open it returns at once with no frames, so the
// steps assert the film first. The limit of 1000 passes, 20 s at 0.02 s a frame, ends a film that
// does not stop.
Walkthrough::FilmSeen Walkthrough::WatchFilm()
{
    FilmSeen seen;
    // The length is taken before the loop, because the film is gone after it. Without a positive
    // frame rate there is no division and no length is set.
    if (const QAVIClass* film = Quest_3D.FullScrAnim.AVI; film && film->Video && film->Video->FPS > 0)
        seen.length = double(film->Video->NumFrames) / double(film->Video->FPS);
    for (int i = 0; i < 1000 && Quest_3D.FullScrAnim.AVI; ++i) {
        ++seen.frames;
        // Every fourth frame is looked at: taking a frame costs more than drawing one.
        if (i % 4) {
            Frame();
            continue;
        }
        host::test::Frame back;
        if (!NextFrame(back)) break;
        ++seen.sampled;
        // A few light pixels can turn up without any text, so more than 20 are needed before a
        // frame counts as subtitled.
        if (SubtitlePixels(back) > 20) ++seen.subtitled;
    }
    // This has to be read as soon as the film has ended: further frames would let the cross-fade
    // run out.
    seen.crossFadeAfter = Quest_3D.isTransfuse != 0;
    return seen;
}

// The studio back from the menu or a save: its load script run again, then the after-load
// restore once, so that the clock and the music are not doubled; the music heard.
void Walkthrough::ExpectTheStudioResumed()
{
    // Callers read off the log just before the key or click that leads here. Otherwise the load
    // line found below could come from an earlier visit.
    EXPECT_EQ(CurrScene(), "022");
    EXPECT_TRUE(Has(NewLog(), "demo.022.load"));
    // The pending restore must have been taken, which shows that it ran after the load script and
    // is not waiting to run again.
    EXPECT_EQ(Quest_3D.pOnAfterLoad, nullptr);
    EXPECT_EQ(SoundsNamed("clock.wav"), 1);
    EXPECT_EQ(MusicNamed("Studio.mp3"), 1);
    // Its D major arpeggio.
    Listen();
    RunFrames(50);
    EXPECT_GT(Heard(293.66) + Heard(369.99) + Heard(440) + Heard(587.33), 0.02) << "the studio's music";
}

// Starts in the studio with one save made in the archive and with Power, Tuned and Pzzl105_Z1 set.
// The steps build on each other: the save of step 41 is loaded in step 44, and the settings
// changed on the way are read back from the file in step 56. The last step shuts the program down,
// so no step can follow it.
void Walkthrough::PlaySteps41To56()
{
    // Computed once for the display mode at the start. Step 53 changes the mode, so s must not be
    // used after it; the helpers called later compute their own scale.
    const double s = MenuScale();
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
        // Searching backwards from position 0 can match at the very start alone, so this is a test
        // for a prefix. The save has to name the studio as its scene.
        EXPECT_EQ(save.rfind("Scene:.\\022;", 0), 0u) << save.substr(0, 40);
        NewLog();
        Key(VK_ESCAPE);
        ExpectTheStudioResumed();
    }
    {
        Step(42, "esc; Load: the newest save selected with its date");
        Key(VK_ESCAPE);
        ASSERT_EQ(CurrScene(), "Puzzle_Menu");
        ClickCell("Load");
        ASSERT_EQ(CurrScene(), "Puzzle_Load");
        EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 2);
        const std::string date = Quest_3D.Menu.SaveDateText;
        // The form is 4, 2 and 2 characters with slashes between them, then 2 and 2 with a colon
        // in square brackets: 10 characters and 7, so 17. The length is asserted first, because
        // the checks below index into the text.
        ASSERT_EQ(date.size(), 17u) << date;
        for (int i : {4, 7}) EXPECT_EQ(date[i], '/') << date;
        EXPECT_EQ(date[10], '[');
        EXPECT_EQ(date[13], ':');
        EXPECT_EQ(date[16], ']');
        // The date is drawn from y 385, centred: light grey text over the preview.
        host::test::Frame back;
        ASSERT_TRUE(NextFrame(back));
        int light = 0, brightest = 0;
        for (int y = int(385 * s); y < int(385 * s) + 32 && y < back.height; ++y)
            for (int x = int(312 * s); x < int(712 * s); ++x) {
                const std::uint32_t p = back.At(x, y);
                // The darkest channel decides, so a pixel counts when all three are high, as in
                // light grey. 0xB8C0D0 gives 0xB8 and counts, while pure red gives 0 and does not.
                // The largest value seen is kept for the failure message.
                const int low = std::min({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)});
                brightest = std::max(brightest, low);
                if (low >= 0xB0) ++light;
            }
        EXPECT_GT(light, 20) << "no date text \"" << date << "\" below the preview; the lightest pixel's "
                             << "darkest channel is " << brightest;
    }
    {
        Step(43, "Prev, Next, Prev, Delete, Yes: the first save deleted");
        // The saves' screenshots: a face of the archive, one of the studio.
        const std::uint32_t newest = PreviewPixel();
        // The two preview colours are kept in variables, so that going back and forth can be
        // checked against the same save's own picture and not just its scene.
        EXPECT_EQ(SceneOfColour(newest), kStudio) << std::hex << newest;
        ClickCell("Prev");
        EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 1);
        const std::uint32_t first = PreviewPixel();
        EXPECT_EQ(SceneOfColour(first), kArchive) << std::hex << first;
        ClickCell("Next");
        EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 2);
        EXPECT_TRUE(Near(PreviewPixel(), newest));
        ClickCell("Prev");
        EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 1);
        EXPECT_TRUE(Near(PreviewPixel(), first));
        NewLog();
        ClickCell("Delete");
        EXPECT_NE(Quest_3D.Menu.ConfrmDlgAnim, nullptr) << "no dialog";
        ClickCell("Yes");
        EXPECT_EQ(Quest_3D.Menu.ConfrmDlgAnim, nullptr);
        EXPECT_FALSE(SavedFile("Stored001.str"));
        EXPECT_FALSE(SavedFile("Stored001.dds"));
        EXPECT_TRUE(SavedFile("Stored002.str"));
        // The numbers are places in the list, not file names. With the first save gone, the one
        // kept in Stored002 moves up to place 1, so the number is the same as before the deletion
        // but the preview has to change.
        EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 1);
        EXPECT_TRUE(Near(PreviewPixel(), newest)) << "the selection does not show the former save 2";
        // With the dialog closed, its buttons must no longer take clicks.
        EXPECT_EQ(CellNamed("Yes")->Active, 0);
        EXPECT_EQ(CellNamed("No")->Active, 0);
    }
    {
        Step(44, "LoadBtn: the studio from the save");
        NewLog();
        ClickCell("LoadBtn");
        ExpectTheStudioResumed();
    }
    {
        Step(45, "esc; Settings; Audio: the test sounds");
        Key(VK_ESCAPE);
        ASSERT_EQ(CurrScene(), "Puzzle_Menu");
        ClickCell("Settings");
        ASSERT_EQ(CurrScene(), "Puzzle_Settings");
        ClickCell("Audio");
        ASSERT_EQ(CurrScene(), "Puzzle_Audio");
        Listen();
        RunFrames(50);
        EXPECT_GT(Heard(440), 0.1) << "the test music";
        // Wind is noise without a pitch of its own, so its level is compared with that of a
        // frequency outside its band instead of with a fixed bound.
        EXPECT_GT(Heard(500), 4 * Heard(3000)) << "the test wind's band";
        EXPECT_EQ(MusicNamed("Test.mp3"), 1);
        EXPECT_EQ(SoundsNamed("Step.wav"), 1);
        EXPECT_EQ(BackgroundSoundsNamed("VeterNew.wav"), 1);
        // Both waiting lists must be empty: the counts above show that the sounds have started,
        // and this shows that no second start is pending.
        EXPECT_EQ(Quest_3D.Sound.StartSoundsLoop.MaxElm + Quest_3D.Sound.StartSoundsBkgnd.MaxElm, 0)
            << "the test sounds were not started after the frame";
    }
    {
        Step(46, "Snd -, Snd +, Env -, Env +, Env -, Cancel: the volumes put back");
        ASSERT_NE(Quest_3D.Menu.PolzunokDDD, nullptr) << "no slider film";
        // The sliders of the music, the sounds and the ambience, at rows 254, 336 and 418.
        EXPECT_EQ(SliderFrame(254), 20);
        EXPECT_EQ(SliderFrame(336), 20);
        EXPECT_EQ(SliderFrame(418), 20);
        // The volume is held as a pointer, so the loop reads the global after the click and not
        // the value it had when the table was built.
        struct Press {
            const char* cell;
            const int* volume;
            int row, expected;
        };
        const Press presses[] = {
            {"SndLeft", &Glb::Sound_Volume, 336, 95}, {"SndRght", &Glb::Sound_Volume, 336, 100},
            {"EnvLeft", &Glb::Env_Volume, 418, 95},   {"EnvRght", &Glb::Env_Volume, 418, 100},
            {"EnvLeft", &Glb::Env_Volume, 418, 95},
        };
        // The sounds go from 100 to 95 and back. The ambience goes 95, 100, 95 and is left there
        // on purpose, so that Cancel has a changed value to put back. The slider is expected at
        // frame 19 for 95 and 20 for 100.
        for (const Press& press : presses) {
            ClickCell(press.cell);
            EXPECT_EQ(*press.volume, press.expected) << press.cell;
            EXPECT_EQ(SliderFrame(press.row), press.expected / 5) << press.cell;
        }
        EXPECT_EQ(Glb::Noise_MP3Volume, 95) << "the noise follows the ambience";
        EXPECT_EQ(SliderFrame(254), 20) << "the music's slider moved";
        ClickCell("Cancel");
        EXPECT_EQ(CurrScene(), "Puzzle_Settings");
        // Cancel must bring back the values from when the screen was opened, including the noise
        // volume, which had followed the ambience down to 95.
        EXPECT_EQ(Glb::Sound_Volume, 100);
        EXPECT_EQ(Glb::Sound_MP3Volume, 100);
        EXPECT_EQ(Glb::Env_Volume, 100);
        EXPECT_EQ(Glb::Noise_MP3Volume, 100);
    }
    {
        Step(47, "Audio; MP3 - x3, MP3 +, Apply: the music volume kept");
        ClickCell("Audio");
        ASSERT_EQ(CurrScene(), "Puzzle_Audio");
        // Three steps down and one up make 100 - 15 + 5 = 90. This differs from the starting
        // value, so Apply can be told from Cancel, and it appears again in the settings file of
        // step 56.
        for (int i = 0; i < 3; ++i) ClickCell("MP3Left");
        EXPECT_EQ(Glb::Sound_MP3Volume, 85);
        ClickCell("MP3Rght");
        EXPECT_EQ(Glb::Sound_MP3Volume, 90);
        ClickCell("Apply");
        EXPECT_EQ(CurrScene(), "Puzzle_Settings");
        EXPECT_EQ(Glb::Sound_MP3Volume, 90);
        EXPECT_EQ(Glb::Sound_Volume, 100);
        EXPECT_EQ(Glb::Env_Volume, 100);
        // The lists show that the test sounds were removed, and the listening below shows that
        // nothing is left playing.
        EXPECT_EQ(Quest_3D.Sound.MP3Players.MaxElm, 0);
        EXPECT_EQ(Quest_3D.Sound.Sounds.MaxElm, 0);
        EXPECT_EQ(Quest_3D.Sound.BkgndSounds.MaxElm, 0);
        Listen();
        RunFrames(20);
        EXPECT_LT(HeardLevel(), 0.001) << "the test sounds go on";
    }
    {
        Step(48, "esc; esc: the main menu, then the studio");
        NewLog();
        Key(VK_ESCAPE);
        EXPECT_EQ(CurrScene(), "Puzzle_Menu");
        EXPECT_TRUE(Has(NewLog(), "demo.menu.load"));
        Key(VK_ESCAPE);
        ExpectTheStudioResumed();
    }
    {
        Step(49, "aim Monitor; click: the broadcast, then the roof");
        // The same click brought nothing but static in step 29, when the dial was not tuned yet.
        // The globals are asserted first, so that a wrong starting state is not taken for a broken
        // film.
        ASSERT_TRUE(GlobalIs("Tuned", "TRUE") && GlobalIs("Pzzl105_Z1", "TRUE") && GlobalIs("Power", "TRUE"));
        AimAt("Monitor");
        NewLog();
        ClickNoWait();
        // The fade to black, then the film with its subtitles, then the cross-fade into 104.
        bool black = false;
        // Until black has been seen, each pass looks at the centre. After that the short-circuit
        // skips the look and the passes just run frames until the film opens. Three hundred passes
        // are the limit.
        for (int i = 0; i < 300 && !Quest_3D.FullScrAnim.AVI; ++i) {
            if (!black && Near(CentrePixel(), 0x000000)) black = true;
            else Frame();
        }
        EXPECT_TRUE(black) << "no fade to black before the film";
        ASSERT_NE(Quest_3D.FullScrAnim.AVI, nullptr) << "the broadcast did not start";
        EXPECT_NE(Quest_3D.isTransfuse, 0) << "the film does not cross-fade in";
        EXPECT_NE(Quest_3D.FullScrAnim.SubTitres, nullptr);
        const FilmSeen film = WatchFilm();
        // The frames are turned into seconds at 0.02 s each and may fall short of the film's
        // length by 0.1 s, about five frames: a film of 4 s needs about 195.
        EXPECT_GE(film.frames * 0.02, film.length - 0.1) << "the broadcast ended early";
        // The lines need not cover the whole film, so more than half of the sampled frames is
        // enough.
        EXPECT_GT(film.subtitled, film.sampled / 2) << "frames with the Broadcast.txt lines, of " << film.sampled;
        EXPECT_TRUE(film.crossFadeAfter) << "no cross-fade from the film's last frame";
        WaitIdle();
        EXPECT_EQ(CurrScene(), "104");
        EXPECT_TRUE(ContainsInOrder(NewLog(), {"demo.022.monitor", "demo.104.load"}));
        EXPECT_EQ(BackgroundSoundsNamed("VeterNew.wav"), 1) << "no wind on the roof";
        Listen();
        RunFrames(50);
        EXPECT_GT(HeardLevel(), 0.005) << "the wind";
        EXPECT_GT(Heard(500), 3 * Heard(3000)) << "the wind's band";
        EXPECT_TRUE(Near(CentrePixel(), FaceColour(kRoof, kFront))) << std::hex << CentrePixel();
    }
    {
        Step(50, "aim Antenna; click; Hub; drag up: the antenna aligned");
        AimAt("Antenna");
        Click();
        ASSERT_EQ(CurrScene(), "Puzzle_Kuku");
        ClickCell("Hub");
        ASSERT_EQ(Quest_3D.pOnMouseMove, static_cast<QOnMouseMoveFunc>(&QDX9_Cube_func::OnMouseMove_Puzzle_Kuku));
        // This film must be loaded before the drag, because the check after the loop takes its
        // being null as the sign that the wire reached its end.
        ASSERT_NE(Quest_3D.KukuAVIs[4], nullptr);  // record 11, the wire pulled up
        NewLog();
        // The wire films are 400 x 250 at the picture's top left, one colour a frame.
        static const std::uint32_t kWireFrames[15] = {0x101830, 0x141C34, 0x182038, 0x1C243C, 0x202840,
                                                      0x242C44, 0x283048, 0x2C344C, 0x303850, 0x343C54,
                                                      0x384058, 0x3C445C, 0x404860, 0x444C64, 0x485068};
        const QOnMouseMoveFunc kuku = static_cast<QOnMouseMoveFunc>(&QDX9_Cube_func::OnMouseMove_Puzzle_Kuku);
        const double width = Quest_3D.ScreenWidthOfLayout(), p = width / 800.0;
        // The probe is the point (100, 200) of the picture, inside the wire films' area. The
        // picture's top is at a 32nd of the width, so at a width of 1024 the probe is at x = 128
        // and y = 32 + 256 = 288.
        const int probeX = int(100 * p), probeY = int(width / 32 + 200 * p);
        // Button held; a short pull that chooses the upward wire, then 80 units up (72 is the
        // wire's length) in pulls of 10 units, whole counts so that none is lost.
        host::test::PushMouseButton(0, true);
        host::test::PushMouseMotion(0, -6);
        Frame();
        int lastFrame = -1, advanced = 0;
        for (int i = 0; i < 8 && Quest_3D.pOnMouseMove == kuku; ++i) {
            // At a width of 1024 a pull is 12.8 rounded to 13 counts. Eight of them make 104, more
            // than the wire's 72 units, which are about 92 there, so the drag can reach its end
            // within the loop.
            host::test::PushMouseMotion(0, -int(std::lround(10 * p)));
            const std::uint32_t shown = PixelAt(probeX, probeY);
            if (Quest_3D.pOnMouseMove != kuku) break;
            // Neighbouring colours in the table differ by 4 in each channel, so a tolerance of 2
            // finds the right frame. If no colour fits, -1 remains, and the comparison below fails
            // once a real frame has been seen.
            int frame = -1;
            for (int f = 0; f < 15; ++f)
                if (Near(shown, kWireFrames[f], 2)) frame = f;
            // The frame may stay the same for a pull but must not go back.
            EXPECT_GE(frame, lastFrame) << "pull " << i << ": " << std::hex << shown;
            if (frame > lastFrame) ++advanced;
            lastFrame = frame;
        }
        host::test::PushMouseButton(0, false);
        Frame();
        EXPECT_GE(advanced, 4) << "the wire's frames did not follow the pull";
        EXPECT_EQ(Quest_3D.KukuAVIs[4], nullptr) << "the drag did not end at the wire's end";
        WaitIdle();
        EXPECT_TRUE(Has(NewLog(), "demo.kuku.aligned"));
        EXPECT_TRUE(GlobalIs("AntennaOK", "TRUE"));
        EXPECT_EQ(CurrScene(), "104");
        QCellClass* transmit = CellNamed("Transmit");
        ASSERT_NE(transmit, nullptr);
        // The aligned antenna switches this cell on, and step 51 needs it to aim at and click.
        EXPECT_NE(transmit->Active, 0);
    }
    {
        Step(51, "aim Transmit; click: the ending, then the credits");
        AimAt("Transmit");
        NewLog();
        ClickNoWait();
        // Asserted, because WatchFilm needs an open film: without one it would return empty
        // counts, and the checks after it would say nothing useful.
        ASSERT_TRUE(WaitFor([] { return Quest_3D.FullScrAnim.AVI != nullptr; }, 2.0)) << "the ending did not start";
        EXPECT_NE(Quest_3D.FullScrAnim.SubTitres, nullptr);
        const FilmSeen film = WatchFilm();
        EXPECT_GE(film.frames * 0.02, film.length - 0.5) << "the ending ended early";
        EXPECT_GT(film.subtitled, film.sampled / 2) << "frames with the Ending.txt line, of " << film.sampled;
        WaitIdle();
        EXPECT_EQ(CurrScene(), "Puzzle_Credits");
        EXPECT_TRUE(ContainsInOrder(NewLog(), {"demo.104.transmit", "demo.104.ending", "demo.credits.load"}));
    }
    {
        Step(52, "esc; Settings; Text; Toggle; esc: the subtitles off");
        Key(VK_ESCAPE);
        ASSERT_EQ(CurrScene(), "Puzzle_Menu");
        ClickCell("Settings");
        ClickCell("Text");
        ASSERT_EQ(CurrScene(), "Puzzle_Text");
        EXPECT_EQ(Glb::isSubTitresOn, 1);
        // Both captions lie at (384, 332), 240 x 48.
        const std::uint64_t on = MenuPicture(384, 332, 240, 48);
        ClickCell("Toggle");
        EXPECT_EQ(Glb::isSubTitresOn, 0);
        EXPECT_NE(MenuPicture(384, 332, 240, 48), on) << "the SUBTITLES OFF caption does not show";
        Key(VK_ESCAPE);
        EXPECT_EQ(CurrScene(), "Puzzle_Settings");
    }
    {
        Step(53, "Video; ResLeft x2, ResRght, ColLeft, ColRght, Apply: 800 x 600");
        ClickCell("Video");
        ASSERT_EQ(CurrScene(), "Puzzle_Video");
        // The choices are held as pending values until Apply. The resolution goes 2, 1, 0, 1 and
        // the colour depth 1, 0, 1, so both directions of both controls are used, and the
        // resolution ends one below where it began.
        EXPECT_EQ(Quest_3D.Video_PendingRes, 2);
        EXPECT_EQ(Quest_3D.Video_PendingBits, 1);
        ClickCell("ResLeft");
        ClickCell("ResLeft");
        EXPECT_EQ(Quest_3D.Video_PendingRes, 0);
        ClickCell("ResRght");
        EXPECT_EQ(Quest_3D.Video_PendingRes, 1);
        ClickCell("ColLeft");
        EXPECT_EQ(Quest_3D.Video_PendingBits, 0);
        ClickCell("ColRght");
        EXPECT_EQ(Quest_3D.Video_PendingBits, 1);
        NewLog();
        ClickCell("Apply");
        WaitIdle();
        // The lines are kept in a variable because both they and NewLogText are searched. A second
        // NewLog call would fetch newer text instead.
        const std::vector<std::string> log = NewLog();
        EXPECT_NE(NewLogText.find("\nRestoreScreen(800x600,32bit):"), std::string::npos);
        EXPECT_NE(NewLogText.find("InitScriptManager(): pred Load(TRUE);\n"), std::string::npos);
        EXPECT_TRUE(ContainsInOrder(log, {"demo.video.apply", "demo.022.load"}));
        EXPECT_FALSE(QuitPosted) << "the display rebuild failed";
        EXPECT_EQ(Glb::ResolutionNum, 1);
        EXPECT_EQ(Glb::ScreenBitsNum, 1);
        EXPECT_EQ(CurrScene(), "022");
        EXPECT_EQ(Quest_3D.ScreenWidthOfLayout(), 800);
        // Back in the view Escape stored in step 45, the one of the save: facing BACKK.
        host::test::Frame back;
        ASSERT_TRUE(NextFrame(back));
        EXPECT_EQ(back.width, 800);
        EXPECT_EQ(back.height, 600);
        EXPECT_TRUE(Near(CentrePixel(), FaceColour(kStudio, kBackk))) << std::hex << CentrePixel();
    }
    {
        Step(54, "esc; NewGame: everything afresh");
        Key(VK_ESCAPE);
        ASSERT_EQ(CurrScene(), "Puzzle_Menu");
        NewLog();
        ClickCell("NewGame");
        WaitIdle();
        EXPECT_EQ(CurrScene(), "101");
        EXPECT_TRUE(ItemIs("Key", "FALSE"));
        EXPECT_TRUE(GlobalIs("Power", "FALSE"));
        EXPECT_TRUE(GlobalIs("Tuned", "FALSE"));
        EXPECT_TRUE(GlobalIs("AntennaOK", "FALSE"));
        // A visited scene keeps the state of its cells so that it looks the same on return. After
        // NewGame there must be no such record, or doors and items from the old game would carry
        // over.
        for (const char* scene : {"102", "103", "022", "104", "Puzzle_Kuku"})
            EXPECT_EQ(Quest_3D.ScriptManager.GetScenaCellsCondition(scene), nullptr)
                << "the cells of " << scene << " are still remembered";
        EXPECT_TRUE(ContainsInOrder(NewLog(), {"demo.101.load", "demo.101.firstvisit"}));
    }
    {
        Step(55, "aim Poster; click: no subtitles");
        AimAt("Poster");
        ClickNoWait();
        int frames = 0, subtitled = 0;
        // NextFrame in the condition runs one frame and RunFrames another, so every second frame
        // is looked at. The loop ends with the poster's script, or after 100 samples.
        for (host::test::Frame back; Quest_3D.RunScript && frames < 100 && NextFrame(back); RunFrames(1)) {
            ++frames;
            if (SubtitlePixels(back) > 20) ++subtitled;
        }
        // Without enough frames the next check would pass even if the animation had not played at
        // all.
        EXPECT_GT(frames, 10) << "the poster's animation did not play";
        EXPECT_EQ(subtitled, 0) << "subtitles shown with the subtitles off";
        WaitIdle();
        EXPECT_TRUE(Has(NewLog(), "demo.101.poster"));
    }
    {
        Step(56, "esc; Quit; Yes: the way out");
        Key(VK_ESCAPE);
        ASSERT_EQ(CurrScene(), "Puzzle_Menu");
        ClickCell("Quit");
        EXPECT_NE(Quest_3D.Menu.ConfrmDlgAnim, nullptr) << "no dialog";
        // Reads off the log before the click, so that the text searched below covers the exit.
        NewLog();
        ClickCell("Yes");
        NewLog();
        const std::size_t exitStart = NewLogText.find("Exit(): <\n");
        ASSERT_NE(exitStart, std::string::npos);
        // The end mark is searched for from the start mark onwards, so the two must come in that
        // order.
        EXPECT_NE(NewLogText.find("Exit(): >\n", exitStart), std::string::npos);
        // Exit silences everything before it posts the quit.
        EXPECT_EQ(Quest_3D.Sound.MP3Players.MaxElm, 0);
        EXPECT_EQ(Quest_3D.Sound.Sounds.MaxElm, 0);
        // In the program the message loop ends on the quit and the shut-down follows.
        EXPECT_TRUE(QuitPosted) << "Exit posted no quit";
        ShutDown();
        NewLog();
        EXPECT_NE(NewLogText.find("\nWinMain(): __finally Start\n"), std::string::npos);
        EXPECT_NE(NewLogText.find("WinMain(): __finally End\n\n"), std::string::npos);
        // The whole file is compared, line ends included. 800 and 32 come from step 53, the
        // music's 90 from step 47 and the subtitles' 0 from step 52. The sounds and the ambience
        // are at 100 because Cancel in step 46 put them back.
        EXPECT_EQ(ReadWholeFile(game_ / "Settings.ini"),
                  "Resolution=800;\r\nScreenBits=32;\r\nAudioVolum=100;\r\nMPEG3Volum=90;\r\nEnvVolum=100;\r\n"
                  "SubTitres=0;\r\n");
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
    // The first save has to be made here, because step 43 expects its preview to show the archive.
    // It is made before the globals below are set, so it holds the state without them.
    Key(VK_ESCAPE);
    ASSERT_EQ(CurrScene(), "Puzzle_Menu");
    ClickCell("Save");
    ClickCell("SaveBtn");
    ASSERT_TRUE(SavedFile("Stored001.str"));
    for (const char* name : {"Power", "Tuned", "Pzzl105_Z1", "FuseIn", "P105Seen"})
        Quest_3D.ScriptManager.Globals.Variables.GetVariableByName(name)->Set("TRUE");
    // The studio is loaded straight over the menu. The view's x of 0 faces BACKK, the face that
    // step 53 expects to see after the new display mode.
    Quest_3D.LoadScene(".\\022", 0, 360, nullptr);
    Quest_3D.Run_Script();
    WaitIdle();
    ASSERT_EQ(CurrScene(), "022");
    // Reads off the log of the shortcut, so that its load lines are not counted for the steps.
    NewLog();
}

TEST_F(Walkthrough, Steps41To56FromAShortcut)
{
    // The steps begin by asserting that the studio is the current scene, which stops a run whose
    // shortcut ended somewhere else.
    ShortcutToStep41();
    PlaySteps41To56();
}
