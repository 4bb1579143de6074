// The real program run as a player runs it, for the whole-program tests: a run in a game
// directory bounded by timeout -s KILL, an X server of the test's own, and xdotool on it.
#pragma once
#include "../support/game_fixture.h"
#include "../support/temp_dir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace program_run {


using Clock = std::chrono::steady_clock;

// The variables of a run that differ from the test's own: a value, or unset.
using Environment = std::map<std::string, std::optional<std::string>>;

inline const Environment kOffscreen = {{"SDL_VIDEODRIVER", "offscreen"}};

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

    // Whether every line occurs in the log in this order, waiting for them at most the time.
    bool WaitForLogLines(const std::vector<std::string>& lines, double seconds, std::string* missing = nullptr) const
    {
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (ContainsInOrder(Log(), lines, missing)) return true;
            if (Clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Waits at most the given time for the program to end by itself, sending it nothing;
    // answers its exit status, or nothing while it still runs.
    std::optional<int> WaitForEnd(double seconds)
    {
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (!ended_) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (Clock::now() > until) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status_;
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

inline const std::vector<std::string> kShutDown = {"WinMain(): __finally Start",
                                                   "WinMain(): __finally : after Release();",
                                                   "WinMain(): __finally End"};

inline std::string LogPathIn(const std::string& dir) { return "(log: " + dir + "/dump.log)\n"; }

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

inline bool Have(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// xdotool on a display, bounded; answers its output.
inline std::string XDoTool(const std::string& display, const std::string& args)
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

inline std::string GameWindow(const std::string& display)
{
    std::string id = XDoTool(display, "search --sync --name 'Velm: Haus der Uhren'");
    std::size_t end = id.find('\n');
    return id.substr(0, end);
}


}  // namespace program_run
