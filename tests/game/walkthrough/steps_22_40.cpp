// Steps 22-40: the fuse box and the power, back through the lobby to the studio, the clock,
// the monitor without a signal, the tuning dial, the console with its rings, lever and
// joystick, the notebook opened over the console and closed back into it, and the way out
// of the console to the studio.
#include "walkthrough.h"

#include "core/env_cube.h"
#include "core/globals.h"
#include "core/screen_layout.h"
#include "media/full_scr_anim.h"
#include "media/sprite.h"
#include "media/video/scena_avis.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "present/predmets_panel.h"
#include "scene/cell.h"
#include "scene/predmet.h"
#include "script/cube_func.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The played animation of that record number, or null.
QAVIClass* PlayedAnimation(int number)
{
    // The list can hold empty entries, so the pointer is tested before numAVI is read. The first
    // match in list order is returned. The pointer belongs to the game, so callers look it up
    // again while polling instead of keeping it across frames.
    QAVIArrayClass& played = Quest_3D.SceneMedia.Play_AVIs;
    for (int i = 0; i < played.Size(); ++i)
        if (played[i] && played[i]->numAVI == number) return played[i];
    return nullptr;
}

// Tells whether the number is in the game's list of started sprites. It reads no pixels, so the
// steps that care about the drawn result also check a colour with PicturePixel.
bool SpriteShown(int number)
{
    const QNumsArrayClass& shown = Quest_3D.StartedSpritesNums;
    for (int i = 0; i < shown.MaxElm; ++i)
        if (shown.Get(i) == number) return true;
    return false;
}

// Tells whether a notebook page has been unlocked, by its number in the notebook's list. Step 33
// polls it to learn that page 4 has arrived, and ReachStep22 uses it to confirm pages 1 to 3.
bool ScreenEnabled(int number)
{
    const QNumsArrayClass& screens = Quest_3D.NoteBook.EnabledScreenNums;
    for (int i = 0; i < screens.MaxElm; ++i)
        if (screens.Get(i) == number) return true;
    return false;
}

// Copies the four ring positions out of the game, so that a whole state is compared at once and a
// failure prints both sides. Later turns do not change a copy already taken.
std::vector<int> Rings() { return std::vector<int>(Quest_3D.Pzl105_Rings, Quest_3D.Pzl105_Rings + 4); }

// The sound tracks of a list whose file name ends in `tail`.
std::set<const QSoundTrackClass*> EndingWith(const QSoundTrackArrayClass& list, const char* tail)
{
    std::set<const QSoundTrackClass*> found;
    const std::size_t m = std::strlen(tail);
    for (int i = 0; i < list.Size(); ++i) {
        const QSoundTrackClass* t = list[i];
        // A null entry gets length 0 and is kept out by the test on t. The test n >= m must come
        // before the comparison, or the pointer would start ahead of the name: for the 8 letters
        // of "Lamp.wav" a name of 5 letters is skipped.
        const std::size_t n = t ? std::strlen(t->TrackName) : 0;
        if (t && n >= m && strcasecmp(t->TrackName + n - m, tail) == 0) found.insert(t);
    }
    return found;
}

// Started or waiting to start.
std::set<const QSoundTrackClass*> TracksEndingWith(const char* tail)
{
    // The two lists are merged into a set of pointers, so a track found in both counts once.
    std::set<const QSoundTrackClass*> found = EndingWith(Quest_3D.Sound.Sounds, tail);
    for (const QSoundTrackClass* t : EndingWith(Quest_3D.Sound.StartSounds, tail)) found.insert(t);
    return found;
}


}  // namespace

// Reads a pixel given in picture units, where the picture is 800 units wide whatever the display
// mode. Both axes use the width's scale, and the picture's top in the window is added to v. At a
// width of 1024 the scale is 1.28, so u = 700 is read at x = 896. Without a layout the top is
// taken as 0.
std::uint32_t Walkthrough::PicturePixel(double u, double v)
{
    const double scale = Quest_3D.ScreenWidthOfLayout() / 800.0;
    const double originY = Quest_3D.pLayout ? Quest_3D.pLayout->PicturePos[1] : 0.0;
    return PixelAt(int(u * scale), int(v * scale + originY));
}

