// The demo game played through the real program on an X server of its own: the main menu's
// New game clicked with the pointer, the view turned with mouse motion, one door walked
// through, what is on the screen read back from screenshots, and the window closed.
#include "program_run.h"

#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace program_run;

namespace {

using Rgb = std::array<int, 3>;

std::string Describe(const Rgb& c)
{
    char text[48];
    std::snprintf(text, sizeof text, "(%d,%d,%d)", c[0], c[1], c[2]);
    return text;
}

// The colour field of a panorama face of the demo: scene k, hue channels of 1 or 0; a channel
// is 255 - 32k where the hue has a 1 and 32k where it has a 0.
Rgb FaceColour(int k, const Rgb& hue)
{
    Rgb c{};
    for (int i = 0; i < 3; ++i) c[i] = hue[i] ? 255 - 32 * k : 32 * k;
    return c;
}
const Rgb kFront = {1, 0, 0};
const Rgb kRight = {0, 1, 0};

bool Near(const Rgb& a, const Rgb& b)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 16) return false;
    return true;
}

// A binary PPM ("P6", 8 bits a channel), as ImageMagick writes it.
struct Picture {
    int width = 0;
    int height = 0;
    std::string pixels;

    bool Load(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int maxValue = 0;
        if (!(in >> magic >> width >> height >> maxValue) || magic != "P6" || maxValue != 255) return false;
        in.get();
        pixels.assign(std::size_t(width) * std::size_t(height) * 3, '\0');
        return width > 0 && height > 0 && in.read(pixels.data(), std::streamsize(pixels.size())).good();
    }
    Rgb At(int x, int y) const
    {
        const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
        return {int(static_cast<unsigned char>(pixels[at])), int(static_cast<unsigned char>(pixels[at + 1])),
                int(static_cast<unsigned char>(pixels[at + 2]))};
    }
};

