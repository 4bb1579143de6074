#include "core/util/file_utils.h"

#include "platform/win32/file_api.h"

#include <cctype>
#include <cstring>

int FileExists(const char* path)
{
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(path, &data);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    return 1;
}

int IsDirectory(const char* path)
{
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(path, &data);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

namespace {
char g_gameDir[301] = "";
}

void SetProgramGameDir(const char* path)
{
    std::strncpy(g_gameDir, path ? path : "", sizeof g_gameDir - 1);
    g_gameDir[sizeof g_gameDir - 1] = 0;
}

const char* ProgramGameDir() { return g_gameDir; }

const char* PathBelowGameDir(const char* path)
{
    if (!path) return path;
    std::size_t n = std::strlen(g_gameDir);
    while (n > 0 && (g_gameDir[n - 1] == '\\' || g_gameDir[n - 1] == '/')) --n;
    if (n == 0) return path;
    auto same = [](char a, char b) {
        if (a == '\\') a = '/';
        if (b == '\\') b = '/';
        return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
    };
    for (std::size_t i = 0; i < n; ++i)
        if (!path[i] || !same(path[i], g_gameDir[i])) return path;
    if (path[n] != '\\' && path[n] != '/') return path;
    return path + n + 1;
}
