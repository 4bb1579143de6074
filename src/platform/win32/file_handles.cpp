#include "platform/win32/file_api.h"
#include "platform/win32/file_objects.h"

#include "platform/host/host.h"
#include "platform/win32/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace win32 {
namespace {

// Never destroyed: static objects of the engine (the main object and its packs) close
// their handles from their destructors at exit, after function statics would be gone.
std::mutex& RegistryLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::unordered_map<HANDLE, std::unique_ptr<KernelObject>>& Registry()
{
    static auto* objects = new std::unordered_map<HANDLE, std::unique_ptr<KernelObject>>;
    return *objects;
}

// The opens of each file that are alive, by device and inode, with the share mode each
// allowed.
struct FileKey {
    dev_t dev;
    ino_t ino;
    bool operator<(const FileKey& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

std::mutex& ShareLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<FileKey, std::vector<ShareHold*>>& Shares()
{
    static auto* shares = new std::map<FileKey, std::vector<ShareHold*>>;
    return *shares;
}

}  // namespace

struct ShareHold {
    FileKey key;
    DWORD shareMode;
    ~ShareHold()
    {
        std::lock_guard<std::mutex> hold(ShareLock());
        auto it = Shares().find(key);
        if (it == Shares().end()) return;
        std::erase(it->second, this);
        if (it->second.empty()) Shares().erase(it);
    }
};

// Every open here reads, so it needs the others to share reading, and an open that shares
// nothing needs to be the only one.
static std::shared_ptr<ShareHold> TakeShare(dev_t dev, ino_t ino, DWORD shareMode)
{
    std::lock_guard<std::mutex> hold(ShareLock());
    FileKey key{dev, ino};
    auto& opens = Shares()[key];
    bool refused = !opens.empty() && !(shareMode & FILE_SHARE_READ);
    for (ShareHold* other : opens)
        if (!(other->shareMode & FILE_SHARE_READ)) refused = true;
    if (refused) {
        if (opens.empty()) Shares().erase(key);
        return nullptr;
    }
    std::shared_ptr<ShareHold> share(new ShareHold{key, shareMode});
    opens.push_back(share.get());
    return share;
}

KernelObject::~KernelObject() = default;
FileObject::~FileObject()
{
    if (fd >= 0) ::close(fd);
}
MappingObject::~MappingObject()
{
    if (fd >= 0) ::close(fd);
}

HANDLE RegisterObject(KernelObject* object)
{
    std::lock_guard<std::mutex> hold(RegistryLock());
    HANDLE handle = object;
    Registry()[handle].reset(object);
    return handle;
}

KernelObject* FindObject(HANDLE handle, KernelObject::Kind kind)
{
    std::lock_guard<std::mutex> hold(RegistryLock());
    auto it = Registry().find(handle);
    if (it == Registry().end() || it->second->kind != kind) {
        SetLastErrorCode(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

BOOL CloseObject(HANDLE handle, KernelObject::Kind kind)
{
    std::unique_ptr<KernelObject> object;
    {
        std::lock_guard<std::mutex> hold(RegistryLock());
        auto it = Registry().find(handle);
        if (it == Registry().end() || it->second->kind != kind) {
            SetLastErrorCode(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        object = std::move(it->second);
        Registry().erase(it);
    }
    return TRUE;
}

}  // namespace win32

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, LPVOID, DWORD creationDisposition, DWORD, HANDLE)
{
    if (!path || !*path || access != GENERIC_READ || creationDisposition != OPEN_EXISTING) {
        win32::SetLastErrorCode(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (host::Fault("CreateFileA")) {
        win32::SetLastErrorCode(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    std::string real = win32::HostPath(path);
    int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        win32::SetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Windows opens no directory without backup semantics.
        ::close(fd);
        win32::SetLastErrorCode(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto share = win32::TakeShare(st.st_dev, st.st_ino, shareMode);
    if (!share) {
        ::close(fd);
        win32::SetLastErrorCode(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    auto* file = new win32::FileObject;
    file->fd = fd;
    file->share = std::move(share);
    return win32::RegisterObject(file);
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD read, LPVOID)
{
    if (read) *read = 0;
    auto* file = static_cast<win32::FileObject*>(win32::FindObject(handle, win32::KernelObject::File));
    if (!file) return FALSE;
    if (!buffer && count > 0) {
        win32::SetLastErrorCode(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    while (done < count) {
        ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            win32::SetLastErrorFromErrno(errno);
            if (read) *read = done;
            return FALSE;
        }
        if (n == 0) break;
        done += DWORD(n);
    }
    if (read) *read = done;
    return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh)
{
    auto* file = static_cast<win32::FileObject*>(win32::FindObject(handle, win32::KernelObject::File));
    if (!file) return INVALID_FILE_SIZE;
    struct stat st{};
    if (host::Fault("GetFileSize") || ::fstat(file->fd, &st) != 0) {
        win32::SetLastErrorCode(ERROR_ACCESS_DENIED);
        return INVALID_FILE_SIZE;
    }
    auto size = std::uint64_t(st.st_size);
    if (sizeHigh) *sizeHigh = DWORD(size >> 32);
    win32::SetLastErrorCode(ERROR_SUCCESS);
    return DWORD(size & 0xFFFFFFFFu);
}

BOOL CloseHandle(HANDLE handle)
{
    if (win32::CloseObject(handle, win32::KernelObject::File)) return TRUE;
    return win32::CloseObject(handle, win32::KernelObject::Mapping);
}
