// The demo game played from the logo to the exit, step by step, on a fresh copy of
// build/demo: the player's moves (aiming the view at a cell, clicks, the right button, keys),
// each after the game has gone idle, and what each step must show (the scene, the log, the
// markers the scripts write, pixels, sounds, files).
#pragma once
#include "../../support/demo_game.h"

#include <string>
#include <vector>

class Walkthrough : public DemoGameTest {
protected:
    Walkthrough() : DemoGameTest(true) {}

    // The steps in three stretches, each from where the one before it ends: the menu,
    // the lobby, the corridor and the archive to the first save (1-21); the fuse box, the
    // studio, the dial and the console to the notebook's way back (22-40); the saves, the
    // settings, the broadcast, the roof, the ending and the way out (41-56).
    void PlaySteps1To21();
    void PlaySteps22To40();
    void PlaySteps41To56();

    // Names the step in every failure until the next one.
    void Step(int n, const char* what);

    // Frames until no script runs, no cross-fade and no film plays (at most 10 s).
    void WaitIdle();
    // Turns the view until its centre lies in the cube cell at (cx, cy) (cell units), then
    // lets the turn settle.
    void Aim(double cx, double cy);
    // Button 0 (or 1) held for two frames, then the game left to go idle.
    void Click(int button = 0);
    // On a flat screen: the cursor moved into the named cell, then a click.
    void ClickCell(const char* name);
    // A key pressed and released (the Escape key waits 1.5 s after the last one).
    void Key(int vk);

    // The log lines written since the last call (the marker lines among them).
    std::vector<std::string> NewLog();
    // The colour (0xRRGGBB) of the presented frame 96 pixels right of the screen centre.
    std::uint32_t CentrePixel();

private:
    std::size_t logSeen_ = 0;
    double lastEscape_ = -10.0;
};