// Takes the same 800-unit picture coordinates as PicturePixel, but adds no vertical origin: the
// height handed to MoveCursorTo is counted from the picture's top. Keep the two apart when
// changing either.
void Walkthrough::MoveCursorToPicture(double u, double v)
{
    const double scale = Quest_3D.ScreenWidthOfLayout() / 800.0;
    MoveCursorTo(u * scale, v * scale);
}

// Lists the animations in the order they start, by comparing the numbers playing at one poll with
// those of the poll before. Animations already playing at the first poll are included. Several
// that appear in the same poll come out in ascending order, because they are gathered in a set,
// and one that starts and ends between two polls is not seen.
std::vector<int> Walkthrough::AnimationsUntilIdle()
{
    std::vector<int> started;
    std::set<int> before;
    WaitFor([&] {
        std::set<int> now;
        QAVIArrayClass& played = Quest_3D.SceneMedia.Play_AVIs;
        for (int i = 0; i < played.Size(); ++i)
            if (played[i]) now.insert(played[i]->numAVI);
        for (int n : now)
            if (!before.count(n)) started.push_back(n);
        // The old set is replaced, not added to. A number that was gone for at least one poll and
        // then plays again is therefore recorded a second time.
        before = now;
        return Idle();
    });
    return started;
}

// The click must not wait, since the animations would be over before the watching began. The
// numbers are appended, so one list can cover a series of presses.
void Walkthrough::PressCellWatching(const char* name, std::vector<int>& started)
{
    PointAtCell(name);
    ClickNoWait();
    for (int n : AnimationsUntilIdle()) started.push_back(n);
}

