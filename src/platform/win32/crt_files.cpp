#include "platform/win32/crt_files.h"

#include "platform/host/host.h"
#include "platform/win32/paths.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace crt {
namespace {

// A FILE over a real file, in Windows text mode or binary, with writes made safe by a
// temporary file that replaces the target on close.
struct Cookie {
    FILE* raw = nullptr;
    bool text = false;
    bool pendingCR = false;  // a '\r' read whose follower is not yet known
    bool sawEof = false;
    std::string tempPath;    // non-empty while writing through a temporary file
    std::string finalPath;
    bool writeFailed = false;
};

ssize_t CookieRead(void* c, char* buf, size_t size)
{
    auto* k = static_cast<Cookie*>(c);
    if (!k->text) return ssize_t(std::fread(buf, 1, size, k->raw));
    size_t n = 0;
    while (n < size && !k->sawEof) {
        int ch = std::getc(k->raw);
        if (k->pendingCR) {
            k->pendingCR = false;
            if (ch == '\n') {
                buf[n++] = '\n';
                continue;
            }
            buf[n++] = '\r';
            if (n == size) {
                if (ch != EOF) std::ungetc(ch, k->raw);
                break;
            }
        }
        if (ch == EOF || ch == 0x1A) {  // Ctrl+Z ends a text file, as on Windows
            k->sawEof = true;
            break;
        }
        if (ch == '\r') {
            k->pendingCR = true;
            continue;
        }
        buf[n++] = char(ch);
    }
    if (k->sawEof && k->pendingCR && n < size) {
        k->pendingCR = false;
        buf[n++] = '\r';
    }
    return ssize_t(n);
}

ssize_t CookieWrite(void* c, const char* buf, size_t size)
{
    auto* k = static_cast<Cookie*>(c);
    if (!k->tempPath.empty() && host::Fault("crt::fwrite")) {
        k->writeFailed = true;
        errno = ENOSPC;
        return -1;
    }
    if (!k->text) {
        size_t w = std::fwrite(buf, 1, size, k->raw);
        if (w != size) k->writeFailed = true;
        return ssize_t(w);
    }
    for (size_t i = 0; i < size; ++i) {
        if (buf[i] == '\n' && std::putc('\r', k->raw) == EOF) {
            k->writeFailed = true;
            return -1;
        }
        if (std::putc(buf[i], k->raw) == EOF) {
            k->writeFailed = true;
            return -1;
        }
    }
    return ssize_t(size);
}

int CookieSeek(void* c, off64_t* offset, int whence)
{
    auto* k = static_cast<Cookie*>(c);
    k->pendingCR = false;
    k->sawEof = false;
    if (fseeko(k->raw, *offset, whence) != 0) return -1;
    *offset = ftello(k->raw);
    return 0;
}

// The temporary files of earlier writers of the same file that were killed before they
// could put it in place: "<name>.tmp-<pid>" of a process that no longer runs.
void RemoveLeftovers(const std::string& finalPath)
{
    size_t slash = finalPath.rfind('/');
    std::string dir = slash == std::string::npos ? "." : finalPath.substr(0, slash + 1);
    std::string prefix = (slash == std::string::npos ? finalPath : finalPath.substr(slash + 1)) + ".tmp-";
    DIR* entries = ::opendir(dir.c_str());
    if (!entries) return;
    while (dirent* e = ::readdir(entries)) {
        std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        pid_t pid = pid_t(std::stol(digits));
        if (pid == getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        ::unlink((dir + (slash == std::string::npos ? "/" : "") + name).c_str());
    }
    ::closedir(entries);
}

int CookieClose(void* c)
{
    auto* k = static_cast<Cookie*>(c);
    int result = 0;
    if (std::fflush(k->raw) != 0) k->writeFailed = true;
    if (!k->tempPath.empty() && fsync(fileno(k->raw)) != 0) k->writeFailed = true;
    if (std::fclose(k->raw) != 0) k->writeFailed = true;
    if (!k->tempPath.empty()) {
        if (!k->writeFailed) host::HaltBeforeRename(k->finalPath.c_str());
        if (k->writeFailed || std::rename(k->tempPath.c_str(), k->finalPath.c_str()) != 0) {
            ::unlink(k->tempPath.c_str());
            result = -1;
        } else {
            RemoveLeftovers(k->finalPath);
        }
    } else if (k->writeFailed) {
        result = -1;
    }
    delete k;
    return result;
}

}  // namespace

FILE* fopen(const char* path, const char* mode)
{
    if (!path || !mode || !*path) {
        errno = EINVAL;
        return nullptr;
    }
    std::string m = mode;
    bool binary = m.find('b') != std::string::npos;
    bool plus = m.find('+') != std::string::npos;
    char kind = m[0];
    if (kind != 'r' && kind != 'w' && kind != 'a') {
        errno = EINVAL;
        return nullptr;
    }
    std::string real = win32::HostPath(path);
    auto* cookie = new Cookie;
    cookie->text = !binary;
    std::string rawMode = std::string(1, kind) + (plus ? "+" : "") + "b";
    if (kind == 'w') {
        // A written file goes to a temporary file in the same directory first.
        cookie->finalPath = real;
        cookie->tempPath = real + ".tmp-" + std::to_string(getpid());
        cookie->raw = std::fopen(cookie->tempPath.c_str(), rawMode.c_str());
        struct stat st{};
        if (cookie->raw && ::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::fclose(cookie->raw);
            ::unlink(cookie->tempPath.c_str());
            cookie->raw = nullptr;
            errno = EISDIR;
        }
    } else {
        cookie->raw = std::fopen(real.c_str(), rawMode.c_str());
    }
    if (!cookie->raw) {
        int saved = errno;
        delete cookie;
        errno = saved;
        return nullptr;
    }
    cookie_io_functions_t io{CookieRead, CookieWrite, CookieSeek, CookieClose};
    FILE* f = fopencookie(cookie, mode, io);
    if (!f) {
        std::fclose(cookie->raw);
        if (!cookie->tempPath.empty()) ::unlink(cookie->tempPath.c_str());
        delete cookie;
    }
    return f;
}

int remove(const char* path) { return path ? std::remove(win32::HostPath(path).c_str()) : -1; }

int rename(const char* from, const char* to)
{
    if (!from || !to) return -1;
    host::HaltBeforeRename(to);
    return std::rename(win32::HostPath(from).c_str(), win32::HostPath(to).c_str());
}

char* _getcwd(char* buffer, int size)
{
    if (!buffer || size <= 0) return nullptr;
    return ::getcwd(buffer, size_t(size));
}

int _chdir(const char* path) { return path ? ::chdir(win32::HostPath(path).c_str()) : -1; }

int _mkdir(const char* path) { return path ? ::mkdir(win32::HostPath(path).c_str(), 0777) : -1; }

}  // namespace crt
