#include "platform/win32/file_api.h"
#include "platform/win32/file_objects.h"

#include "platform/host/host.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Never destroyed, like the handle registry: views are unmapped by static objects at exit.
std::mutex& ViewLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// The length of every mapped view by its address, for UnmapViewOfFile.
std::map<const void*, std::size_t>& Views()
{
    static auto* views = new std::map<const void*, std::size_t>;
    return *views;
}

}  // namespace

HANDLE CreateFileMappingA(HANDLE handle, LPVOID, DWORD protect, DWORD maximumSizeHigh, DWORD maximumSizeLow,
                          LPCSTR name)
{
    auto* file = static_cast<win32::FileObject*>(win32::FindObject(handle, win32::KernelObject::File));
    if (!file) return nullptr;
    if (protect != PAGE_READONLY || name) {
        win32::SetLastErrorCode(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (host::Fault("CreateFileMappingA")) {
        win32::SetLastErrorCode(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    struct stat st{};
    if (::fstat(file->fd, &st) != 0) {
        win32::SetLastErrorFromErrno(errno);
        return nullptr;
    }
    std::uint64_t fileSize = std::uint64_t(st.st_size);
    std::uint64_t size = (std::uint64_t(maximumSizeHigh) << 32) | maximumSizeLow;
    if (size == 0) size = fileSize;
    if (size == 0) {
        win32::SetLastErrorCode(ERROR_FILE_INVALID);
        return nullptr;
    }
    if (size > fileSize) {
        // A read-only mapping cannot make the file larger.
        win32::SetLastErrorCode(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    int fd = ::fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        win32::SetLastErrorFromErrno(errno);
        return nullptr;
    }
    auto* mapping = new win32::MappingObject;
    mapping->fd = fd;
    mapping->size = size;
    mapping->share = file->share;
    return win32::RegisterObject(mapping);
}

LPVOID MapViewOfFile(HANDLE handle, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes)
{
    auto* mapping = static_cast<win32::MappingObject*>(win32::FindObject(handle, win32::KernelObject::Mapping));
    if (!mapping) return nullptr;
    std::uint64_t offset = (std::uint64_t(offsetHigh) << 32) | offsetLow;
    long page = ::sysconf(_SC_PAGESIZE);
    // Windows wants offsets on the allocation granularity (64 KiB); the page divides it.
    if (desiredAccess != FILE_MAP_READ || offset >= mapping->size || offset % std::uint64_t(page) != 0 ||
        (bytes && bytes > mapping->size - offset)) {
        win32::SetLastErrorCode(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (host::Fault("MapViewOfFile")) {
        win32::SetLastErrorCode(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::size_t length = bytes ? bytes : std::size_t(mapping->size - offset);
    void* view = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, mapping->fd, off_t(offset));
    if (view == MAP_FAILED) {
        win32::SetLastErrorFromErrno(errno);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(ViewLock());
    Views()[view] = length;
    return view;
}

std::size_t win32::MappedBytesFrom(const void* address)
{
    std::lock_guard<std::mutex> hold(ViewLock());
    auto it = Views().upper_bound(address);
    if (it == Views().begin()) return 0;
    --it;
    auto* base = static_cast<const char*>(it->first);
    auto* at = static_cast<const char*>(address);
    if (std::less<const char*>()(at, base) || !std::less<const char*>()(at, base + it->second)) return 0;
    return std::size_t(base + it->second - at);
}

BOOL UnmapViewOfFile(LPCVOID view)
{
    std::size_t length = 0;
    {
        std::lock_guard<std::mutex> hold(ViewLock());
        auto it = Views().find(view);
        if (it == Views().end()) {
            win32::SetLastErrorCode(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        length = it->second;
        Views().erase(it);
    }
    ::munmap(const_cast<void*>(view), length);
    return TRUE;
}