// Expects the state after step 21: the archive as the current scene, the fuse in the panel and the
// power off. Each step starts where the one before it ended, so they cannot be reordered. A failed
// ASSERT leaves this function and drops the remaining steps, while a failed EXPECT lets them go
// on.
void Walkthrough::PlaySteps22To40()
{
    double clockHeard = 0.0;  // the clock's ticks as the studio starts them
    {
        Step(22, "Exit_Corridor, then the corridor's fuse box");
        // Reads off what has been logged so far, so that the check at the end of the step sees
        // this step's lines.
        NewLog();
        AimAt("Exit_Corridor");
        Click();
        EXPECT_EQ(CurrScene(), "102");
        // The corridor's view limits keep the turn from taking the short way round.
        Aim(480, 360);
        AimAt("Fusebox");
        Click();
        EXPECT_EQ(CurrScene(), "Puzzle_Alpha_Fusebox");
        EXPECT_EQ(Quest_3D.isAlphaPuzzle, 1);
        EXPECT_TRUE(ContainsInOrder(NewLog(), {"demo.102.fusebox", "demo.fusebox.load"}));
    }
    {
        Step(23, "the empty slot, and the lever without power");
        ClickCell("Slot");
        EXPECT_TRUE(Has(NewLog(), "demo.fusebox.slot.empty"));
        PointAtCell("Lever");
        // The lever's animation has to be found while it still runs, so the click returns at once.
        // WaitIdle below lets it end before the log and the global are checked.
        ClickNoWait();
        QAVIClass* lever = PlayedAnimation(2);
        ASSERT_NE(lever, nullptr) << "the lever does not move";
        EXPECT_EQ(lever->isRevers, 1);
        WaitIdle();
        EXPECT_TRUE(Has(NewLog(), "demo.fusebox.lever.nopower"));
        EXPECT_TRUE(GlobalIs("Power", "FALSE"));
    }
    {
        Step(24, "the fuse from the panel into the slot");
        // Button 1 opens the item panel. Picking an item closes it again, puts the item on the
        // cursor and makes it ACTIVE; using it on the slot makes it KILLED.
        Click(1);
        ASSERT_TRUE((Quest_3D.PredmetsPanel && Quest_3D.PredmetsPanel->isOpen));
        ClickPanel(131);  // slot 1: the Badge is in slot 0, the key is gone
        EXPECT_FALSE((Quest_3D.PredmetsPanel && Quest_3D.PredmetsPanel->isOpen));
        EXPECT_EQ(Quest_3D.ScriptManager.CursorName, "Predmet");
        EXPECT_TRUE(ItemIs("Fuse", "ACTIVE"));
        ClickCell("Slot");
        EXPECT_TRUE(Has(NewLog(), "demo.fusebox.slot.inserted"));
        EXPECT_TRUE(ItemIs("Fuse", "KILLED"));
        EXPECT_TRUE(GlobalIs("FuseIn", "TRUE"));
        // The fuse's picture is in the layer where the slot was (a corner clear of its label
        // and of the cursor, which is moved away).
        MoveCursorToPicture(700, 60);
        const std::uint32_t fuse = PicturePixel(246, 196);
        EXPECT_TRUE(Near(fuse, 0xC04020)) << std::hex << fuse;
    }
    {
        Step(25, "the lever puts the power on; back to the corridor");
        // The colour is read before the lever is pulled to prove that the spark covers this point.
        // Without that, the later check for the bare background 0x504840 would also pass if the
        // spark had never been drawn.
        const std::uint32_t sparkBefore = PicturePixel(524, 124);
        EXPECT_FALSE(Near(sparkBefore, 0x504840)) << "no spark over the box: " << std::hex << sparkBefore;
        ClickCell("Lever");
        EXPECT_TRUE(Has(NewLog(), "demo.fusebox.lever.power"));
        EXPECT_TRUE(GlobalIs("Power", "TRUE"));
        // The spark's animation is gone and the box's background shows where it was.
        QSpriteClass* sparkSprite = Quest_3D.SceneMedia.Sprites[2];
        ASSERT_NE(sparkSprite, nullptr);
        // The spark is sprite 2, and its background animation is listed under number -2. The
        // sprite's flag, the started list and the running animations are checked separately,
        // because any of them could keep the spark alive.
        EXPECT_EQ(sparkSprite->isHide, 1);
        EXPECT_FALSE(SpriteShown(2));
        for (int i = 0; i < Quest_3D.SceneMedia.Fon_AVIs.Size(); ++i)
            EXPECT_NE(Quest_3D.SceneMedia.Fon_AVIs[i]->numAVI, -2) << "the spark's animation still runs";
        MoveCursorToPicture(100, 450);
        // Under load one presented frame of this screen was seen to show a picture some
        // frames old; the background must show within a few frames.
        std::uint32_t spark = 0;
        for (int i = 0; i < 4 && !Near(spark, 0x504840); ++i) spark = PicturePixel(524, 124);
        EXPECT_TRUE(Near(spark, 0x504840)) << "the spark is still there: " << std::hex << spark;
        ClickCell("Exit");
        EXPECT_EQ(CurrScene(), "102");
    }
    {
        Step(26, "back to the lobby without a cross-fade, looking down");
        AimAt("Back_Lobby");
        // isTransfuse has to be read right after the scene changes. A waiting click could let a
        // cross-fade run out, and the check for 0 would then prove nothing. Step 27 clicks the
        // same way to see the flag at 1.
        ClickNoWait();
        EXPECT_EQ(CurrScene(), "101");
        EXPECT_EQ(Quest_3D.isTransfuse, 0);
        WaitIdle();
        // Colours are told apart by scene index and cube face, so one pixel in the centre shows
        // both that this is the lobby, index 0, and that the view looks down.
        const std::uint32_t pixel = CentrePixel();
        EXPECT_TRUE(Near(pixel, FaceColour(0, DOWNN))) << std::hex << pixel;
    }
    {
        Step(27, "the studio door, with the power on");
        NewLog();
        AimAt("Door_Studio");
        ClickNoWait();
        EXPECT_EQ(CurrScene(), "022");
        EXPECT_EQ(Quest_3D.isTransfuse, 1);
        EXPECT_EQ(Quest_3D.StepTimer.StartCounter, 18);
        WaitIdle();
        EXPECT_EQ(CurrScene(), "022");
        EXPECT_TRUE(Has(NewLog(), "demo.022.load"));
        EXPECT_NE(MP3Player("Studio.mp3"), nullptr);
        QSoundTrackClass* clock = SoundTrack("clock.wav");
        ASSERT_NE(clock, nullptr);
        EXPECT_EQ(clock->isFon, 1);
        EXPECT_EQ(clock->Direction, 1440);  // the script's 720, held twice
        EXPECT_EQ(clock->Volume, -10);
        // The studio's D major arpeggio and the clock's 880 Hz ticks are heard.
        Listen();
        // Fifty frames are one second at 0.02 s a frame, long enough for about two ticks of the
        // clock.
        RunFrames(50);
        // The notes of an arpeggio sound one after another, so their levels are summed: the check
        // does not depend on which of the four falls into this second.
        EXPECT_GT(Heard(293.66) + Heard(369.99) + Heard(440) + Heard(587.33), 0.05) << "the studio's music";
        clockHeard = Heard(880);
        EXPECT_GT(clockHeard, 0.01) << "the clock";
    }
    {
        Step(28, "the clock turned to the front and down");
        AimAt("Clock");
        Click();
        QSoundTrackClass* clock = SoundTrack("clock.wav");
        ASSERT_NE(clock, nullptr);
        EXPECT_EQ(clock->Direction, 480);
        EXPECT_EQ(clock->Volume, -40);
        // Two ticks a second as before, quieter.
        Listen();
        RunFrames(50);
        EXPECT_GT(Heard(880), 0.0005) << "the clock";
        // The lower bound above shows that the clock still ticks. This one is relative to the
        // level kept from step 27, so it tests the change in loudness.
        EXPECT_LT(Heard(880), clockHeard / 2) << "the clock";
        EXPECT_TRUE(Has(NewLog(), "demo.022.clock"));
    }
    {
        Step(29, "the monitor shows static");
        AimAt("Monitor");
        ClickNoWait();
        std::string film;
        // The name is copied while the film is open, because the film object goes away when it
        // ends. The wait stops at the first name found or after 2 s; in the second case the name
        // is still empty and the check below fails.
        WaitFor([&] {
            const QFullAnim_AVIClass* a = Quest_3D.FullScrAnim.AVI;
            if (a && a->Video) film = a->Video->FileName;
            return !film.empty();
        }, 2.0);
        EXPECT_NE(film.find("Static.bik"), std::string::npos) << "the film: " << film;
        WaitIdle();
        EXPECT_TRUE(Has(NewLog(), "demo.022.monitor.nosignal"));
        EXPECT_EQ(CurrScene(), "022");
    }
    {
        Step(30, "the dial");
        AimAt("Dial");
        Click();
        EXPECT_EQ(CurrScene(), "Puzzle_Dial");
        EXPECT_TRUE(Has(NewLog(), "demo.dial.load"));
    }
    {
        Step(31, "Sweep, and the needle left to run out");
        PointAtCell("Sweep");
        // The position is kept to compare with the one after the travel, which must agree within
        // one unit on both axes.
        const double fromX = Glb::X_x, fromY = Glb::Y_y;
        ClickNoWait();
        // The missed sweep ends in a cursor travel: it hides the cursor until it has run.
        // A puzzle screen's frame keeps the cursor where the mouse put it, so it stays on
        // Sweep (only the cube view follows a travel's path).
        bool travelled = false;
        // The travel is over by the time the game is idle, so it is noted during the wait and kept
        // in a flag.
        WaitFor([&] {
            if (Quest_3D.MouseState.isGoTo && Quest_3D.Cursor.isCursorHidden) travelled = true;
            return Idle();
        });
        EXPECT_TRUE(travelled) << "no cursor travel";
        EXPECT_TRUE(Has(NewLog(), "demo.dial.missed"));
        EXPECT_TRUE(GlobalIs("Tuned", "FALSE"));
        EXPECT_EQ(Quest_3D.Cursor.isCursorHidden, 0);
        EXPECT_NEAR(Glb::X_x, fromX, 1.0);
        EXPECT_NEAR(Glb::Y_y, fromY, 1.0);
    }
    {
        Step(32, "Sweep, and Stop at needle frame 15");
        PointAtCell("Sweep");
        ClickNoWait();
        ASSERT_NE(PlayedAnimation(1), nullptr) << "the needle does not run";
        // To Stop while the needle runs (the script waits for it).
        const QCellClass* stop = CellNamed("Stop");
        ASSERT_NE(stop, nullptr);
        // The target is the middle of the cell: its corner plus half its size, both in picture
        // units.
        MoveCursorToPicture(stop->Pos.x + stop->CellSize.x / 2.0, stop->Pos.y + stop->CellSize.y / 2.0);
        // The needle is looked up afresh at each poll, since its animation may end in the
        // meantime. The test is >= 15 and not == 15, so a frame passed between two polls does not
        // make the wait miss its moment.
        const bool at15 = WaitFor([] {
            QAVIClass* needle = PlayedAnimation(1);
            return needle && needle->CurrFrame >= 15;
        }, 2.0);
        ASSERT_TRUE(at15) << "the needle never reached frame 15";
        ClickNoWait();
        WaitIdle();
        EXPECT_TRUE(Has(NewLog(), "demo.dial.tuned"));
        EXPECT_TRUE(GlobalIs("Tuned", "TRUE"));
    }
    {
        Step(33, "Exit: the studio facing back, the signal page added");
        PointAtCell("Exit");
        ClickNoWait();
        bool bookWhileFree = false;
        // The wait ends as soon as the book's film is seen playing with no script running, which
        // is what this step wants to prove. It also ends when everything is over and page 4 is
        // there, so that a failure does not use up the full 10 s.
        WaitFor([&] {
            if (Quest_3D.NoteBookBINK && !Quest_3D.RunScript) bookWhileFree = true;
            return bookWhileFree || (Idle() && !Quest_3D.NoteBookBINK && ScreenEnabled(4));
        }, 10.0);
        WaitIdle();
        EXPECT_EQ(CurrScene(), "022");
        EXPECT_TRUE(bookWhileFree) << "the book did not play while the script went on";
        EXPECT_TRUE(ScreenEnabled(4));
        int x = 0, y = 0;
        Quest_3D.CellSpacePoint(0, &x, &y);
        // The remainder is the signed distance to the nearest multiple of 960, so both sides of it
        // count as close: 958 gives -2 and 962 gives 2, and both pass.
        EXPECT_NEAR(std::remainder(double(x), 960.0), 0.0, 2.0) << "the view is not on BACKK";
        // The film may outlast the script, so it is waited for here and does not run into the next
        // step.
        WaitFor([] { return Quest_3D.NoteBookBINK == nullptr; }, 3.0);
    }
    {
        Step(34, "the console");
        NewLog();
        AimAt("Console");
        Click();
        EXPECT_EQ(CurrScene(), "Puzzle_105");
        EXPECT_TRUE(Has(NewLog(), "demo.105.load"));
        // Sprite 55 belongs to this first state of the console. Once lamp Z1 is lit, step 39
        // expects 52 in its place.
        for (int n : {58, 3, 8, 17, 26, 37, 41, 45, 49, 55, 56, 57}) EXPECT_TRUE(SpriteShown(n)) << "sprite " << n;
        EXPECT_EQ(Rings(), (std::vector<int>{3, 0, 1, 2}));
    }
    {
        Step(35, "the rings to 0 1 2 3, the lever, the rings pressed 3 4 2 1");
        std::vector<int> started;
        // One press moves a ring on by one position, and position 3 is followed by 0. So 3 0 1 2
        // becomes 0 1 2 3 after one press of each ring.
        for (const char* ring : {"R1", "R2", "R3", "R4"}) PressCellWatching(ring, started);
        EXPECT_EQ(Rings(), (std::vector<int>{0, 1, 2, 3}));
        PressCellWatching("Lever", started);
        EXPECT_EQ(Quest_3D.Pzl105_Mode, 2);
        for (const char* ring : {"R3", "R4", "R2", "R1"}) PressCellWatching(ring, started);
        EXPECT_EQ(Quest_3D.Pzl105_Mode, 3);
        EXPECT_EQ(Rings(), (std::vector<int>{4, 5, 6, 7}));
        // Turns 4i+p, the lever going down, presses 16+4i+p.
        EXPECT_EQ(started, (std::vector<int>{3, 4, 9, 14, 35, 26, 31, 21, 16}));
    }
    {
        Step(36, "the joystick held and pulled to its left end");
        ClickCell("Joystick");
        // The installed mouse-move function is the sign that the joystick is held. The loop below
        // takes its replacement as the sign that the end was reached, so it must be in place
        // before the drag starts.
        ASSERT_EQ(Quest_3D.pOnMouseMove,
                  static_cast<QOnMouseMoveFunc>(&QDX9_Cube_func::OnMouseMove_Puzzle105_Joystick));
        EXPECT_EQ(Quest_3D.MouseState.isMouseOn, 0);
        // The films' frames go from dark to light along the bar; a corner of the picture is
        // clear of the cursor, which moves along the bar.
        static const std::uint32_t kAcross[9] = {0x200060, 0x300070, 0x400080, 0x500090, 0x6000A0,
                                                 0x7000B0, 0x8000C0, 0x9000D0, 0xA000E0};
        // The bar is measured in units of a picture 640 wide, not the 800 of PicturePixel. At a
        // width of 1024 the scale is 1.6, and the bar runs from x = 480 to about 603.
        const double s = Quest_3D.ScreenWidthOfLayout() / 640.0;
        host::test::PushMouseButton(0, true);
        // Listening starts before the drag, so that the lamp's tone is inside the span that Heard
        // looks at further down.
        Listen();
        bool reachedEnd = false;
        int checked = 0;
        for (int i = 0; i < 40 && !reachedEnd; ++i) {
            host::test::PushMouseMotion(-12, 0);
            const std::uint32_t corner = PicturePixel(505, 255);
            reachedEnd = Quest_3D.pOnMouseMove != static_cast<QOnMouseMoveFunc>(
                                                      &QDX9_Cube_func::OnMouseMove_Puzzle105_Joystick);
            // Once the end is reached the console's own script takes over, and the corner no
            // longer has to show a frame of the bar.
            if (reachedEnd) break;
            // Maps the bar's 77 units to the frames 0 to 8, rounded to the nearest. At a width of
            // 1024 and x = 540 this is 8 * 60 / 123.2 = 3.9, so frame 4 with the colour 0x6000A0.
            // The two asserts keep the index inside kAcross.
            const int frame = int(std::floor(8.0 * (Glb::X_x - 300.0 * s) / (77.0 * s) + 0.5));
            ASSERT_GE(frame, 0);
            ASSERT_LE(frame, 8);
            EXPECT_TRUE(Near(corner, kAcross[frame])) << "at x " << Glb::X_x << " frame " << frame << ": " << std::hex
                                                      << corner;
            ++checked;
        }
        host::test::PushMouseButton(0, false);
        EXPECT_TRUE(reachedEnd) << "the joystick never reached the left end";
        // A drag that jumped straight to the end would compare no colours at all, so a few
        // compared positions are demanded.
        EXPECT_GE(checked, 3);
        // The switch's script plays its press, then lights the lamp with its sound.
        bool lampSound = false;
        // The lamp's sound is short and may be over before the game is idle. It is therefore
        // looked for at each poll, both among the started tracks and among those waiting.
        WaitFor([&] {
            if (!TracksEndingWith("Lamp.wav").empty()) lampSound = true;
            return Idle();
        });
        EXPECT_TRUE(lampSound) << "Lamp.wav did not start";
        RunFrames(10);
        EXPECT_GT(Heard(987.77), 0.003) << "the lamp's 988 Hz";
        EXPECT_TRUE(GlobalIs("Pzzl105_Z1", "TRUE"));
        EXPECT_TRUE(GlobalIs("Puzzle105_Z", "1"));
        EXPECT_EQ(Quest_3D.MouseState.isMouseOn, 1);
        EXPECT_EQ(Quest_3D.Pzl105_Mode, 0);
        EXPECT_EQ(Rings(), (std::vector<int>{0, 1, 2, 3}));
    }
    {
        Step(37, "the notebook from the panel");
        NewLog();
        Click(1);
        ASSERT_TRUE((Quest_3D.PredmetsPanel && Quest_3D.PredmetsPanel->isOpen));
        ClickPanel(910);
        EXPECT_EQ(CurrScene(), "Puzzle_NoteBook");
        EXPECT_TRUE(Has(NewLog(), "demo.notebook.load"));
        EXPECT_EQ(Quest_3D.NoteBook.PageFileName, "Screen0001.jpg");
        MoveCursorToPicture(760, 470);
        // Two opposite corners just inside the page must have the paper's colour, and the point
        // outside it must not. Together they show that the page has its proper place and size and
        // does not fill the screen.
        const double corners[2][2] = {{146, 81}, {694, 419}};
        for (const auto& p : corners) {
            const std::uint32_t paper = PicturePixel(p[0], p[1]);
            EXPECT_TRUE(Near(paper, 0xECE4C8)) << "(" << p[0] << "," << p[1] << "): " << std::hex << paper;
        }
        const std::uint32_t outside = PicturePixel(120, 60);
        EXPECT_FALSE(Near(outside, 0xECE4C8)) << std::hex << outside;
    }
    {
        Step(38, "Next four times, Prev once");
        // The three arrays run in parallel, one entry a press. The fourth Next finds page 4 as the
        // last one: the file stays the same and no sound is heard. Prev then leads to page 3.
        const char* const presses[] = {"Next", "Next", "Next", "Next", "Prev"};
        const char* const pages[] = {"Screen0002.jpg", "Screen0003.jpg", "Screen0004.jpg", "Screen0004.jpg",
                                     "Screen0003.jpg"};
        const bool sounds[] = {true, true, true, false, true};
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(std::string(presses[i]) + " #" + std::to_string(i + 1));
            PointAtCell(presses[i]);
            // Listening starts again for each press, after the pointing and before the click, so
            // that the sound of the press before is not counted.
            Listen();
            ClickNoWait();
            RunFrames(12);  // the page's tick is 50 ms long
            WaitIdle();
            EXPECT_EQ(Heard(1318.5) > 0.01, sounds[i]) << "the page sound's 1319 Hz: " << Heard(1318.5);
            EXPECT_EQ(Quest_3D.NoteBook.PageFileName, pages[i]);
        }
    }
    {
        Step(39, "Close: the console again, its lamp Z1 lit");
        NewLog();
        ClickCell("Close");
        EXPECT_EQ(CurrScene(), "Puzzle_105");
        // The console's load script runs again; the restore waiting for it has run too.
        EXPECT_TRUE(ContainsInOrder(NewLog(), {"demo.notebook.close", "QDX9_Cube_func::F_CloseNotebook(): <",
                                               "LoadPuzzle(.\\Puzzle_105)", "demo.105.load"}));
        // NewLogText is the raw text belonging to the last NewLog call, so no other call may come
        // between the check above and this one.
        EXPECT_NE(NewLogText.find("QDX9_Cube_func::F_CloseNotebook(): >\n"), std::string::npos);
        EXPECT_TRUE(SpriteShown(52));
        EXPECT_FALSE(SpriteShown(55));
        EXPECT_EQ(Quest_3D.pOnAfterLoad, nullptr) << "the restore after the load script did not run";
        MoveCursorToPicture(700, 100);
        const std::uint32_t lamp = PicturePixel(133, 443);
        EXPECT_TRUE(Near(lamp, 0x40E040)) << std::hex << lamp;
    }
    {
        Step(40, "Exit_105_1: the rings turned home, then the studio");
        PointAtCell("Exit_105_1");
        ClickNoWait();
        const std::vector<int> started = AnimationsUntilIdle();
        // Each ring takes three turns home, again numbered 4i+p. Ring 0 goes 0, 1, 2 and ends at
        // 3. Ring 1 gives 5, 6, 7 and ends at 0. Ring 2 gives 10, 11, 8 and ends at 1. Ring 3
        // gives 15, 12, 13 and ends at 2.
        EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 5, 6, 7, 10, 11, 8, 15, 12, 13}));
        EXPECT_EQ(CurrScene(), "022");
        EXPECT_EQ(Rings(), (std::vector<int>{3, 0, 1, 2}));
        // Step 49 asserts these three globals before it clicks the monitor, so leaving the console
        // must not reset them.
        EXPECT_TRUE(GlobalIs("Power", "TRUE"));
        EXPECT_TRUE(GlobalIs("Tuned", "TRUE"));
        EXPECT_TRUE(GlobalIs("Pzzl105_Z1", "TRUE"));
    }
}

