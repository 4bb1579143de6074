#include "platform/host/host.h"
#include "platform/host/test_controls.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

namespace host {
namespace {

std::string g_lockFolder;
std::map<std::string, int> g_heldLocks;  // class name -> descriptor holding the lock

// "host:N" and "host:N.S" name one X server: the screen number does not make another desktop.
std::string WithoutScreen(std::string display)
{
    std::size_t colon = display.rfind(':');
    std::size_t dot = display.rfind('.');
    if (colon != std::string::npos && dot != std::string::npos && dot > colon) display.resize(dot);
    return display;
}

std::string FileNamePart(std::string text)
{
    for (char& c : text)
        if (c == '/' || c == '\\' || c == ':' || c == ' ') c = '_';
    return text;
}

std::string LockPath(const std::string& className)
{
    std::string folder = g_lockFolder;
    if (folder.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        folder = runtime && *runtime ? runtime : "/tmp";
    }
    return folder + "/" + FileNamePart(className) + "-" + std::to_string(getuid()) + "-" +
           FileNamePart(DisplayName()) + ".lock";
}

}  // namespace

std::string DisplayName()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) return driver;
    if (driver && !std::strcmp(driver, "wayland") && wayland && *wayland) return std::string("wayland-") + wayland;
    if (x11 && *x11) return WithoutScreen(x11);
    if (wayland && *wayland) return std::string("wayland-") + wayland;
    return "none";
}

bool AcquireClassLock(const std::string& className)
{
    if (g_heldLocks.count(className)) return true;
    int fd = open(LockPath(className).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;  // no place for a lock: run without the single-instance guard
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    g_heldLocks[className] = fd;
    return true;
}

void ReleaseClassLock(const std::string& className)
{
    auto it = g_heldLocks.find(className);
    if (it == g_heldLocks.end()) return;
    flock(it->second, LOCK_UN);
    close(it->second);
    g_heldLocks.erase(it);
}

bool IsClassLockedElsewhere(const std::string& className)
{
    if (g_heldLocks.count(className)) return false;
    int fd = open(LockPath(className).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool locked = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return locked;
}

namespace test {
void SetLockFolder(const std::string& folder) { g_lockFolder = folder; }
}  // namespace test
}  // namespace host
