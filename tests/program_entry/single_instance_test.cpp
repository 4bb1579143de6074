// The real program, run as a player runs it: what the shell hears at each way it ends, one
// game per display, no display at all, and a window destroyed from outside.
#include "../support/game_fixture.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The variables of a run that differ from the test's own: a value, or unset.
using Environment = std::map<std::string, std::optional<std::string>>;

const Environment kOffscreen = {{"SDL_VIDEODRIVER", "offscreen"}};

// A run of the real program in a directory, with its own lock folder and no sound card; its
// stderr goes to a file beside the directory. Every run is bounded by timeout -s KILL.
class ProgramRun {
public:
    ProgramRun(const std::string& dir, const std::string& lockFolder, const Environment& env = kOffscreen)
        : dir_(dir), stderrPath_(lockFolder + "/stderr-" + std::to_string(counter_++) + ".txt")
    {
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(99);
            setenv("XDG_RUNTIME_DIR", lockFolder.c_str(), 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            // Under the leak checker, its note of the suppressions it used is not the program's.
            const char* lsan = std::getenv("LSAN_OPTIONS");
            setenv("LSAN_OPTIONS", (std::string(lsan ? lsan : "") + (lsan ? ":" : "") + "print_suppressions=0").c_str(), 1);
            for (const auto& [name, value] : env) {
                if (value)
                    setenv(name.c_str(), value->c_str(), 1);
                else
                    unsetenv(name.c_str());
            }
            int err = open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, 2);
            execlp("timeout", "timeout", "-s", "KILL", "90", VELM_BINARY_DIR "/velm", static_cast<char*>(nullptr));
            _exit(98);
        }
    }
    ~ProgramRun()
    {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool WaitForLogLine(const std::string& line, double seconds) const
    {
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            if (ContainsInOrder(Log(), {line})) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool WaitForWindow(double seconds) const
    {
        return WaitForLogLine("QDX9_Cube_Core::CreateAppWindow():    Success", seconds);
    }

    // Waits for the program to end by itself; after the given time it gets SIGTERM (a quit,
    // to the program), and SIGKILL if that does not help either. Answers the exit status.
    int WaitOrTerminate(double seconds)
    {
        if (ended_) return status_;
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        bool termSent = false;
        for (;;) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return status_;
            }
            if (Clock::now() > until) {
                if (termSent) {
                    kill(pid_, SIGKILL);
                    until = Clock::now() + std::chrono::seconds(5);
                } else {
                    kill(pid_, SIGTERM);
                    termSent = true;
                    until = Clock::now() + std::chrono::seconds(20);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::vector<std::string> Log() const { return LinesOf(ReadWholeFile(dir_ + "/dump.log")); }
    std::string Stderr() const { return ReadWholeFile(stderrPath_); }

private:
    static inline int counter_ = 0;
    std::string dir_;
    std::string stderrPath_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = -1;
};

const std::vector<std::string> kShutDown = {"WinMain(): __finally Start", "WinMain(): __finally : after Release();",
                                            "WinMain(): __finally End"};

std::string LogPathIn(const std::string& dir) { return "(log: " + dir + "/dump.log)\n"; }

// An X server of our own. Tests run side by side and each starts its own, so the number is
// one of ours, and the server counts as started only once its socket answers.
class XServer {
public:
    XServer()
    {
        for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt) {
            int number = 200 + int((unsigned(getpid()) * 37u + unsigned(attempt) * 101u) % 700u);
            if (Start(number)) display_ = DisplayName(number);
        }
    }
    ~XServer() { Stop(); }
    // Empty when Xvfb could not start.
    const std::string& Display() const { return display_; }

private:
    static std::string DisplayName(int number)
    {
        std::string name(":");
        name += std::to_string(number);
        return name;
    }
    bool Start(int number)
    {
        pid_ = fork();
        if (pid_ == 0) {
            // A sanitizer runtime preloaded for the tests would end the server's keyboard
            // compiler with its leak report, and the server would refuse every client.
            unsetenv("LD_PRELOAD");
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::string name = DisplayName(number);
            // The server is not ours: it runs without the sanitizer build's preloads.
            unsetenv("LD_PRELOAD");
            execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(98);
        }
        const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(number);
        auto until = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < until) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;  // the number was taken
            if (HeldByUs(number) && Answers(socketPath)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Stop();
        return false;
    }
    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    // The server writes its process number into the display's lock file: another user's
    // server on the same number is not ours.
    bool HeldByUs(int number) const
    {
        std::string lock = ReadWholeFile("/tmp/.X" + std::to_string(number) + "-lock");
        return !lock.empty() && std::atoi(lock.c_str()) == pid_;
    }
    static bool Answers(const std::string& socketPath)
    {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return ok;
    }

    pid_t pid_ = -1;
    std::string display_;
};

bool Have(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// xdotool on a display, bounded; answers its output.
std::string XDoTool(const std::string& display, const std::string& args)
{
    std::string command = "env -u LD_PRELOAD DISPLAY=" + display + " timeout -s KILL 20 xdotool " + args + " 2>/dev/null";
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

std::string GameWindow(const std::string& display)
{
    std::string id = XDoTool(display, "search --sync --name 'Velm: Haus der Uhren'");
    std::size_t end = id.find('\n');
    return id.substr(0, end);
}

}  // namespace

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
    struct Case { const char* what; const char* xdotool; };
    const Case cases[] = {
        {"destroyed (xdotool windowclose)", "windowclose"},
        {"closed by the window manager (xdotool windowquit)", "windowquit"},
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
        std::string args = c.xdotool;
        std::size_t at = args.find("%s");
        if (at != std::string::npos)
            args.replace(at, 2, window);
        else
            args += " " + window;
        XDoTool(x.Display(), args);
        EXPECT_EQ(run.WaitOrTerminate(20), 0) << run.Stderr();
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
