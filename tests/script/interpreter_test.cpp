#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "script_test_support.h"
#include "../support/main_object_support.h"

#include <gtest/gtest.h>

using namespace scripttest;

namespace {

// The main object rebuilt in a game whose scene "Room" is loaded, the log taken per test.
class InterpreterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        game_ = new Game;
        game_->AddScene("Room", Description({"Door", "Window", "Exit_105_1"}),
                        {{"Door.txt", "{\nDump(door)\n}\n"},
                         {"Window.txt", "{\nDump(window)\n}\n"},
                         {"Exit_105_1.txt", "{\nGlobal.A=1\nGlobal.B=1\n}\n"}});
        game_->AddScene("Bare", Description({"Door"}), {{"Door.txt", "{\nDump(door)\n}\n"}});
    }
    static void TearDownTestSuite()
    {
        delete game_;
        game_ = nullptr;
    }

    void SetUp() override
    {
        RebuildMainObjectIn(game_->path());
        ASSERT_EQ(Quest_3D.ScriptManager.LoadScene(".\\Room"), 1);
        log_ = std::make_unique<Log>();
    }
    void TearDown() override
    {
        Glb::isDEBUG_SCRIPT = 0;
        Quest_3D.RunScript = nullptr;
        log_.reset();
    }

    std::string G(const char* name) { return Global(Quest_3D, name); }
    QCellClass* Cell(const char* name) { return Quest_3D.ScriptManager.Scene.Cells.FindByName(name); }
    void Run(QScriptBlockClass* block) { Start(Quest_3D, block); }

    static inline Game* game_ = nullptr;
    std::unique_ptr<Log> log_;
};

}  // namespace

TEST_F(InterpreterTest, GotoJumpsForwardToItsLabelWithoutRegardToCase)
{
    auto block = Fixture("goto_forward.txt");
    Run(block.get());
    EXPECT_EQ(G("Count"), "1");
    EXPECT_EQ(G("Text"), "DONE");
    EXPECT_EQ(Quest_3D.RunScript, nullptr);
    EXPECT_EQ(log_->Take(), Lines{});
}

// A label is looked for only after the goto: one that stands before it is not found, the
// log names the block, and the script ends there.
TEST_F(InterpreterTest, GotoNeverJumpsBackAndAMissingLabelEndsTheScript)
{
    auto block = Fixture("goto_backward.txt");
    Run(block.get());
    EXPECT_EQ(G("Count"), "6");
    EXPECT_EQ(Quest_3D.RunScript, nullptr);
    EXPECT_EQ(log_->Take(), Lines{"Script goto_backward.txt - goto(back) error - not find label!"});
}

TEST_F(InterpreterTest, GotoLeavesABodyForALabelOfTheEnclosingBlock)
{
    auto block = Fixture("goto_out_of_child.txt");
    Run(block.get());
    EXPECT_EQ(G("A"), "1");
    EXPECT_EQ(G("B"), "0");
    EXPECT_EQ(G("C"), "1");
}

// The first line after the goto whose first ':' begins ":" and the label wins, whatever the
// line is ("Dump(x:end)" here, before ":ENDGAME" and ":end"); running the block again from
// its top finds the same line.
TEST_F(InterpreterTest, GotoTakesTheFirstLineThatBeginsWithItsLabel)
{
    auto block = Script({"Global.Count=0", "goto(end)", "Global.Count=9", "Dump(x:end)", "Global.Count++", ":ENDGAME",
                         "Global.Count+=10", ":end", "Global.Count+=100"});
    for (const char* expected : {"111", "111"}) {
        Run(block.get());
        EXPECT_EQ(G("Count"), expected);
    }
    EXPECT_EQ(log_->Take(), Lines{});
}

TEST_F(InterpreterTest, AMissingLabelInABodyDoesNotResumeTheEnclosingBlock)
{
    auto block = Fixture("goto_missing_in_child.txt");
    Run(block.get());
    EXPECT_EQ(G("A"), "0");
    EXPECT_EQ(Quest_3D.RunScript, nullptr);
    EXPECT_EQ(log_->Take(), Lines{"Script if - goto(nowhere) error - not find label!"});
}