// The state after step 21 by a short road: a new game, the archive's finds given by hand,
// the archive entered (its first visit adds pages 2 and 3), saved from the menu and resumed.
void Walkthrough::ReachStep22()
{
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    RunFrames(2);
    ClickCell("NewGame");
    ASSERT_EQ(CurrScene(), "101");
    // The notebook's film is waited for besides Idle, because it can still play when no script is
    // running.
    WaitFor([] { return Quest_3D.NoteBookBINK == nullptr && Idle(); });
    QVariableArrayClass& globals = Quest_3D.ScriptManager.Globals.Variables;
    QPredmetArrayClass& items = Quest_3D.ScriptManager.Predmets;
    for (const char* name : {"PosterSeen", "ArchiveOpen", "DrawerOpen"}) ASSERT_TRUE(globals.GetVariableByName(name)) << name;
    for (const char* name : {"PosterSeen", "ArchiveOpen", "DrawerOpen"}) globals.GetVariableByName(name)->Set("TRUE");
    globals.GetVariableByName("ReelOn")->Set("FALSE");
    const char* const found[] = {"Fuse", "Tape", "Valve01", "Valve02", "Valve03", "Valve04", "Valve05",
                                 "Valve06", "Valve07", "Valve08", "Valve09", "Valve10"};
    for (const char* name : found) ASSERT_EQ(items.GetVariableByName(name)->Set("TRUE"), 1) << name;
    // The key counts as used up, so the panel closes the gap: the badge is in slot 0 and the fuse
    // in slot 1, where step 24 clicks.
    items.GetVariableByName("Key")->Set("KILLED");
    items.GetVariableByName("Token")->Set("2");
    // LoadScene reports success with 0, unlike InitScriptManager above, which is checked for 1.
    // The scene's script is then started by Run_Script.
    ASSERT_EQ(Quest_3D.LoadScene(".\\103", 480, 360, nullptr), 0);
    Quest_3D.Run_Script();
    WaitFor([] { return Quest_3D.NoteBookBINK == nullptr && Idle(); });
    ASSERT_EQ(CurrScene(), "103");
    // The valves were handed over above, so their cell is taken out of the scene as if they had
    // been picked up there.
    if (QCellClass* valves = CellNamed("Valves")) valves->KILLED = 1;
    for (int n : {1, 2, 3}) ASSERT_TRUE(ScreenEnabled(n)) << "page " << n;

    Key(VK_ESCAPE);
    ASSERT_EQ(CurrScene(), "Puzzle_Menu");
    ClickCell("Save");
    ASSERT_EQ(CurrScene(), "Puzzle_Save");
    ClickCell("SaveBtn");
    ASSERT_TRUE(PathExists(game_ / "Saved/Stored001.str"));
    // Escape is pressed only if the save screen is still open. From the menu it would already
    // resume the game, and the check below would fail.
    if (CurrScene() != "Puzzle_Menu") Key(VK_ESCAPE);
    ASSERT_EQ(CurrScene(), "Puzzle_Menu");
    Key(VK_ESCAPE);
    ASSERT_EQ(CurrScene(), "103");
}

TEST_F(Walkthrough, Steps22To40FromAShortcut)
{
    Step(21, "the shortcut to the archive after the first save");
    ReachStep22();
    // An ASSERT that fails in ReachStep22 returns from that function alone. Without this test the
    // steps would start from a half-built state.
    if (HasFatalFailure()) return;
    PlaySteps22To40();
}
