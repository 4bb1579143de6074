// The demo game played from the logo to the exit, step by step, on a fresh copy of
// build/demo: the player's moves (aiming the view at a cell, clicks, the right button, keys),
// each after the game has gone idle, and what each step must show (the scene, the log, the
// markers the scripts write, pixels, sounds, files).
#pragma once
#include "../../support/demo_game.h"
#include "media/sound/mp3_player.h"
#include "media/sound/sound_track.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Walkthrough : public DemoGameTest {
protected:
    Walkthrough() : DemoGameTest(true) {}
    // The sound goes to the loopback device, mixed 20 ms with every frame.
    void SetUp() override;

    // The steps in three stretches, each from where the one before it ends: the menu,
    // the lobby, the corridor and the archive to the first save (1-21); the fuse box, the
    // studio, the dial and the console to the notebook's way back (22-40); the saves, the
    // settings, the broadcast, the roof, the ending and the way out (41-56).
    void PlaySteps1To21();
    void PlaySteps22To40();
    void PlaySteps41To56();

    // Names the step in every failure until the next one.
    void Step(int n, const char* what);

    // One turn of the main loop: the waiting window messages dispatched (a quit is
    // remembered in QuitPosted), 20 ms on the manual clock, one Render.
    void Frame();
    void RunFrames(int n);
    // Frames until the condition holds, at most `seconds` of the clock; whether it held.
    bool WaitFor(const std::function<bool()>& done, double seconds = 10.0);
    // No script runs, no cross-fade, no film, no menu start animation.
    static bool Idle();
    // Frames until idle (at most 10 s; a failure of the step when it does not come).
    void WaitIdle();

    // Turns the view until its centre lies in the cube cell at (cx, cy) (cell units), then
    // lets the turn settle.
    void Aim(double cx, double cy);
    // The same at the centre of the current scene's cell of that name.
    void AimAt(const char* cell);
    // Button 0 (or 1) pressed in one frame and released in it, during the pause the game
    // makes after taking a click; then the game left to go idle.
    void Click(int button = 0);
    // The same without waiting for idle, for what shows while the script runs.
    void ClickNoWait(int button = 0);
    // On a flat screen: the cursor moved into the named cell, then a click.
    void ClickCell(const char* name);
    // The same without the click.
    void PointAtCell(const char* name);
    // On a flat screen: the cursor moved by relative motion to (x, y), screen pixels.
    void MoveCursorTo(double x, double y);
    // With the item panel open: its cursor moved to u (panel units, 1024 wide), a click.
    void ClickPanel(double u);
    // A key pressed and released (the Escape key waits 1.5 s after the last one).
    void Key(int vk);

    // The log lines written since the last call (the marker lines among them); the same
    // text as the game wrote it (lines ending in "\n") in NewLogText.
    std::vector<std::string> NewLog();
    std::string NewLogText;
    // The colour (0xRRGGBB) of the presented frame 96 pixels right of the screen centre.
    std::uint32_t CentrePixel();
    // The colour at a point of the next presented frame (back buffer pixels).
    std::uint32_t PixelAt(int x, int y);

    // The face colour of demo scene index k (101 0, 102 1, 103 2, 022 3, 104 4) and face f
    // (FRONT ... UPPPP), and whether two colours agree within tolerance per channel.
    static std::uint32_t FaceColour(int k, int face);
    static bool Near(std::uint32_t got, std::uint32_t want, int tolerance = 16);

    // The cell of that name in the current scene, killed ones too, or null; the values of
    // globals and items.
    static QCellClass* CellNamed(const char* name);
    static bool GlobalIs(const char* name, const char* value);
    static bool ItemIs(const char* name, const char* value);
    static std::string CurrScene();
    static bool Has(const std::vector<std::string>& lines, const std::string& line);

    // The sound tracks whose file name ends in `tail` (without regard to case): among the
    // sounds (SoundTrack, with the background ones too when `background`), or null; and
    // the MP3 player of such a file, or null.
    static QSoundTrackClass* SoundTrack(const char* tail, bool background = false);
    static QMP3PlayerClass* MP3Player(const char* tail);

    // What the loopback device played: Listen starts a recording (the frames' mixes from
    // now on); Heard answers the amplitude (0..1, a full-scale sine 1) of the frequency in
    // it, HeardLevel its root mean square.
    void Listen();
    double Heard(double hz) const;
    double HeardLevel() const;
    // Whether notebook screen n is among the enabled ones.
    static bool NotebookScreenEnabled(int n);

    bool QuitPosted = false;

    // ---- Steps 22-40 ----
    // The state after step 21 by a short road (the shortcut test's start).
    void ReachStep22();
    // The presented colour at a point of a flat screen's picture (800-wide units), and the
    // cursor moved to such a point.
    std::uint32_t PicturePixel(double u, double v);
    void MoveCursorToPicture(double u, double v);
    // Frames until idle, answering the record numbers of the played animations in the order
    // they appeared.
    std::vector<int> AnimationsUntilIdle();
    // A click into the named cell of a flat screen, the animations it plays appended.
    void PressCellWatching(const char* name, std::vector<int>& started);

    // ---- Steps 41-56 ----

    // The studio as step 40 leaves it, by a short way (the first save made in the archive).
    void ShortcutToStep41();
    // The studio back from the menu or a save, as steps 41, 44 and 48 expect it.
    void ExpectTheStudioResumed();
    // How many positional tracks, background tracks and music players play that file.
    static int SoundsNamed(const char* file);
    static int BackgroundSoundsNamed(const char* file);
    static int MusicNamed(const char* file);
    bool SavedFile(const char* name) const;
    // One frame, its presented back buffer taken (a failure of the step when there is none).
    bool NextFrame(host::test::Frame& back);
    // The demo scene index whose face colours include this one, or -1.
    static int SceneOfColour(std::uint32_t colour);
    // The menu frame's preview picture at its centre.
    std::uint32_t PreviewPixel();
    // A fingerprint of a rectangle of a menu screen (reference units) as drawn.
    std::uint64_t MenuPicture(int left, int top, int width, int height);
    // The frame the audio screen's slider at that row (reference units) shows.
    int SliderFrame(int row);
    double menuClock_ = -1.0;
    // Pixels of subtitle grey (200, 200, 200) below the picture band.
    static int SubtitlePixels(const host::test::Frame& frame);
    // Frames until the full-screen film ends: its length in seconds, how many frames were
    // shown, how many of them were looked at and how many of those had subtitles, and
    // whether a cross-fade runs when it has ended.
    struct FilmSeen {
        double length = 0;
        int frames = 0;
        int sampled = 0;
        int subtitled = 0;
        bool crossFadeAfter = false;
    };
    FilmSeen WatchFilm();

private:
    std::size_t logSeen_ = 0;
    double lastEscape_ = -10.0;
    std::unique_ptr<::testing::ScopedTrace> step_;
    void ListenToTheFrame();
    bool listening_ = false;
    std::vector<float> heard_;  // mono
};