TEST_F(InterpreterTest, NestedIfAndElseRunTheBodiesTheirConditionsChoose)
{
    auto block = Fixture("nested_if.txt");
    Run(block.get());
    EXPECT_EQ(G("A"), "1");
    EXPECT_EQ(G("B"), "1");
    EXPECT_EQ(G("C"), "1");
    EXPECT_EQ(G("Hit"), "TRUE");  // each body returned to the line after its if or else
    EXPECT_EQ(log_->Take(), Lines{});
}

// Every kind of condition, through an if followed by an else.
TEST_F(InterpreterTest, AConditionChoosesBetweenTheIfAndTheElseBody)
{
    Quest_3D.ScriptManager.CursorName = "default";
    struct Case { const char* condition; bool taken; };
    const Case cases[] = {
        {"Global.Count==5", true},
        {"Global.Count!=5", false},
        {"Global.Count>4", true},
        {"Global.Count<5", false},
        {"Global.Door==FALSE", true},
        {"Global.Text==abc", true},
        {"Cursor==Default", true},
        {"Cursor!=Predmet", true},
        {"Predmet.Key==TRUE", true},
        {"Predmet.Coin>1", true},
        {"Predmet.Lamp==TRUE", false},
        {"(Global.A==0)&&(Global.B==0)", true},
        {"Global.A==1||Global.Count==5", true},
        {"Global.A==1&&Global.B==1||Global.C==0", true},  // no precedence: (a and b) or c
        {"Global.Count==5||Global.Missing==1", false},    // an atom that cannot be evaluated
        {"Count==5", false},
    };
    for (const Case& c : cases) {
        Quest_3D.ScriptManager.SetVariable("Global.Hit", "NONE", nullptr);
        auto block = Script({std::string("if(") + c.condition + ")", "{", "Global.Hit=TRUE", "}", "else", "{",
                             "Global.Hit=FALSE", "}"});
        Run(block.get());
        EXPECT_EQ(G("Hit"), c.taken ? "TRUE" : "FALSE") << c.condition;
    }
}

// A true condition clears the else's flag, so a block run again after its condition turned
// true does not run the else it ran the first time.
TEST_F(InterpreterTest, AnElseRunsOnlyAfterAFalseConditionOfItsIf)
{
    auto block = Script({"if(Global.Door==TRUE)", "{", "Global.A++", "}", "else", "{", "Global.B++", "}", "Global.C++"});
    Run(block.get());
    EXPECT_EQ(G("A") + G("B") + G("C"), "011");
    Quest_3D.ScriptManager.SetVariable("Global.Door", "TRUE", nullptr);
    Run(block.get());
    EXPECT_EQ(G("A") + G("B") + G("C"), "112");
    // An if without an else goes on with its next line when false.
    auto single = Script({"if(Global.Door==FALSE)", "{", "Global.A=7", "}", "Global.B=7"});
    Run(single.get());
    EXPECT_EQ(G("A") + G("B"), "17");
}

TEST_F(InterpreterTest, AnIfOrElseWithoutItsBodyIsLoggedAndPassedOver)
{
    QScriptBlockClass block;
    block.SetName("broken.txt");
    block.StrList.Lines = {"if(Global.Count==5)", "Global.A=1", "else", "Global.B=1"};
    Run(&block);
    EXPECT_EQ(G("A") + G("B"), "11");
    EXPECT_EQ(log_->Take(), (Lines{"Run_Script() : <<if()>> Error - \"RunScript->GetScript(\"if\",0)\" == NULL!!",
                                   "Run_Script() : <<else>> Error - \"RunScript->GetScript(\"else\",2)\" == NULL!!"}));
}

TEST_F(InterpreterTest, ReturnEndsTheScriptFromABodyAndFromTheTop)
{
    auto block = Fixture("return_from_child.txt");
    Run(block.get());
    EXPECT_EQ(G("A") + G("B") + G("C"), "110");
    EXPECT_EQ(Quest_3D.RunScript, nullptr);

    auto top = Script({"Global.A=3", "return", "Global.A=4"});
    Run(top.get());
    EXPECT_EQ(G("A"), "3");
    EXPECT_EQ(Quest_3D.RunScript, nullptr);
}

