// The scene, view, cursor and general commands as scripts call them, in a game without a
// display: the views they choose, the waits they arm, what a failed load leaves, and the
// names no load may take.
#include "core/globals.h"
#include "core/util/scene_name.h"
#include "script_test_support.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace scripttest;

namespace {

class SceneCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        game_ = new Game;
        // Names without a leading number: cube scenes without a face film.
        game_->AddScene("Hall", Description({"Door"}, {"Global.A=1"}), {{"Door.txt", "{\nGlobal.B=1\n}\n"}});
        game_->AddScene("Room", Description({}, {"Global.C=1"}));
        game_->AddScene("Puzzle_Dial", Description({}, {"Global.C=2"}));
    }
    static void TearDownTestSuite()
    {
        delete game_;
        game_ = nullptr;
    }
    void SetUp() override
    {
        chdir_ = std::make_unique<ScopedChdir>(game_->path());
        main_ = std::make_unique<QDX9_Cube_func>();
        ASSERT_EQ(main_->ScriptManager.isLoadError, 0);
        log_ = std::make_unique<Log>();
        Glb::X_x = 960;
        Glb::Y_y = 720;
    }
    void TearDown() override
    {
        main_.reset();
        log_.reset();
        chdir_.reset();
        Glb::ViewRestriction.Clear();
    }
    // Runs the lines as a script of the scene Hall's door, clicked with that offset.
    void Run(const Lines& lines, QClickViewOffsetStruct click = {})
    {
        ASSERT_EQ(main_->LoadScene(".\\Hall", 480, 360, nullptr), 0);
        main_->ClickViewOffset = click;
        QCellClass* door = main_->ScriptManager.Scene.Cells.GetCellByName("Door");
        ASSERT_NE(door, nullptr);
        door->Script.StrList.Lines = lines;
        door->Script.nLinesCount = int(lines.size());
        Start(*main_, &door->Script);
    }
    std::string G(const char* name) { return Global(*main_, name); }

    static inline Game* game_ = nullptr;
    std::unique_ptr<ScopedChdir> chdir_;
    std::unique_ptr<QDX9_Cube_func> main_;
    std::unique_ptr<Log> log_;
};

}  // namespace

// The view of a scene command: a letter, or yaw and pitch in script units (doubled into the
// view), with the click's offset from its cell's centre added once in a cube scene.
TEST_F(SceneCommandsTest, TheSceneCommandsChooseTheViewByLetterOrNumbers)
{
    struct Case {
        const char* line;
        double x, y;
    };
    const Case cases[] = {
        {"LoadScene(.\\Room,F)", 960, 720},    {"LoadScene(.\\Room,R)", 1440, 720},
        {"LoadScene(.\\Room,B)", 0, 720},      {"LoadScene(.\\Room,L)", 480, 720},
        {"LoadScene(.\\Room,U)", 960, 1440},   {"LoadScene(.\\Room,x)", 960, 720},
        {"LoadScene(.\\Room,f)", 960, 720},    {"LoadScene(.\\Room)", 960, 720},
        {"LoadScene(.\\Room,D)", 960, 720},    {"LoadScene(.\\Room,480,200)", 960, 400},
        {"LoadSceneTransfuse(.\\Room,R)", 1440, 720},
    };
    for (const Case& c : cases) {
        Run({c.line, "Global.B=5"});
        EXPECT_EQ(main_->ScriptManager.CurrScene, "Room") << c.line;
        EXPECT_DOUBLE_EQ(Glb::X_x, c.x) << c.line;
        EXPECT_DOUBLE_EQ(Glb::Y_y, c.y) << c.line;
        // The new scene's load script ran at once, and the old block no further.
        EXPECT_EQ(G("C"), "1") << c.line;
        EXPECT_EQ(G("B"), "0") << c.line;
        main_->ScriptManager.SetVariable("Global.C", "0", nullptr);
    }
}

