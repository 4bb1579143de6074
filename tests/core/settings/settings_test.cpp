/*
 * Tests how Quest_3D reads and writes Settings.ini, which defaults Glb::InitGlobals gives and how
 * display mode numbers are bounded. The settings live in Glb globals, so a test puts values there
 * with Set, calls LoadSettins or StoreSettins, and compares Current, the log or the bytes on disk
 * with what it expects. The SettingsFile fixture restores the working directory, GameDir and the
 * settings, which the whole process shares. One test forks a writer and kills it halfway.
 */
#include "../core_test_files.h"
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "script/cube_func.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern QDX9_Cube_func Quest_3D;

namespace {

// The order of the members matters: Current() and the tests fill this aggregate by position, so a
// new setting must go to the same place in all of them.
struct Values {
    // res and bits are table numbers, not sizes: 2 is written as 1024 and 1 as 32 bit. Values{}
    // doubles as the expected defaults.
    int res = 2, bits = 1, audio = 100, mp3 = 100, env = 100, noise = 100, subs = 1;
    bool operator==(const Values&) const = default;
};

Values Current()
{
    return {Glb::ResolutionNum, Glb::ScreenBitsNum, Glb::Sound_Volume, Glb::Sound_MP3Volume,
            Glb::Env_Volume,    Glb::Noise_MP3Volume, Glb::isSubTitresOn};
}

void Set(const Values& v)
{
    Glb::ResolutionNum = v.res;
    Glb::ScreenBitsNum = v.bits;
    Glb::Sound_Volume = v.audio;
    Glb::Sound_MP3Volume = v.mp3;
    Glb::Env_Volume = v.env;
    Glb::Noise_MP3Volume = v.noise;
    Glb::isSubTitresOn = v.subs;
}

std::ostream& operator<<(std::ostream& o, const Values& v)
{
    return o << "res " << v.res << " bits " << v.bits << " audio " << v.audio << " mp3 " << v.mp3 << " env " << v.env
             << " noise " << v.noise << " subs " << v.subs;
}

// The result is sorted because readdir promises no order and the callers compare with fixed lists.
std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != ".." && name != "capture.log") names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Each test runs in a scratch directory of its own with the log captured and the settings
// at their defaults.
class SettingsFile : public testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        saved_ = getcwd(cwd, sizeof cwd);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        std::memcpy(savedGameDir_, Quest_3D.GameDir, sizeof savedGameDir_);
        // With an empty GameDir the settings file is taken from the current directory, here the
        // scratch one.
        Quest_3D.GameDir[0] = 0;
        Set(Values{});
    }
    void TearDown() override
    {
        std::memcpy(Quest_3D.GameDir, savedGameDir_, sizeof savedGameDir_);
        Set(Values{});
        ASSERT_EQ(chdir(saved_.c_str()), 0);
    }

    // Declared before log, which is built from it. Members are destroyed in reverse order, so the
    // capture ends while its directory still exists.
    coretest::TempDir dir;
    coretest::LogCapture log{dir};

private:
    std::string saved_;
    char savedGameDir_[sizeof Quest_3D.GameDir];
};

const std::string kLog = "  QDX9_Cube_Core::LoadSettins(): ";

}  // namespace