// The game's window on the test's X server, read back and driven with xdotool.
class GameScreen {
public:
    GameScreen(std::string display, std::string window, std::string folder)
        : display_(std::move(display)), window_(std::move(window)), folder_(std::move(folder))
    {
        std::istringstream geometry(XDoTool(display_, "getwindowgeometry --shell " + window_));
        for (std::string line; std::getline(geometry, line);) {
            if (line.rfind("WIDTH=", 0) == 0) width_ = std::atoi(line.c_str() + 6);
            if (line.rfind("HEIGHT=", 0) == 0) height_ = std::atoi(line.c_str() + 7);
        }
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The colour the checks read: 96 pixels (of a 1024-wide screen) right of the centre,
    // clear of the cursor drawn there in a cube scene.
    bool Sample(Rgb* colour)
    {
        const std::string path = folder_ + "/screen-" + std::to_string(shots_++) + ".ppm";
        const std::string command = "env -u LD_PRELOAD DISPLAY=" + display_ + " timeout -s KILL 20 import -window " +
                                    window_ + " -depth 8 ppm:'" + path + "' >/dev/null 2>&1";
        Picture picture;
        if (std::system(command.c_str()) != 0 || !picture.Load(path)) return false;
        std::filesystem::remove(path);
        const int x = picture.width / 2 + 96 * picture.width / 1024;
        *colour = picture.At(x, picture.height / 2);
        return true;
    }
    // Screenshots until the sample shows the colour, at most the time; `seen` is the last.
    bool WaitForColour(const Rgb& expected, double seconds, Rgb* seen)
    {
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        *seen = {-1, -1, -1};
        for (;;) {
            if (Sample(seen) && Near(*seen, expected)) return true;
            if (Clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    void Move(int dx, int dy) { XDoTool(display_, "mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy)); }
    // A left click held long enough for a frame to see the button down (the game reads the
    // button's state once a frame) and short of the pause that follows a cell click.
    void Click()
    {
        XDoTool(display_, "mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        XDoTool(display_, "mouseup 1");
    }
    void Close() { XDoTool(display_, "windowclose " + window_); }

private:
    std::string display_;
    std::string window_;
    std::string folder_;
    int width_ = 0;
    int height_ = 0;
    int shots_ = 0;
};

// On a menu screen the cursor moves 1.1 menu units (1024 to the screen's width) a mouse count
// and stops at the screen's edges: a long move up and left puts it in the corner, whatever
// the window's size.
void MoveMenuCursorTo(GameScreen& screen, int x, int y)
{
    screen.Move(-4000, -4000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screen.Move(int(std::lround(x / 1.1)), int(std::lround(y / 1.1)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// In a cube scene a count of horizontal motion turns the view, once the camera's damping
// has run out, by 0.87 * 0.109784 / (1 - 0.87) view units, two to a cell unit: 653 counts
// turn it by 240 cell units, from one face to the next on the right.
constexpr int kCountsToTheNextFace = 653;

// Turns the view from one face to the next on the right and waits for the screen to show it.
// The motion comes as one event, which the program takes in one frame; the frame in which a
// script ends drops what came in meanwhile. A turn that left the view where it was is made
// once more.
bool TurnToTheNextFace(GameScreen& screen, const Rgb& from, const Rgb& to, Rgb* seen)
{
    screen.Move(kCountsToTheNextFace, 0);
    if (screen.WaitForColour(to, 6, seen)) return true;
    if (!Near(*seen, from)) return false;
    screen.Move(kCountsToTheNextFace, 0);
    return screen.WaitForColour(to, 20, seen);
}

}  // namespace

TEST(WholeProgram, ANewGameTurnsTheViewWalksThroughTheCorridorDoorAndClosesWithItsSettingsWritten)
{
    if (!Have("Xvfb") || !Have("xdotool") || !Have("import")) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is missing";
    const std::string demo = VELM_BINARY_DIR "/demo";
    ASSERT_TRUE(PathExists(demo + "/GlobalSettings.def")) << "the demo game is not built in " << demo;
    XServer x;
    ASSERT_FALSE(x.Display().empty());
    TempDir game, locks;
    std::filesystem::copy(demo, game.path(), std::filesystem::copy_options::recursive);
    // Settings as a player may have edited them: read at the start, written back at the end
    // in the program's own form.
    WriteWholeFile(game / "Settings.ini",
                   "resolution = 1024 ; // the window\nScreenBits=32;\n\nAudioVolum=70;\nmpeg3volum = 60;\n"
                   "EnvVolum=50;\nSubTitres=0;\n");

    ProgramRun run(game.path(), locks.path(), {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", x.Display()}});
    std::string missing;
    ASSERT_TRUE(run.WaitForLogLines({"  QDX9_Cube_Core::LoadSettins(): Glb::Sound_Volume==70",
                                     "QDX9_Cube_Core::CreateAppWindow():    Success", "LoadPuzzle(.\\Puzzle_Menu)",
                                     "demo.menu.load", "InitScriptManager(): >"},
                                    60, &missing))
        << "no main menu: " << missing << "\n" << run.Stderr();
    GameScreen screen(x.Display(), GameWindow(x.Display()), locks.path());
    ASSERT_GT(screen.Width(), 0);
    ASSERT_GT(screen.Height(), 0);

    // New game. Clicks made while the menu's start animation plays are not taken: the click is
    // made again until the menu's script has run.
    bool started = false;
    for (int attempt = 0; attempt < 8 && !started; ++attempt) {
        MoveMenuCursorTo(screen, 704 + 192 / 2, 112 + 56 / 2);
        screen.Click();
        // The button's script begins with the new game; once it has, no click is made again.
        started = run.WaitForLogLine("QScriptManagerClass::New() <", 6);
    }
    ASSERT_TRUE(started) << "the New game button took no click";
    ASSERT_TRUE(run.WaitForLogLines({"demo.menu.newgame", "LoadScene(.\\101): <", "LoadScene(): >", "demo.101.load"},
                                    30, &missing))
        << missing;
    Rgb seen;
    EXPECT_TRUE(screen.WaitForColour(FaceColour(0, kFront), 20, &seen)) << "101 FRONT, seen " << Describe(seen);

    // A quarter turn to the right faces the corridor door; the click tests the view's centre.
    // The first visit's load script waits for the notebook's opening animation (about a
    // second) before it ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(TurnToTheNextFace(screen, FaceColour(0, kFront), FaceColour(0, kRight), &seen))
        << "101 RIGHT, seen " << Describe(seen);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the camera comes to rest
    bool walked = false;
    for (int attempt = 0; attempt < 3 && !walked; ++attempt) {
        screen.Click();
        walked = run.WaitForLogLine("demo.101.door_corridor", 5);
    }
    ASSERT_TRUE(walked) << "the corridor door took no click";
    ASSERT_TRUE(run.WaitForLogLines({"demo.101.load", "demo.101.door_corridor", "QDX9_Cube_AnimSound::StartTransfuse():",
                                     "LoadScene(.\\102): <", "LoadScene(): >", "demo.102.load"},
                                    30, &missing))
        << missing;
    // The door's script looks at the corridor's FRONT (the click's distance from the door's
    // middle added, next to nothing here); the cross-fade ends on it, and the view turns on to
    // its RIGHT.
    EXPECT_TRUE(screen.WaitForColour(FaceColour(1, kFront), 20, &seen)) << "102 FRONT, seen " << Describe(seen);
    EXPECT_TRUE(TurnToTheNextFace(screen, FaceColour(1, kFront), FaceColour(1, kRight), &seen))
        << "102 RIGHT, seen " << Describe(seen);

    // Closing the window ends the game through its shut-down, which writes the settings.
    screen.Close();
    std::optional<int> status = run.WaitForEnd(60);
    ASSERT_TRUE(status.has_value()) << "the program still runs after its window was closed";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(run.Stderr(), "");
    std::vector<std::string> ending = {"demo.102.load"};
    ending.insert(ending.end(), kShutDown.begin(), kShutDown.end());
    EXPECT_TRUE(ContainsInOrder(run.Log(), ending, &missing)) << missing;
    EXPECT_EQ(ReadWholeFile(game / "Settings.ini"),
              "Resolution=1024;\r\nScreenBits=32;\r\nAudioVolum=70;\r\nMPEG3Volum=60;\r\nEnvVolum=50;\r\nSubTitres=0;\r\n");
}