TEST_F(InterpreterTest, StatementsChangeVariablesCellsAndItems)
{
    auto block = Fixture("statements.txt");
    Run(block.get());
    EXPECT_EQ(G("Count"), "10");
    EXPECT_EQ(G("B"), "1");
    EXPECT_EQ(G("Text"), "HELLO");
    EXPECT_EQ(G("Door"), "TRUE");
    EXPECT_EQ(Cell("Door")->Active, 0);
    EXPECT_EQ(Cell("Door")->KILLED, 0);
    EXPECT_EQ(Cell("Window")->Active, 0);
    EXPECT_EQ(Cell("Window")->KILLED, 1);
    EXPECT_EQ(Predmet(Quest_3D, "Coin")->Value, 1);
    EXPECT_EQ(Predmet(Quest_3D, "Lamp")->Value, -1);
    EXPECT_EQ(Predmet(Quest_3D, "Key")->Value, -1);  // taking it into the hand keeps it owned
    EXPECT_EQ(G("Hit"), "TRUE");
}

// A '}' has the key of an assignment but no '='; a word of another key that shares a
// statement's key ("Z" and "--") has no operator in its line. Neither changes anything.
TEST_F(InterpreterTest, ALineWithTheKeyOfAStatementButNoOperatorChangesNothing)
{
    QScriptBlockClass block;
    block.StrList.Lines = {"}", "Z(Global.Count)", "Global.A=3"};
    Run(&block);
    EXPECT_EQ(G("Count"), "5");
    EXPECT_EQ(G("A"), "3");
}

// Each wait arms the count-down, stops the script after its line and, when the script is run
// again, goes on with the next line.
TEST_F(InterpreterTest, AWaitStopsTheScriptWhichResumesAtTheNextLine)
{
    struct Case {
        const char* line;
        int steps;
        int isFade, isUnFade;
        float fadeStep;
        int cursorHidden;
        float shaderColor;
    };
    const Case cases[] = {
        {"Pause(30)", 30, 0, 0, 0.0f, 0, 1.0f},
        {"Fade(10)", 10, 1, 0, 0.1f, 1, 1.0f},
        {"Fdae(8)", 8, 1, 0, 0.125f, 1, 1.0f},  // any word of Fade's key fades
        {"UnFade(4)", 4, 0, 1, 0.25f, 1, 0.0f},
        // No steps: the fade is done at the first frame, and its step is no division by 0.
        {"Fade(0)", 0, 1, 0, 1.0f, 1, 1.0f},
        {"UnFade(0)", 0, 0, 1, 1.0f, 1, 0.0f},
        {"Fade(soon)", 0, 1, 0, 1.0f, 1, 1.0f},
    };
    for (const Case& c : cases) {
        Quest_3D.StepTimer = QStepTimerStruct{};
        Quest_3D.isFade = Quest_3D.isUnFade = 0;
        Quest_3D.FadeStep = 0.0f;
        Quest_3D.Cursor.isCursorHidden = 0;
        for (float& f : Quest_3D.ShaderColor) f = 1.0f;
        Quest_3D.ScriptManager.SetVariable("Global.A", "0", nullptr);

        auto block = Script({"Global.A=1", c.line, "Global.A=2"});
        Run(block.get());
        EXPECT_EQ(G("A"), "1") << c.line;
        EXPECT_EQ(Quest_3D.RunScript, block.get()) << c.line;
        EXPECT_EQ(block->nCurrLine, 2) << c.line;
        EXPECT_EQ(Quest_3D.StepTimer.Counter, 0x0FFFFFFF) << c.line;
        EXPECT_EQ(Quest_3D.StepTimer.LastCounter, -1) << c.line;
        EXPECT_EQ(Quest_3D.StepTimer.StartCounter, c.steps) << c.line;
        EXPECT_EQ(Quest_3D.StepTimer.Rate, 60.0f) << c.line;
        EXPECT_EQ(Quest_3D.isFade, c.isFade) << c.line;
        EXPECT_EQ(Quest_3D.isUnFade, c.isUnFade) << c.line;
        EXPECT_EQ(Quest_3D.FadeStep, c.fadeStep) << c.line;
        EXPECT_EQ(Quest_3D.Cursor.isCursorHidden, c.cursorHidden) << c.line;
        for (float f : Quest_3D.ShaderColor) EXPECT_EQ(f, c.shaderColor) << c.line;

        Quest_3D.Run_Script();
        EXPECT_EQ(G("A"), "2") << c.line;
        EXPECT_EQ(Quest_3D.RunScript, nullptr) << c.line;
    }
}