TEST_F(SettingsFile, ReadingTakesEachKeyByItsOwnRule)
{
    // A volume is logged after its range check, so -5 logs 100. A resolution is logged as read
    // even when no mode has it, as with 1152, but 0 is not logged at all.
    struct Case { std::string text; Values expected; std::string logged; };
    const Values d;
    auto with = [&](auto change) { Values v = d; change(v); return v; };
    // The expected noise volumes fit 60 plus four tenths of the environment volume, rounded: 50
    // gives 80, and 2 gives 60.8, taken as 61. The audio value 4294967346 is 2^32 + 50 and would
    // pass as 50 if it wrapped. In the line with two volumes the first comes out as 100, because
    // more than a number follows its key. Of the 600 filler characters the first piece takes 499,
    // so the key follows the other 101.
    const Case cases[] = {
        {"", d, ""},
        {"// only comments\n\n   // more\n", d, ""},
        {"resolution = 800 ; // small\n", with([](Values& v) { v.res = 1; }), kLog + "TheResolution==800\n"},
        {"Resolution=1280x1024;", with([](Values& v) { v.res = 3; }), kLog + "TheResolution==1280\n"},
        {"Resolution=0;", d, ""},
        {"Resolution=1152;", d, kLog + "TheResolution==1152\n"},
        {"RRResolution=800;", d, ""},  // the first 'R' is tried only
        {"ScreenBits=24;", d, kLog + "TheScreenBits==24\n"},
        {"SCREENBITS=16", with([](Values& v) { v.bits = 0; }), kLog + "TheScreenBits==16\n"},
        {"AudioVolum=;", with([](Values& v) { v.audio = 0; }), kLog + "Glb::Sound_Volume==0\n"},
        {"AudioVolum=-5;", d, kLog + "Glb::Sound_Volume==100\n"},
        {"AudioVolum=4294967346;", d, kLog + "Glb::Sound_Volume==100\n"},  // no wrap into range
        {"AudioVolum=5\t0;", d, kLog + "Glb::Sound_Volume==100\n"},        // tabs stay
        {"MPEG3Volum=10;\nMPEG3Volum=20;", with([](Values& v) { v.mp3 = 20; }),
         kLog + "Glb::Sound_MP3Volume==10\n" + kLog + "Glb::Sound_MP3Volume==20\n"},
        {"EnvVolum=0;", with([](Values& v) { v.env = 0; v.noise = 60; }), kLog + "Glb::Env_Volume==0\n"},
        {"EnvVolum=50;", with([](Values& v) { v.env = 50; v.noise = 80; }), kLog + "Glb::Env_Volume==50\n"},
        {"EnvVolum=2;", with([](Values& v) { v.env = 2; v.noise = 61; }), kLog + "Glb::Env_Volume==2\n"},
        {"EnvVolum=99;", with([](Values& v) { v.env = 99; v.noise = 100; }), kLog + "Glb::Env_Volume==99\n"},
        {"EnvVolum=101;", d, kLog + "Glb::Env_Volume==100\n"},
        {"SubTitres=;", with([](Values& v) { v.subs = 0; }), kLog + "Glb::isSubTitresOn==0\n"},
        {"SubTitres=0;\nSubTitres=7;", d, kLog + "Glb::isSubTitresOn==0\n" + kLog + "Glb::isSubTitresOn==1\n"},
        {"SubTitres=on;", d, kLog + "Glb::isSubTitresOn==1\n"},
        // Several keys on one line: each is searched in the whole line.
        {"AudioVolum=50;EnvVolum=50;", with([](Values& v) { v.env = 50; v.noise = 80; }),
         kLog + "Glb::Sound_Volume==100\n" + kLog + "Glb::Env_Volume==50\n"},
        {"Resolution=800;ScreenBits=16;", with([](Values& v) { v.res = 1; }), kLog + "TheResolution==800\n"},
        // A line over 499 characters is taken in pieces.
        {std::string(600, 'x') + "AudioVolum=7;", with([](Values& v) { v.audio = 7; }),
         kLog + "Glb::Sound_Volume==7\n"},
        {"\x01\x02garbage==;;;\n=\n;\n\xff\xfe", d, ""},
    };
    for (const Case& c : cases) {
        // Each text is read with both line endings. One without a final newline stays so, which
        // covers a last line that just ends.
        for (const char* lineEnd : {"\n", "\r\n"}) {
            std::string text;
            for (char ch : c.text) text += ch == '\n' ? std::string(lineEnd) : std::string(1, ch);
            coretest::WriteFile(dir / "Settings.ini", text);
            // Loading changes only what the file sets, so without this a value left by the
            // previous case could pass for a default.
            Set(d);
            log.Reset();
            Quest_3D.LoadSettins();
            EXPECT_EQ(Current(), c.expected) << c.text;
            EXPECT_EQ(log.Text(), c.logged) << c.text;
        }
    }
}

