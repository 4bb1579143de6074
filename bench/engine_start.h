// The start and the end of the engine benchmarks: the main object started in a temporary
// copy of a game at 1024x768 the way the program starts it, and everything removed again.
// The benchmark defines the main object `Quest_3D`.
#pragma once
#include <string>
#include <vector>

namespace bench {

// The game a benchmark runs in, copied into a new temporary folder.
enum class Game {
    Fixture,  // the tests' game: the generated global files, the game items' scenes, the settings
    Demo,     // the demo game as built
};

// Makes the folder and changes into it, logs into its "dump.log", builds the main object anew
// and starts it at 1024x768: window, Direct3D, device, Init, the warm-up pass and
// InitScriptManager. With the manual clock Present does not pace to the display. Answers the
// folder, or an empty text after a line on stderr.
std::string StartEngine(Game game, bool manualClock);

// Releases the main object, destroys the window and removes the folder. Answers the exit
// status: 0, or 1 when the folder could not be removed.
int StopEngine(const std::string& dir);

// The middle value of the figures (the upper middle of an even count); 0 for none.
double Median(std::vector<double> v);

}  // namespace bench
