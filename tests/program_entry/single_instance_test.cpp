// The real program, run as a player runs it: what the shell hears at each way it ends, one
// game per display, no display at all, and a window destroyed from outside.
#include "program_run.h"
#include "x_close.h"

#include <gtest/gtest.h>
#include <filesystem>

using namespace program_run;

TEST(Program, RunsInAGameDirectoryAndShutsDownOnSigterm)
{
    TempDir game, locks;
    CopyGameFixtureTo(game.path());
    ProgramRun run(game.path(), locks.path());
    ASSERT_TRUE(run.WaitForWindow(20));
    EXPECT_EQ(run.WaitOrTerminate(1.0), 0);
    EXPECT_EQ(run.Stderr(), "");
    auto log = run.Log();
    // The main object's construction logs first (the script manager reads the game); the
    // program entry begins with the banner.
    EXPECT_TRUE(ContainsInOrder(log, {"QScriptManagerClass::LoadGlobalANDPredmets(): <",
                                      "WinMain(): VELM French ver 1.04 DBG 2.00 [04/11/11]"}));
    std::string missing;
    EXPECT_TRUE(ContainsInOrder(log, kShutDown, &missing)) << missing;
    // Text mode: every line of the log ends with CR LF.
    std::string raw = ReadWholeFile(game / "dump.log");
    EXPECT_NE(raw.find("[04/11/11]\r\n"), std::string::npos);
}