TEST_F(SceneCommandsTest, AClickOffsetIsAddedOnceAndOnlyFromACubeScene)
{
    Run({"LoadScene(.\\Room,480,200)"}, {12, 0, 1});
    EXPECT_DOUBLE_EQ(Glb::X_x, 984);
    EXPECT_DOUBLE_EQ(Glb::Y_y, 400);
    EXPECT_EQ(main_->ClickViewOffset.isSet, 0);

    // LoadScene itself: (12.5, -4) on (480, 360) gives (985, 712), then cleared.
    QClickViewOffsetStruct offset{12.5, -4, 1};
    ASSERT_EQ(main_->LoadScene(".\\Room", 480, 360, &offset), 0);
    EXPECT_DOUBLE_EQ(Glb::X_x, 985);
    EXPECT_DOUBLE_EQ(Glb::Y_y, 712);
    EXPECT_EQ(offset.isSet, 0);

    // From a puzzle screen the offset is not passed.
    ASSERT_EQ(main_->LoadPuzzle(".\\Puzzle_Dial"), 0);
    main_->ClickViewOffset = {12, 0, 1};
    QScriptBlockClass block;
    block.StrList.Lines = {"LoadScene(.\\Room,480,200)"};
    block.nLinesCount = 1;
    Start(*main_, &block);
    EXPECT_DOUBLE_EQ(Glb::X_x, 960);
    // Every load leaves no offset behind.
    EXPECT_EQ(main_->ClickViewOffset.isSet, 0);
}

// A cross-fade command arms the count-down over the new scene's load script; the slow one
// takes longer. A failed one arms nothing and, its scene being gone, stops the script.
TEST_F(SceneCommandsTest, CrossFadesAreArmedOnlyWhenTheLoadSucceeds)
{
    struct Case {
        const char* line;
        int steps;
        float rate;
        const char* error;  // the log line of the failure
    };
    const Case cases[] = {
        {"LoadSceneTransfuse(.\\Room,F)", 8, 20.0f, "Q3D_Quest::Run_Script(): Error \"LoadSceneTransfuse(.\\Nowhere)\""},
        {"LoadSceneTransfuse_Slowly(.\\Room,F)", 18, 15.0f,
         "Q3D_Quest::Run_Script(): Error \"LoadSceneTransfuse_Slowly(.\\Nowhere)\""},
        {"LoadPuzzleTransfuse(.\\Puzzle_Dial)", 8, 20.0f, "Q3D_Quest::Run_Script(): Error \"LoadPuzzleTransfuse(.\\Nowhere)\""},
        {"LoadPuzzleTransfuse_Slowly(.\\Puzzle_Dial)", 18, 15.0f,
         "Q3D_Quest::Run_Script(): Error \"F_LoadPuzzleTransfuse_Slowly(.\\Nowhere)\""},
    };
    for (const Case& c : cases) {
        main_->isTransfuse = 0;
        main_->Cursor.isCursorHidden = 0;
        main_->StepTimer = QStepTimerStruct{};
        Run({c.line});
        EXPECT_EQ(main_->isTransfuse, 1) << c.line;
        EXPECT_EQ(main_->Cursor.isCursorHidden, 1) << c.line;
        EXPECT_EQ(main_->StepTimer.Counter, QStepTimerStruct::ARMED) << c.line;
        EXPECT_EQ(main_->StepTimer.StartCounter, c.steps) << c.line;
        EXPECT_FLOAT_EQ(main_->StepTimer.Rate, c.rate) << c.line;
        EXPECT_EQ(main_->StepTimer.LastCounter, -1) << c.line;

        std::string failing = c.line;
        failing.replace(failing.find(".\\"), failing.find_first_of(",)") - failing.find(".\\"), ".\\Nowhere");
        main_->isTransfuse = 0;
        main_->StepTimer = QStepTimerStruct{};
        log_->Take();
        Run({failing, "Global.B=7"});
        EXPECT_EQ(main_->isTransfuse, 0) << failing;
        EXPECT_EQ(main_->StepTimer.Counter, 0) << failing;
        EXPECT_EQ(main_->RunScript, nullptr) << failing;
        EXPECT_EQ(G("B"), "0") << failing;
        EXPECT_TRUE(ContainsInOrder(log_->Take(), {c.error})) << failing;
    }
}