TEST_F(SettingsFile, AMissingFileKeepsTheDefaultsWithOneLine)
{
    Quest_3D.LoadSettins();
    EXPECT_EQ(Current(), Values{});
    EXPECT_EQ(log.Text(), "QDX9_Cube_Core::LoadSettins(): Error Load Game settings from Settings.ini!!\n");
    EXPECT_FALSE(coretest::Exists(dir / "Settings.ini"));  // nothing is created at start-up

    coretest::WriteFile(dir / "SETTINGS.INI", "AudioVolum=3;");
    Quest_3D.LoadSettins();
    EXPECT_EQ(Glb::Sound_Volume, 3);
}

TEST_F(SettingsFile, WritingGivesTheSixLinesWithCarriageReturns)
{
    Quest_3D.StoreSettins();
    EXPECT_EQ(coretest::ReadFile(dir / "Settings.ini"),
              "Resolution=1024;\r\nScreenBits=32;\r\nAudioVolum=100;\r\nMPEG3Volum=100;\r\nEnvVolum=100;\r\nSubTitres=1;\r\n");

    // Table numbers 7 and 5 have no entry, so the resolution and depth lines are left out. The
    // noise volume has no line either.
    Set(Values{7, 5, 1, 2, 3, 99, 0});
    Quest_3D.StoreSettins();
    EXPECT_EQ(coretest::ReadFile(dir / "Settings.ini"), "AudioVolum=1;\r\nMPEG3Volum=2;\r\nEnvVolum=3;\r\nSubTitres=0;\r\n");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"Settings.ini"});
    EXPECT_EQ(log.Text(), "");
}

TEST_F(SettingsFile, WhatIsWrittenReadsBackTheSame)
{
    const Values fallback{1, 0, 33, 44, 55, 99, 0};  // a start that fell back to 800x600 in 16 bit
    Set(fallback);
    Quest_3D.StoreSettins();
    EXPECT_NE(coretest::ReadFile(dir / "Settings.ini").find("Resolution=800;\r\nScreenBits=16;\r\n"), std::string::npos);
    // Without this reset a load that did nothing would still leave the stored values in place.
    Set(Values{});
    Quest_3D.LoadSettins();
    Values expected = fallback;
    // From 55 the result is 60 + 22 = 82, and the 99 set above is lost.
    expected.noise = 82;  // not stored: derived again from the environment volume
    EXPECT_EQ(Current(), expected);
}

TEST_F(SettingsFile, WritingGoesToTheGameDirectoryAndReplacesTheOldFileWhole)
{
    coretest::TempDir game;
    // The old file spells its name differently. It must be replaced under that spelling, not
    // joined by a second Settings.ini.
    coretest::WriteFile(game / "SETTINGS.ini", "old contents that are longer than the new ones ......................"
                                               "...........................................................");
    std::snprintf(Quest_3D.GameDir, sizeof Quest_3D.GameDir, "%s", game.path().c_str());
    Quest_3D.StoreSettins();
    // StoreSettins leaves the process in the game directory, and relative paths resolve there
    // until TearDown changes back.
    char cwd[4096];
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), game.path());
    EXPECT_EQ(Entries(game.path()), std::vector<std::string>{"SETTINGS.ini"});
    EXPECT_EQ(coretest::ReadFile(game / "SETTINGS.ini").substr(0, 18), "Resolution=1024;\r\n");
    EXPECT_FALSE(coretest::Exists(dir / "Settings.ini"));
}

TEST_F(SettingsFile, AFileThatCannotBeCreatedIsLogged)
{
    // A directory that holds the name stops the write even for root, which missing write
    // permission would not.
    mkdir((dir / "Settings.ini").c_str(), 0700);
    Quest_3D.StoreSettins();
    EXPECT_EQ(log.Text(), "QDX9_Cube_Core::StoreSettins(): Error Create Game settings file Settings.ini!!\n");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"Settings.ini"});
}

namespace {
// InitGlobals points the log at the current directory; the log of the run is put back.
class Globals : public testing::Test {
protected:
    void SetUp() override { std::memcpy(savedLog_, Glb::LogFileName, sizeof savedLog_); }
    void TearDown() override { std::memcpy(Glb::LogFileName, savedLog_, sizeof savedLog_); }

private:
    char savedLog_[sizeof Glb::LogFileName];
};
}  // namespace