TEST_F(InterpreterTest, AWaitInsideABodyResumesThereAndReturnsToTheEnclosingBlock)
{
    auto block = Fixture("wait_in_child.txt");
    Run(block.get());
    EXPECT_EQ(G("A") + G("B"), "10");
    ASSERT_NE(Quest_3D.RunScript, nullptr);
    EXPECT_EQ(Quest_3D.RunScript->Name, "if");
    Quest_3D.Run_Script();
    EXPECT_EQ(G("A") + G("B"), "21");
    EXPECT_EQ(Quest_3D.RunScript, nullptr);
}

TEST_F(InterpreterTest, RunScriptWithoutARunningScriptDoesNothing)
{
    Quest_3D.RunScript = nullptr;
    Glb::Mouse_dX = 4;
    Quest_3D.Run_Script();
    EXPECT_EQ(Glb::Mouse_dX, 4);
    EXPECT_EQ(log_->Take(), Lines{});
}

// A word whose key is not in the table runs return: the script ends without a log line.
TEST_F(InterpreterTest, AnUnknownCommandWordEndsTheScript)
{
    for (const char* word : {"fade(10)", "pause(1)", "{", "Else", "x", "PlayAvi(3)"}) {
        Quest_3D.ScriptManager.SetVariable("Global.A", "0", nullptr);
        QScriptBlockClass block;
        block.StrList.Lines = {"Global.A=1", word, "Global.A=2"};
        Run(&block);
        EXPECT_EQ(G("A"), "1") << word;
        EXPECT_EQ(Quest_3D.RunScript, nullptr) << word;
        EXPECT_EQ(log_->Take(), Lines{}) << word;
    }
}

// With the switch on every line is logged with its word, a skipped line with an empty one.
TEST_F(InterpreterTest, DebugScriptLogsEveryLineWithItsWord)
{
    Glb::isDEBUG_SCRIPT = 1;
    auto block = Script({"Global.A=1", "Dump(x", ":lbl", "if(Global.A==1)", "{", "Global.B=1", "}", "x--"});
    Run(block.get());
    EXPECT_EQ(log_->Take(), (Lines{"Run_Script(): Run_Script_line =  Global.A=1,Curr_Func_Name=@=",
                                   "QStr_Get_Func_name(Dump(x): Error!: not find )!",
                                   "Run_Script(): Run_Script_line =  Dump(x,Curr_Func_Name=",
                                   "Run_Script(): Run_Script_line =  :lbl,Curr_Func_Name=@:",
                                   "Run_Script(): Run_Script_line =  if(Global.A==1),Curr_Func_Name=if",
                                   "Run_Script(): Run_Script_line =  Global.B=1,Curr_Func_Name=@=",
                                   "Run_Script(): Run_Script_line =  x--,Curr_Func_Name=--"}));
    EXPECT_EQ(G("B"), "1");
}

// The end of a top-level script drops the mouse motion made while it ran.
TEST_F(InterpreterTest, TheEndOfTheTopLevelScriptDropsTheMouseDeltas)
{
    Glb::Mouse_dX = 5;
    Glb::Mouse_dY = -6;
    auto block = Script({"Global.A=1"});
    Run(block.get());
    EXPECT_EQ(Glb::Mouse_dX, 0);
    EXPECT_EQ(Glb::Mouse_dY, 0);
}