// A name that is refused fails before anything is cleared: the script goes on.
TEST_F(SceneCommandsTest, ARefusedNameFailsBeforeTheSceneIsCleared)
{
    Run({"LoadScene(.\\..\\Room,F)", "Global.B=7"});
    EXPECT_EQ(main_->ScriptManager.CurrScene, "Hall");
    EXPECT_EQ(G("B"), "7");
    EXPECT_TRUE(ContainsInOrder(log_->Take(), {"LoadScene(.\\..\\Room): Error! not a scene name",
                                               "Q3D_Quest::Run_Script(): Error \"LoadScene(.\\..\\Room)\""}));
}

TEST(SceneName, OnlyADirectoryRightBelowScenesIsAScene)
{
    Log log;
    struct Case {
        const char* path;
        int valid;
    };
    const Case cases[] = {
        {".\\001", 1},    {".\\Puzzle_Menu", 1}, {".\\a", 1},   {"", 0},          {".\\", 0},
        {"001", 0},       {"./001", 0},          {".\\..", 0},  {".\\..\\x", 0},  {".\\a\\b", 0},
        {".\\a/b", 0},    {".\\c:x", 0},         {".\\a..b", 0}, {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(QScene_IsValidPath("LoadScene", c.path), c.valid) << (c.path ? c.path : "null");
    Lines lines = log.Take();
    EXPECT_EQ(lines.size(), 11u);
    EXPECT_TRUE(ContainsInOrder(lines, {"LoadScene(): Error! not a scene name", "LoadScene(.\\): Error! not a scene name"}));
}

// Loading the save screen with nothing stored by Escape changes nothing.
TEST_F(SceneCommandsTest, TheSaveScreenWithNothingStoredIsNotLoaded)
{
    ASSERT_EQ(main_->LoadScene(".\\Hall", 480, 360, nullptr), 0);
    EXPECT_EQ(main_->LoadPuzzle(".\\Puzzle_Save"), -1);
    EXPECT_EQ(main_->ScriptManager.CurrScene, "Hall");
    EXPECT_EQ(main_->isPuzzleScreen, 0);
}

// The cursor travel: the shorter way around, more steps for short travels, at most what the
// path holds.
TEST_F(SceneCommandsTest, MouseGoToTakesTheShorterWayInBoundedSteps)
{
    struct Case {
        double fromX, fromY;
        const char* line;
        double startX;  // the view's x after the wrap
        int count;      // GoToCount, 0: no travel
        double endX, endY;
    };
    const Case cases[] = {
        {1800, 720, "Mouse_Go_To(100,360)", 1800, 136, 2120, 720},
        {100, 720, "Mouse_Go_To(900,360)", 2020, 94, 1800, 720},
        {960, 720, "Mouse_Go_To(480,360)", 960, 0, 960, 720},
        {0, 0, "Mouse_Go_To(300,0)", 0, 130, 600, 0},
        {0, 0, "Mouse_Go_To(0,3000)", 0, 570, 0, 6000},
    };
    for (const Case& c : cases) {
        QScriptBlockClass block;
        block.StrList.Lines = {c.line, "Global.B=3"};
        block.nLinesCount = 2;
        main_->MouseState.isGoTo = 0;
        main_->MouseState.GoToCount = 0;
        main_->StepTimer = QStepTimerStruct{};
        Glb::X_x = c.fromX;
        Glb::Y_y = c.fromY;
        main_->ScriptManager.SetVariable("Global.B", "0", nullptr);
        Start(*main_, &block);
        EXPECT_DOUBLE_EQ(Glb::X_x, c.startX) << c.line;
        if (c.count == 0 && std::string(c.line) == "Mouse_Go_To(480,360)") {
            // Already there: nothing armed, the script goes on.
            EXPECT_EQ(main_->MouseState.isGoTo, 0);
            EXPECT_EQ(G("B"), "3");
            continue;
        }
        EXPECT_EQ(main_->MouseState.isGoTo, 1) << c.line;
        EXPECT_EQ(G("B"), "0") << c.line;  // waits for the travel
        const int n = main_->MouseState.GoToCount;
        if (c.count) EXPECT_EQ(n, c.count) << c.line;
        EXPECT_LE(n, 570) << c.line;
        EXPECT_EQ(main_->StepTimer.StartCounter, n) << c.line;
        EXPECT_FLOAT_EQ(main_->StepTimer.Rate, 75.0f) << c.line;
        EXPECT_EQ(main_->Cursor.isCursorHidden, 1) << c.line;
        EXPECT_FLOAT_EQ(main_->MouseState.GoToPath[n - 1][0], float(c.endX)) << c.line;
        EXPECT_FLOAT_EQ(main_->MouseState.GoToPath[n - 1][1], float(c.endY)) << c.line;
        EXPECT_FLOAT_EQ(main_->MouseState.GoToPath[0][0], float(c.startX)) << c.line;
        main_->RunScript = nullptr;
    }
}

TEST_F(SceneCommandsTest, TheGeneralCommandsDoWhatTheirLinesSay)
{
    Glb::isSubTitresOn = 1;
    Run({"SetViewRestriction(100,700,300,420)", "Dump(a,b)", "Puzzle_Text_AText_Down", "SetCursorEmpty",
         "SetMouse(100,50)", "MouseOff"});
    EXPECT_DOUBLE_EQ(Glb::ViewRestriction.xmin, 200);
    EXPECT_DOUBLE_EQ(Glb::ViewRestriction.xmax, 1400);
    EXPECT_DOUBLE_EQ(Glb::ViewRestriction.ymin, 600);
    EXPECT_DOUBLE_EQ(Glb::ViewRestriction.ymax, 840);
    EXPECT_EQ(Glb::ViewRestriction.isOn, 1);
    EXPECT_EQ(Glb::isSubTitresOn, 0);
    EXPECT_EQ(main_->Cursor.isCursorHidden, 1);
    EXPECT_EQ(main_->ScriptManager.CursorName, "Empty");
    EXPECT_DOUBLE_EQ(Glb::X_x, 200);
    EXPECT_DOUBLE_EQ(Glb::Y_y, 100);
    EXPECT_EQ(main_->MouseState.isMouseOff, 1);
    Lines log = log_->Take();
    EXPECT_TRUE(ContainsInOrder(log, {"a"}));
    EXPECT_FALSE(ContainsInOrder(log, {"a,b"}));

    Run({"Puzzle_Text_AText_Down", "SetCursorDefault", "MouseOn", "SetViewRestriction(-10,20,0,5)"});
    EXPECT_EQ(Glb::isSubTitresOn, 1);
    EXPECT_EQ(main_->Cursor.isCursorHidden, 0);
    EXPECT_EQ(main_->ScriptManager.CursorName, "Default");
    EXPECT_EQ(main_->MouseState.isMouseOff, 0);
    // A negative limit stays the small number it was written as.
    EXPECT_DOUBLE_EQ(Glb::ViewRestriction.xmin, -20);

    // Nothing after Exit runs.
    Run({"Exit", "Global.B=9"});
    EXPECT_EQ(G("B"), "0");
    EXPECT_EQ(main_->RunScript, nullptr);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// A scene load clears the view limits; the puzzle load puts the cursor in the picture's middle.
TEST_F(SceneCommandsTest, LoadsResetTheViewStateOfTheScreenLeft)
{
    Glb::ViewRestriction.isOn = 1;
    main_->PendingRunScript = &main_->ScriptManager.Scene.OnLoadScene;
    ASSERT_EQ(main_->LoadScene(".\\Room", 240, 360, nullptr), 0);
    EXPECT_EQ(Glb::ViewRestriction.isOn, 0);
    EXPECT_EQ(main_->PendingRunScript, nullptr);
    EXPECT_EQ(main_->isPuzzleScreen, 0);
    EXPECT_EQ(main_->pOnRender, &QDX9_Cube::OnRenderCubeScene);
    EXPECT_EQ(main_->RunScript, &main_->ScriptManager.Scene.OnLoadScene);
    main_->RunScript = nullptr;

    Glb::ResolutionNum = 2;
    ASSERT_EQ(main_->LoadPuzzle(".\\Puzzle_Dial"), 0);
    EXPECT_EQ(main_->isPuzzleScreen, 1);
    EXPECT_EQ(main_->isAlphaPuzzle, 0);
    EXPECT_EQ(main_->MouseState.isMenuScreen, 0);
    EXPECT_EQ(main_->pOnRender, &QDX9_Cube::OnRenderPuzzleScreen);
    EXPECT_DOUBLE_EQ(Glb::X_x, 512);
    EXPECT_DOUBLE_EQ(Glb::Y_y, 320);
    main_->RunScript = nullptr;
}
