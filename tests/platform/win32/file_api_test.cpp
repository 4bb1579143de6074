#include "platform/win32/file_api.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

namespace {

class FileApi : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/velm-files-XXXXXX";
        dir = mkdtemp(pattern);
        std::ofstream(dir + "/Data.BIN", std::ios::binary) << "0123456789";
        std::ofstream(dir + "/empty.dds", std::ios::binary);
        std::ofstream(dir + "/b.DDS", std::ios::binary) << "bb";
        mkdir((dir + "/Saved").c_str(), 0700);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string Win(const std::string& rest) const { return dir + "\\" + rest; }

    std::string dir;
};

}  // namespace

TEST_F(FileApi, OpensExistingFilesWithoutRegardToCaseAndReadsThem)
{
    HANDLE f = CreateFileA(Win("data.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(f, &high), 10u);
    EXPECT_EQ(high, 0u);
    char buffer[16] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(f, buffer, 4, &read, nullptr));
    EXPECT_EQ(read, 4u);
    EXPECT_TRUE(ReadFile(f, buffer + 4, 16, &read, nullptr));
    EXPECT_EQ(read, 6u);
    EXPECT_STREQ(buffer, "0123456789");
    EXPECT_TRUE(ReadFile(f, buffer, 16, &read, nullptr));
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(CloseHandle(f));
    EXPECT_FALSE(CloseHandle(f));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    struct Case { std::string path; DWORD error; };
    for (const Case& c : {Case{Win("missing"), ERROR_FILE_NOT_FOUND}, Case{Win("saved"), ERROR_ACCESS_DENIED}}) {
        EXPECT_EQ(CreateFileA(c.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
                  INVALID_HANDLE_VALUE)
            << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    int notAHandle = 0;
    EXPECT_EQ(GetFileSize(&notAHandle, nullptr), INVALID_FILE_SIZE);
    EXPECT_FALSE(ReadFile(&notAHandle, buffer, 1, &read, nullptr));
}

TEST_F(FileApi, MappingsAreReadOnlyViewsThatOutliveTheirHandles)
{
    HANDLE f = CreateFileA(Win("DATA.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    HANDLE m = CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(CloseHandle(f));
    const char* view = static_cast<const char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(CloseHandle(m));
    EXPECT_EQ(std::string(view, 10), "0123456789");
    EXPECT_FALSE(UnmapViewOfFile(view + 1));
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(UnmapViewOfFile(view));

    // A 0-byte file cannot be mapped, as on Windows.
    HANDLE e = CreateFileA(Win("empty.dds").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(e, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileMappingA(e, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_INVALID));
    CloseHandle(e);
}

TEST_F(FileApi, SearchesListMatchingEntriesInNameOrder)
{
    struct Case { std::string pattern; std::vector<std::string> names; };
    const Case cases[] = {
        {Win("*.dds"), {"b.DDS", "empty.dds"}},
        {dir + "/*", {".", "..", "Data.BIN", "Saved", "b.DDS", "empty.dds"}},
        {Win("SAVED"), {"Saved"}},
        {Win("?ata.*"), {"Data.BIN"}},
        {Win("*.bik"), {}},
        {Win("nodir\\*"), {}},
        {Win(""), {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        WIN32_FIND_DATAA data;
        HANDLE s = FindFirstFileA(c.pattern.c_str(), &data);
        if (s != INVALID_HANDLE_VALUE) {
            do got.push_back(data.cFileName);
            while (FindNextFileA(s, &data));
            EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
            EXPECT_TRUE(FindClose(s));
        }
        EXPECT_EQ(got, c.names) << c.pattern;
    }
    WIN32_FIND_DATAA data;
    HANDLE s = FindFirstFileA(Win("saved").c_str(), &data);
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(CloseHandle(s));  // a search is closed with FindClose
    EXPECT_TRUE(FindClose(s));
    s = FindFirstFileA(Win("data.bin").c_str(), &data);
    EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(data.nFileSizeLow, 10u);
    FindClose(s);
}

TEST_F(FileApi, FileTimesConvertToCalendarDates)
{
    // 2011-04-11 12:34:56 UTC as the last write.
    utimbuf times{1302525296, 1302525296};
    ASSERT_EQ(utime((dir + "/Data.BIN").c_str(), &times), 0);
    WIN32_FILE_ATTRIBUTE_DATA info{};
    ASSERT_TRUE(GetFileAttributesExA(Win("DATA.BIN").c_str(), GetFileExInfoStandard, &info));
    EXPECT_EQ(info.nFileSizeLow, 10u);
    EXPECT_FALSE(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&info.ftLastWriteTime, &st));
    EXPECT_EQ(std::vector<int>({st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wDayOfWeek}),
              std::vector<int>({2011, 4, 11, 12, 34, 56, 1}));
    EXPECT_FALSE(GetFileAttributesExA(Win("missing").c_str(), GetFileExInfoStandard, &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    const char* oldTz = std::getenv("TZ");
    std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "XYZ-2", 1);  // two hours east of UTC, no summer time
    tzset();
    FILETIME local{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&info.ftLastWriteTime, &local));
    ASSERT_TRUE(FileTimeToSystemTime(&local, &st));
    EXPECT_EQ(st.wHour, 14);
    if (oldTz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();

    struct Case { FILETIME t; std::vector<int> ymdhmswms; };
    const Case cases[] = {
        {{0, 0}, {1601, 1, 1, 0, 0, 0, 1, 0}},
        // 2000-02-29 23:59:59.999, a Tuesday
        {win32::FileTimeFromUnix(951868799, 999000000), {2000, 2, 29, 23, 59, 59, 2, 999}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(FileTimeToSystemTime(&c.t, &st));
        EXPECT_EQ(std::vector<int>({st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wDayOfWeek,
                                    st.wMilliseconds}),
                  c.ymdhmswms);
    }
    FILETIME tooLate{0, 0x80000000u};
    EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &st));
}
