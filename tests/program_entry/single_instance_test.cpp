#include "../support/game_fixture.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Starts the real program in a directory, with its own lock folder, no display and no
// sound card.
pid_t StartProgram(const std::string& dir, const std::string& lockFolder)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(99);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("XDG_RUNTIME_DIR", lockFolder.c_str(), 1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        execl(VELM_BINARY_DIR "/velm", "velm", static_cast<char*>(nullptr));
        _exit(98);
    }
    return pid;
}

bool WaitForLogLine(const std::string& log, const std::string& line, double seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (ContainsInOrder(LinesOf(ReadWholeFile(log)), {line})) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Waits for the process to end by itself; ends it with SIGTERM (a quit, to the program)
// after the given time, and kills it if that does not help either.
int WaitOrTerminate(pid_t pid, double seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    bool termSent = false;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        if (std::chrono::steady_clock::now() > until) {
            if (termSent) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -SIGKILL;
            }
            kill(pid, SIGTERM);
            termSent = true;
            until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

TEST(Program, RunsInAGameDirectoryAndShutsDownOnSigterm)
{
    TempDir game, locks;
    CopyGameFixtureTo(game.path());
    pid_t pid = StartProgram(game.path(), locks.path());
    ASSERT_TRUE(WaitForLogLine(game / "dump.log", "QDX9_Cube_Core::CreateAppWindow():    Success", 20));
    EXPECT_EQ(WaitOrTerminate(pid, 1.0), 0);
    auto log = LinesOf(ReadWholeFile(game / "dump.log"));
    // The main object's construction logs first (the script manager reads the game); the
    // program entry begins with the banner.
    EXPECT_TRUE(ContainsInOrder(log, {"QScriptManagerClass::LoadGlobalANDPredmets(): <",
                                      "WinMain(): VELM French ver 1.04 DBG 2.00 [04/11/11]"}));
    std::string missing;
    EXPECT_TRUE(ContainsInOrder(log, {"WinMain(): __finally Start", "WinMain(): __finally End"}, &missing))
        << missing;
    // Text mode: every line of the log ends with CR LF.
    std::string raw = ReadWholeFile(game / "dump.log");
    EXPECT_NE(raw.find("[04/11/11]\r\n"), std::string::npos);
}

TEST(Program, ASecondInstanceEndsWithTheFindWindowLine)
{
    TempDir first, second, locks;
    CopyGameFixtureTo(first.path());
    pid_t running = StartProgram(first.path(), locks.path());
    ASSERT_TRUE(WaitForLogLine(first / "dump.log", "QDX9_Cube_Core::CreateAppWindow():    Success", 20));

    pid_t again = StartProgram(second.path(), locks.path());
    EXPECT_EQ(WaitOrTerminate(again, 20), 0);
    auto log = LinesOf(ReadWholeFile(second / "dump.log"));
    EXPECT_TRUE(ContainsInOrder(log, {"WinMain(): VELM French ver 1.04 DBG 2.00 [04/11/11]",
                                      "WinMain(): FindWindow(\"Velm_Window_Class\",NULL) == TRUE!!! Exit!!!"}));
    for (const std::string& line : log) EXPECT_EQ(line.rfind("Log file", 0), std::string::npos) << line;

    EXPECT_EQ(WaitOrTerminate(running, 0.1), 0);
    EXPECT_TRUE(ContainsInOrder(LinesOf(ReadWholeFile(first / "dump.log")), {"WinMain(): __finally End"}));
}