TEST_F(Globals, InitGlobalsGivesEveryDefault)
{
    // Each value differs from its default, so one that InitGlobals skipped would show in the
    // comparison.
    Set(Values{4, 0, 1, 1, 1, 1, 0});
    Glb::isDEBUG_SCRIPT = Glb::isDEBUG_MP3_SOUND = Glb::isOFF_MP3_SOUND = Glb::isAIL_SUCCES = 1;
    Glb::OSVersion = 6;
    Glb::X_x = Glb::Y_y = Glb::Speed_X = Glb::Speed_Y = 5.0;
    Glb::Mouse_dX = Glb::Mouse_dY = 3;
    Glb::isMyReadDDS = 1;
    Glb::InitGlobals();
    EXPECT_EQ(Current(), Values{});
    EXPECT_EQ(Glb::isDEBUG_SCRIPT + Glb::isDEBUG_MP3_SOUND + Glb::isOFF_MP3_SOUND + Glb::isAIL_SUCCES, 0);
    EXPECT_EQ(Glb::OSVersion, 0);
    EXPECT_EQ(Glb::X_x + Glb::Y_y + Glb::Speed_X + Glb::Speed_Y, 0.0);
    EXPECT_EQ(Glb::Mouse_dX + Glb::Mouse_dY + Glb::isMyReadDDS, 0);
    char cwd[4096];
    EXPECT_EQ(std::string(Glb::LogFileName), std::string(getcwd(cwd, sizeof cwd)) + "\\dump.log");
}

TEST(DisplayModeIndex, NumbersOutsideTheTablesIndexTheDefaultMode)
{
    // Valid numbers are 0 to 4 for resolutions and 0 to 1 for depths. Others come back as 2 and 1,
    // the same defaults as in Values.
    const std::pair<int, int> resolutions[] = {{-1, 2}, {0, 0}, {3, 3}, {4, 4}, {5, 2}, {1 << 30, 2}};
    for (auto [number, index] : resolutions) EXPECT_EQ(Glb::ResolutionIndex(number), index) << number;
    const std::pair<int, int> depths[] = {{-1, 1}, {0, 0}, {1, 1}, {2, 1}};
    for (auto [number, index] : depths) EXPECT_EQ(Glb::ScreenBitsIndex(number), index) << number;
}

// The writer killed just before the new file is put in place leaves the old one byte for
// byte; the next write works and clears what the killed one left.
TEST_F(SettingsFile, AWriterKilledBeforeTheRenameLeavesTheOldFile)
{
    Quest_3D.StoreSettins();
    const std::string before = coretest::ReadFile(dir / "Settings.ini");
    pid_t child = fork();
    ASSERT_NE(child, -1);
    // The child inherits the working directory and so writes to the same file, but its Set changes
    // only its own copy of the globals.
    if (child == 0) {
        host::test::HaltBeforeRename("SETTINGS.INI");
        Set(Values{0, 0, 1, 2, 3, 4, 0});
        Quest_3D.StoreSettins();
        // _exit keeps the child out of the rest of the test and the fixture's teardown. Ending
        // here also fails the WIFSTOPPED check in the parent.
        _exit(3);  // never reached while the halt works
    }
    int status = 0;
    // WUNTRACED makes waitpid report a child that has stopped, not only one that has ended, so the
    // parent waits here for the halt.
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    // SIGKILL ends a stopped process too and gives it no chance to clean up. The second waitpid
    // collects it.
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(coretest::ReadFile(dir / "Settings.ini"), before);
    EXPECT_EQ(Entries(dir.path()).size(), 2u);  // and the killed writer's temporary file

    Set(Values{7, 5, 1, 2, 3, 99, 0});
    Quest_3D.StoreSettins();
    EXPECT_EQ(coretest::ReadFile(dir / "Settings.ini"), "AudioVolum=1;\r\nMPEG3Volum=2;\r\nEnvVolum=3;\r\nSubTitres=0;\r\n");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"Settings.ini"});
}
