// The kernel objects behind the file handles of file_api.h: each handle is the address of
// one registered object, so a stale or foreign handle is refused instead of followed.
#pragma once
#include "platform/win32/file_api.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace win32 {

struct KernelObject {
    enum Kind { File, Mapping, Search };
    explicit KernelObject(Kind k) : kind(k) {}
    virtual ~KernelObject();
    Kind kind;
};

// One open of a file (by device and inode) as the share rules see it: held by its file
// handle and by mappings made from it, gone when the last of them closes.
struct ShareHold;

struct FileObject : KernelObject {
    FileObject() : KernelObject(File) {}
    ~FileObject() override;
    int fd = -1;
    std::shared_ptr<ShareHold> share;
};

struct MappingObject : KernelObject {
    MappingObject() : KernelObject(Mapping) {}
    ~MappingObject() override;
    int fd = -1;  // its own descriptor, so closing the file leaves the mapping usable
    std::uint64_t size = 0;
    std::shared_ptr<ShareHold> share;
};

struct SearchObject : KernelObject {
    SearchObject() : KernelObject(Search) {}
    std::vector<WIN32_FIND_DATAA> entries;
    std::size_t next = 0;
};

HANDLE RegisterObject(KernelObject* object);
// The registered object of that kind, or null (with ERROR_INVALID_HANDLE).
KernelObject* FindObject(HANDLE handle, KernelObject::Kind kind);
// Unregisters and deletes it; FALSE (ERROR_INVALID_HANDLE) when it is not of that kind.
BOOL CloseObject(HANDLE handle, KernelObject::Kind kind);

}  // namespace win32
