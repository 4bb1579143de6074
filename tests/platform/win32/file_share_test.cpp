// Share modes hold between the opens of one process, as Windows holds them between all.
#include "platform/win32/file_api.h"

#include "../../support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

HANDLE Open(const std::string& path, DWORD share)
{
    return CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(FileShare, AnOpenWithoutSharingExcludesEveryOtherOpenUntilItsHandlesClose) {
    TempDir dir;
    WriteWholeFile(dir / "frames.dsd", "0123456789");
    const std::string path = dir / "frames.dsd";
    struct Case {
        const char* label;
        DWORD first, second;
        bool secondOpens;
    };
    const Case cases[] = {
        {"both share reading", FILE_SHARE_READ, FILE_SHARE_READ, true},
        {"the first shares nothing", 0, FILE_SHARE_READ, false},
        {"the second shares nothing", FILE_SHARE_READ, 0, false},
        {"neither shares", 0, 0, false},
    };
    for (const Case& c : cases) {
        HANDLE first = Open(path, c.first);
        ASSERT_NE(first, INVALID_HANDLE_VALUE) << c.label;
        HANDLE second = Open(path, c.second);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens) << c.label;
        if (second == INVALID_HANDLE_VALUE)
            EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION)) << c.label;
        else
            CloseHandle(second);
        CloseHandle(first);
        HANDLE after = Open(path, 0);
        EXPECT_NE(after, INVALID_HANDLE_VALUE) << c.label << ": free once closed";
        CloseHandle(after);
    }
    // Another name of the same file is the same file.
    std::string upper = dir / "FRAMES.DSD";
    HANDLE first = Open(path, 0);
    EXPECT_EQ(Open(upper, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
    CloseHandle(first);
}

TEST(FileShare, AMappingKeepsItsFilesShareModeUntilItCloses) {
    TempDir dir;
    WriteWholeFile(dir / "frames.dsd", "0123456789");
    const std::string path = dir / "frames.dsd";
    HANDLE file = Open(path, 0);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    CloseHandle(file);
    EXPECT_EQ(Open(path, FILE_SHARE_READ), INVALID_HANDLE_VALUE) << "the mapping still holds the file";
    CloseHandle(mapping);
    HANDLE again = Open(path, FILE_SHARE_READ);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

}  // namespace
