// Win32 file handles, read-only file mappings, directory searches and file times, as the
// engine calls them. Paths are Windows paths (win32::HostPath: '\' and any case). Reading
// only: a file opens for GENERIC_READ with OPEN_EXISTING, a mapping is PAGE_READONLY over
// a private mmap, and a 0-byte file cannot be mapped, as on Windows. Share modes hold
// within the process, as Windows holds them: a file open (or mapped) without
// FILE_SHARE_READ cannot be opened again until every handle of that open is closed, and a
// file open at all cannot be opened without FILE_SHARE_READ (ERROR_SHARING_VIOLATION).
// Failures answer the documented error values and set GetLastError.
#pragma once
#include "platform/win32/file_system.h"
#include "platform/win32/time.h"
#include "platform/win32/win_types.h"

using SIZE_T = std::size_t;

#define GENERIC_READ 0x80000000UL
#define FILE_SHARE_READ 0x00000001UL
#define OPEN_EXISTING 3UL
#define FILE_ATTRIBUTE_READONLY 0x00000001UL
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010UL
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020UL
#define FILE_ATTRIBUTE_NORMAL 0x00000080UL
#define INVALID_FILE_SIZE 0xFFFFFFFFUL
#define PAGE_READONLY 0x02UL
#define FILE_MAP_READ 0x0004UL
#define ERROR_FILE_INVALID 1006L
#define ERROR_SHARING_VIOLATION 32L

// 100-nanosecond intervals since 1601-01-01 00:00 UTC.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};

struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel };

// INVALID_HANDLE_VALUE on failure; a directory cannot be opened.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, LPVOID securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Reads up to the count from the current position; at the end *read is 0 and TRUE.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPVOID overlapped);
// The low 32 bits of the size (the high ones through the pointer); INVALID_FILE_SIZE on failure.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
// Closes a file, a mapping or (like FindClose) a search.
BOOL CloseHandle(HANDLE object);

// A read-only mapping of the file (size 0: the whole file); null on failure, also for an
// empty file (ERROR_FILE_INVALID). The mapping keeps the file's data after CloseHandle of
// the file, and a view keeps the mapping's after CloseHandle of the mapping.
HANDLE CreateFileMappingA(HANDLE file, LPVOID securityAttributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name);
// A read-only view (bytes 0: from the offset to the end of the mapping); null on failure.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(LPCVOID view);

// The entries of one directory whose names match the last component ('*' and '?',
// without regard to case), in ascending byte order of their names; "." and ".." too when
// they match. INVALID_HANDLE_VALUE when nothing matches (ERROR_FILE_NOT_FOUND).
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);

BOOL GetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID information);

// UTC to the local time zone's time (at that moment, summer time included).
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
// FALSE for times at or above 2^63 intervals.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);

namespace win32 {
// FILETIME of a POSIX time (seconds and nanoseconds since 1970 UTC).
FILETIME FileTimeFromUnix(long long seconds, long nanoseconds);
// The bytes from the address to the end of the mapped view that holds it; 0 when no view
// of MapViewOfFile holds it.
std::size_t MappedBytesFrom(const void* address);
}  // namespace win32