// A start that ends early tells the shell why; the log keeps its lines.
TEST(Program, AStartThatEndsEarlySaysWhyAndEndsWithStatusOne)
{
    struct Case {
        const char* what;
        bool game;
        Environment env;
        const char* stderrLine;  // the line's start, followed by the log's path
        const char* logLine;
    };
    const Case cases[] = {
        {"a directory without a game", false, kOffscreen,
         "velm: the start-up failed: the game could not be started (InitScriptManager); is this a game directory? ",
         "WinMain(): __finally End"},
        {"no display named", true, {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", std::nullopt},
                                    {"WAYLAND_DISPLAY", std::nullopt}},
         "velm: the start-up failed: the window could not be created ", "WinMain(): Quest_3D.CreateAppWindow() == FALSE"},
        {"a display that does not answer", true, {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", ":1999"},
                                                   {"WAYLAND_DISPLAY", std::nullopt}},
         "velm: the start-up failed: the window could not be created ", "WinMain(): Quest_3D.CreateAppWindow() == FALSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir game, locks;
        if (c.game) CopyGameFixtureTo(game.path());
        ProgramRun run(game.path(), locks.path(), c.env);
        EXPECT_EQ(run.WaitOrTerminate(30), 1);
        std::string err = run.Stderr();
        EXPECT_NE(err.find(std::string(c.stderrLine) + LogPathIn(game.path())), std::string::npos) << err;
        EXPECT_TRUE(ContainsInOrder(run.Log(), {c.logLine})) << c.logLine;
        EXPECT_TRUE(ContainsInOrder(run.Log(), kShutDown));
    }
    // Without a display the reason comes first, with what to do instead.
    TempDir game, locks;
    CopyGameFixtureTo(game.path());
    ProgramRun run(game.path(), locks.path(), cases[1].env);
    EXPECT_EQ(run.WaitOrTerminate(30), 1);
    EXPECT_NE(run.Stderr().find("velm: no display to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set "
                                "(SDL_VIDEODRIVER=offscreen runs without one"),
              std::string::npos)
        << run.Stderr();
}

// A game directory where neither the log nor the settings can be written still plays; the
// player hears of each once, and the exit status does not change.
TEST(Program, UnwritableLogAndSettingsAreSaidOnceAndTheGamePlaysOn)
{
    TempDir game, locks;
    CopyGameFixtureTo(game.path());
    // Directories in their place refuse every write, even root's; the file inside keeps the
    // start from deleting them.
    std::filesystem::create_directories(game / "dump.log/keep");
    std::filesystem::create_directories(game / "Settings.ini/keep");
    ProgramRun run(game.path(), locks.path());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(run.WaitOrTerminate(0.0), 0);
    std::string err = run.Stderr();
    const std::string logWarning = "velm: warning: cannot write the log " + game.path() + "/dump.log";
    const std::string settingsWarning = "velm: warning: cannot write Settings.ini in " + game.path() +
                                        "; this run's settings are not kept\n";
    EXPECT_EQ(err.find(logWarning), err.rfind(logWarning)) << err;
    EXPECT_NE(err.find(logWarning), std::string::npos) << err;
    EXPECT_EQ(err.find(settingsWarning), err.rfind(settingsWarning)) << err;
    EXPECT_NE(err.find(settingsWarning), std::string::npos) << err;
    EXPECT_EQ(LinesOf(err).size(), 2u) << err;
}

TEST(Program, ASecondInstanceOnTheSameDisplayEndsWithTheFindWindowLine)
{
    TempDir first, second, locks;
    CopyGameFixtureTo(first.path());
    ProgramRun running(first.path(), locks.path());
    ASSERT_TRUE(running.WaitForWindow(20));

    ProgramRun again(second.path(), locks.path());
    EXPECT_EQ(again.WaitOrTerminate(20), 1);
    auto log = again.Log();
    EXPECT_TRUE(ContainsInOrder(log, {"WinMain(): VELM French ver 1.04 DBG 2.00 [04/11/11]",
                                      "WinMain(): FindWindow(\"Velm_Window_Class\",NULL) == TRUE!!! Exit!!!"}));
    for (const std::string& line : log) EXPECT_EQ(line.rfind("Log file", 0), std::string::npos) << line;
    EXPECT_EQ(again.Stderr(), "velm: another instance runs on this display; this start ended at once " +
                                  LogPathIn(second.path()));

    EXPECT_EQ(running.WaitOrTerminate(0.1), 0);
    EXPECT_TRUE(ContainsInOrder(running.Log(), {"WinMain(): __finally End"}));
}

// One game per display: a game on another display does not stop this one; the same X server
// named with its screen number is the same display.
TEST(Program, TheSingleInstanceIsPerDisplay)
{
    if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    XServer x;
    ASSERT_FALSE(x.Display().empty());
    const Environment onX = {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", x.Display()}};
    const Environment onXScreen0 = {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", x.Display() + ".0"}};

    TempDir desktop, headless, again, locks;
    CopyGameFixtureTo(desktop.path());
    CopyGameFixtureTo(headless.path());
    ProgramRun onDesktop(desktop.path(), locks.path(), onX);
    ASSERT_TRUE(onDesktop.WaitForWindow(30)) << onDesktop.Stderr();
    ProgramRun offscreen(headless.path(), locks.path(), kOffscreen);
    EXPECT_TRUE(offscreen.WaitForWindow(30)) << offscreen.Stderr();

    ProgramRun second(again.path(), locks.path(), onXScreen0);
    EXPECT_EQ(second.WaitOrTerminate(20), 1);
    EXPECT_NE(second.Stderr().find("another instance runs on this display"), std::string::npos) << second.Stderr();

    EXPECT_EQ(offscreen.WaitOrTerminate(0.1), 0);
    EXPECT_EQ(onDesktop.WaitOrTerminate(0.1), 0);
    EXPECT_TRUE(ContainsInOrder(onDesktop.Log(), kShutDown));
    EXPECT_TRUE(ContainsInOrder(offscreen.Log(), kShutDown));
}

// A window that the window system destroys, or that Alt+F4 closes, ends the game through
// its shut-down sequence with status 0, as the window manager's close does.
TEST(Program, AWindowClosedOrDestroyedFromOutsideRunsTheShutDown)
{
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    struct Case { const char* what; const char* xdotool; };  // no xdotool command: WM_DELETE_WINDOW
    const Case cases[] = {
        {"destroyed (xdotool windowclose)", "windowclose"},
        {"closed by the window manager (WM_DELETE_WINDOW)", nullptr},
        {"its connection killed by the window manager (xdotool windowkill)", "windowkill"},
        {"Alt+F4", "key --window %s alt+F4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XServer x;
        ASSERT_FALSE(x.Display().empty());
        TempDir game, locks;
        CopyGameFixtureTo(game.path());
        ProgramRun run(game.path(), locks.path(), {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", x.Display()}});
        ASSERT_TRUE(run.WaitForLogLine("InitScriptManager(): >", 30)) << run.Stderr();
        std::string window = GameWindow(x.Display());
        ASSERT_FALSE(window.empty());
        if (c.xdotool) {
            std::string args = c.xdotool;
            std::size_t at = args.find("%s");
            if (at != std::string::npos)
                args.replace(at, 2, window);
            else
                args += " " + window;
            XDoTool(x.Display(), args);
        } else {
            ASSERT_TRUE(AskWindowToClose(x.Display(), window));
        }
        // The program ends by itself: a quit sent after the wait would pass for any case.
        EXPECT_EQ(run.WaitForEnd(20), std::optional<int>(0)) << run.Stderr();
        run.WaitOrTerminate(0.1);
        EXPECT_EQ(run.Stderr(), "");
        std::string missing;
        EXPECT_TRUE(ContainsInOrder(run.Log(), kShutDown, &missing)) << missing;
    }
}

// ctest lists the tests of every test program in the build folder: listing them, which
// constructs the test's main object, leaves no "dump.log" where it ran.
TEST(TestPrograms, ListingTheTestsWritesNoLogIntoTheCurrentDirectory)
{
    TempDir dir;
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string command = "cd '" + dir.path() + "' && '" + self + "' --gtest_list_tests >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_FALSE(PathExists(dir / "dump.log"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}