// The block that leads back out of the puzzle is deleted at its end and the exit cell's script
// goes on from its second line; without that cell nothing more runs.
TEST_F(InterpreterTest, ATemporaryBlockIsDeletedAtItsEnd)
{
    auto* back = new QScriptBlockClass;
    back->SetName("PUZZLE105_Create_Vozvrat_Script");
    back->isTemporary = 1;
    back->StrList.Lines = {"Global.C=1"};
    Run(back);
    EXPECT_EQ(G("A") + G("B") + G("C"), "011");
    EXPECT_EQ(Quest_3D.RunScript, nullptr);

    struct Case { const char* scene; const char* name; };
    for (const Case& c : {Case{"Bare", "Puzzle105_Create_Vozvrat_Script"}, Case{"Room", "Another_Script"}}) {
        ASSERT_EQ(Quest_3D.ScriptManager.LoadScene((std::string(".\\") + c.scene).c_str()), 1);
        Quest_3D.ScriptManager.SetVariable("Global.B", "0", nullptr);
        auto* block = new QScriptBlockClass;
        block->SetName(c.name);
        block->isTemporary = 1;
        block->StrList.Lines = {"Global.C=2"};
        Glb::Mouse_dX = 7;
        Run(block);
        EXPECT_EQ(G("B") + G("C"), "02") << c.scene << " " << c.name;
        EXPECT_EQ(Quest_3D.RunScript, nullptr);
        EXPECT_EQ(Glb::Mouse_dX, 7) << "the mouse is not read";
    }
}

// The after-load callback runs when the top-level script ends, not when a body ends or a wait
// stops the script, and is then uninstalled; another handler in the pointer is left alone.
TEST_F(InterpreterTest, TheAfterLoadCallbackRunsOnceWhenTheScriptsHaveRunOut)
{
    // The restore clears the view limits that the stored record does not hold.
    Quest_3D.pOnAfterLoad = &QDX9_Cube_AnimSound::RestoreStoredAfterLoad;
    Glb::ViewRestriction.isOn = 1;
    auto block = Fixture("wait_in_child.txt");
    Run(block.get());
    EXPECT_TRUE(Quest_3D.pOnAfterLoad == &QDX9_Cube_AnimSound::RestoreStoredAfterLoad);
    EXPECT_EQ(log_->Take(), Lines{});
    EXPECT_EQ(Glb::ViewRestriction.isOn, 1);
    Quest_3D.Run_Script();
    EXPECT_EQ(Quest_3D.pOnAfterLoad, nullptr);
    EXPECT_EQ(Glb::ViewRestriction.isOn, 0) << "the restore ran";

    Quest_3D.pOnAfterLoad = &QDX9_Cube::PlayLogoAnimation;
    auto again = Script({"Global.A=1"});
    Run(again.get());
    EXPECT_TRUE(Quest_3D.pOnAfterLoad == &QDX9_Cube::PlayLogoAnimation);
    Quest_3D.pOnAfterLoad = nullptr;
}

// A scene that is emptied drops the running script when it is one of its blocks; a block of
// no scene stays.
TEST_F(InterpreterTest, EmptyingTheSceneDropsItsRunningScript)
{
    QCellClass* door = Cell("Door");
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->Script.StrList.Lines, Lines{"Dump(door)"});
    auto body = std::make_unique<QScriptBlockClass>();
    body->pReturnScript = &door->Script;
    Quest_3D.RunScript = body.get();
    Quest_3D.ScriptManager.Scene.Clear();
    EXPECT_EQ(Quest_3D.RunScript, nullptr);

    ASSERT_EQ(Quest_3D.ScriptManager.LoadScene(".\\Room"), 1);
    Quest_3D.RunScript = &Quest_3D.ScriptManager.Scene.OnLoadScene;
    Quest_3D.ScriptManager.Scene.Clear();
    EXPECT_EQ(Quest_3D.RunScript, nullptr);

    auto own = Script({"Global.A=1"});
    Quest_3D.RunScript = own.get();
    Quest_3D.ScriptManager.Scene.Clear();
    EXPECT_EQ(Quest_3D.RunScript, own.get());
}
