#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "script_test_support.h"
#include "../support/main_object_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace scripttest;

namespace {

const char* const kSwitches =
    "%isLoadListEmpty=TRUE;\n%DEBUG_SCRIPT=TRUE;\n%DEBUG_MP3_SOUND=TRUE;\n%OFF_MP3_SOUND=FALSE;\n%A=0;\n";

std::string Cwd()
{
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? cwd : "";
}

class InitScriptManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        game_ = new Game(kSwitches);
        game_->AddScene("Room", Description({"Door"}), {{"Door.txt", "{\nDump(door)\n}\n"}});
        game_->AddScene("Puzzle_Menu", Description({}, {"Global.A=1"}));
    }
    static void TearDownTestSuite()
    {
        delete game_;
        game_ = nullptr;
    }
    void SetUp() override
    {
        RebuildMainObjectIn(game_->path());
        log_ = std::make_unique<Log>();
    }
    void TearDown() override
    {
        host::test::ClearFaults();
        Glb::isDEBUG_SCRIPT = Glb::isDEBUG_MP3_SOUND = Glb::isOFF_MP3_SOUND = 0;
        Quest_3D.RunScript = nullptr;
        log_.reset();
    }

    static inline Game* game_ = nullptr;
    std::unique_ptr<Log> log_;
};

}  // namespace

// At start-up the menu is loaded and its load script run before the script switch is read,
// so that first script is not traced.
TEST_F(InitScriptManagerTest, AtStartUpTheMenuScriptRunsUntracedAndTheSwitchesAreReadAfter)
{
    EXPECT_EQ(Quest_3D.InitScriptManager(), 1);
    EXPECT_EQ(Global(Quest_3D, "A"), "1");
    EXPECT_EQ(Quest_3D.RunScript, nullptr);
    Lines log = log_->Take();
    std::string missing;
    EXPECT_TRUE(ContainsInOrder(log,
                                {"", "InitScriptManager(): <", "  ScriptManager.CurrScene=|ESCInfo.StrESC_Stored_Scena=",
                                 "InitScriptManager(): ScriptManager.CurrScene[0] == 0 | pred Run_Script();",
                                 "InitScriptManager(): >", ""},
                                &missing))
        << missing;
    for (const std::string& line : log) EXPECT_EQ(line.rfind("Run_Script(): ", 0), std::string::npos) << line;
    EXPECT_EQ(Glb::isDEBUG_SCRIPT, 1);
    EXPECT_EQ(Glb::isDEBUG_MP3_SOUND, 1);
    EXPECT_EQ(Glb::isOFF_MP3_SOUND, 0);
    // The load leaves the current directory in the screen's own.
    EXPECT_EQ(Cwd(), Quest_3D.ScriptManager.BaseDir + "/Scenes/Puzzle_Menu");
}

TEST_F(InitScriptManagerTest, AMenuThatCannotBeLoadedEndsTheStart)
{
    const std::string menu = *game_ / "Scenes/Puzzle_Menu";
    std::filesystem::rename(menu, menu + ".off");
    EXPECT_EQ(Quest_3D.InitScriptManager(), 0);
    std::filesystem::rename(menu + ".off", menu);
    Lines log = log_->Take();
    EXPECT_TRUE(ContainsInOrder(log, {"InitScriptManager(): <"}));
    EXPECT_FALSE(ContainsInOrder(log, {"InitScriptManager(): >"}));
    EXPECT_EQ(Glb::isDEBUG_SCRIPT, 0);
}

// After the display was rebuilt while the game ran, the stored scene is resumed instead.
TEST_F(InitScriptManagerTest, WithACurrentSceneTheStoredSceneIsResumed)
{
    ASSERT_EQ(Quest_3D.ScriptManager.LoadScene(".\\Room"), 1);
    Quest_3D.ESCInfo.StrESC_Stored_Scena = ".\\Room";
    EXPECT_EQ(Quest_3D.InitScriptManager(), 1);
    std::string missing;
    EXPECT_TRUE(ContainsInOrder(log_->Take(),
                                {"InitScriptManager(): <", "  ScriptManager.CurrScene=Room|ESCInfo.StrESC_Stored_Scena=.\\Room",
                                 "InitScriptManager(): pred Load(TRUE);", "InitScriptManager(): >"},
                                &missing))
        << missing;
    // The scene's load leaves the directory in the scene's own.
    EXPECT_EQ(Cwd(), Quest_3D.ScriptManager.BaseDir + "/Scenes/Room");
}

// Without the game's items the start stops; the sound switches are read all the same, by
// this level and by the one below it.
TEST(InitScriptManager, ALoadErrorOfTheScriptManagerEndsTheStart)
{
    TempDir empty;
    WriteWholeFile(empty / "GlobalSettings.def", "%isLoadListEmpty=TRUE;\n%OFF_MP3_SOUND=TRUE;\n");
    RebuildMainObjectIn(empty.path());
    ASSERT_EQ(Quest_3D.ScriptManager.isLoadError, 1);
    Log log;
    EXPECT_EQ(Quest_3D.InitScriptManager(), 0);
    EXPECT_EQ(log.Take(), Lines{"InitScriptManager(): Error in ScriptManager!"});
    EXPECT_EQ(Glb::isOFF_MP3_SOUND, 1);
    EXPECT_EQ(Glb::isDEBUG_MP3_SOUND, 0);

    Glb::isOFF_MP3_SOUND = 0;
    EXPECT_EQ(Quest_3D.QDX9_Cube_AnimSound::InitScriptManager(), 0);
    EXPECT_EQ(Glb::isOFF_MP3_SOUND, 1);
    Glb::isOFF_MP3_SOUND = 0;
}

TEST_F(InitScriptManagerTest, TheSecondLevelStageReportsTheScriptManagersLoad)
{
    EXPECT_EQ(Quest_3D.QDX9_Cube_AnimSound::InitScriptManager(), 1);
    EXPECT_EQ(Glb::isDEBUG_MP3_SOUND, 1);
    EXPECT_EQ(Glb::isDEBUG_SCRIPT, 0);
}
