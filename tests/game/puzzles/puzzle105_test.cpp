// Puzzle 105 as its cells' scripts play it: the lines each press appends and the state it
// leaves, the way back home on leaving, and the joystick dragged to its three ends.
#include "puzzle_test_support.h"

#include "core/globals.h"
#include "media/video/avi_class.h"
#include "platform/win32/time.h"

#include <gtest/gtest.h>

using namespace puzzletest;

namespace {

class Puzzle105Test : public PuzzleTest {
protected:
    void SetUp() override
    {
        PuzzleTest::SetUp();
        LoadPuzzle("Puzzle_105");
        char none[1] = "";
        main_->F_Puzzle105_First_Init(none, none, none, none);
    }
    // One press of a cell: its command run as its line would, with the lines it appended.
    Lines Press(const char* cell)
    {
        QScriptBlockClass* script = Running(cell);
        if (!script) return {};
        const std::string line = script->StrList.Lines.at(0);
        const int r = std::atoi(line.c_str() + line.find('(') + 1);
        if (line.rfind("Cell_OnPress_Puzzle105_R", 0) == 0) main_->OnPress_Puzzle105_R(r);
        else if (line.rfind("Cell_OnPress_Puzzle105_Z", 0) == 0) main_->OnPress_Puzzle105_Z(r);
        else if (line.rfind("Cell_OnPress_Puzzle105_GRichag", 0) == 0) main_->OnPress_Puzzle105_GRichag();
        else main_->OnPress_Puzzle105_Joystick();
        return Appended(script);
    }
    void PressAll(std::initializer_list<const char*> cells)
    {
        for (const char* cell : cells) Press(cell);
    }
    // The rings at (0, 1, 2, 3), the lever down and the rings pressed in that order.
    void ReadyForSwitch(std::initializer_list<const char*> order)
    {
        char none[1] = "";
        main_->F_Puzzle105_First_Init(none, none, none, none);
        PressAll({"R1", "R2", "R3", "R4", "Lever"});
        ASSERT_EQ(main_->Pzl105_Mode, 2);
        PressAll(order);
        ASSERT_EQ(main_->Pzl105_Mode, 3);
    }
    std::vector<int> Rings() const { return {main_->Pzl105_Rings, main_->Pzl105_Rings + 4}; }
    DWORD Slept(const char* cell, Lines* lines)
    {
        const DWORD before = GetTickCount();
        *lines = Press(cell);
        return GetTickCount() - before;
    }
};

const Lines kReleaseFrom0123 = {"PlayAVI(37);", "ShowSprite(0);",  "PlayAVI(42);", "ShowSprite(9);",
                                "PlayAVI(47);", "ShowSprite(18);", "PlayAVI(52);", "ShowSprite(27);"};

Lines Concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

TEST_F(Puzzle105Test, FirstInitPutsThePuzzleHome)
{
    EXPECT_EQ(main_->Pzl105_Mode, 0);
    EXPECT_EQ(main_->Pzl105_SelectedZ, 0);
    EXPECT_EQ(Rings(), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(std::vector<int>(main_->Pzl105_Indicators, main_->Pzl105_Indicators + 4), (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(main_->Pzl105_Combination, 2);
}

// A ring turns one step from its position, its indicator with it; pressed twice, only the
// second press's lines stay.
TEST_F(Puzzle105Test, ARingButtonTurnsItsRingAndIndicator)
{
    EXPECT_EQ(Press("R2"), (Lines{"PlayAVI(4);", "ShowSprite(9);", "ShowSprite(42);"}));
    EXPECT_EQ(Press("R2"), (Lines{"PlayAVI(5);", "ShowSprite(10);", "ShowSprite(39);"}));
    EXPECT_EQ(Press("R1"), (Lines{"PlayAVI(3);", "ShowSprite(0);", "ShowSprite(38);"}));
    EXPECT_EQ(Press("R4"), (Lines{"PlayAVI(14);", "ShowSprite(27);", "ShowSprite(50);"}));
    EXPECT_EQ(Rings(), (std::vector<int>{0, 2, 1, 3}));
}

// In the three positions of the table the lever goes down, in the variant's pictures; then
// each ring press pushes a ring in once, and the fourth gives mode 3.
TEST_F(Puzzle105Test, TheLeverGoesDownInACombinationAndTheRingsPressIn)
{
    struct Case {
        std::initializer_list<const char*> turns;
        int combination;
    };
    const Case cases[] = {
        {{"R1", "R2", "R3", "R4"}, 3},
        {{"R1", "R1", "R2", "R2", "R3", "R3", "R4", "R4"}, 0},
        {{"R1", "R1", "R1", "R2", "R2", "R2", "R3", "R3", "R3", "R4", "R4", "R4"}, 1},
    };
    for (const Case& c : cases) {
        char none[1] = "";
        main_->F_Puzzle105_First_Init(none, none, none, none);
        PressAll(c.turns);
        EXPECT_EQ(Press("Lever"), (Lines{"PlayAVI(35);", "ShowSprite(51);"})) << c.combination;
        EXPECT_EQ(main_->Pzl105_Mode, 2);
        EXPECT_EQ(main_->Pzl105_Combination, c.combination);
    }
    // Rings at (2, 3, 0, 1): ring 3 is pressed in at 0, then only shown again.
    EXPECT_EQ(Press("R3"), (Lines{"PlayAVI(24);", "ShowSprite(20);"}));
    EXPECT_EQ(Press("R3"), (Lines{"ShowSprite(20);"}));
    PressAll({"R4", "R2"});
    EXPECT_EQ(main_->Pzl105_Mode, 2);
    EXPECT_EQ(Press("R1"), (Lines{"PlayAVI(18);", "ShowSprite(6);"}));
    EXPECT_EQ(main_->Pzl105_Mode, 3);
    EXPECT_EQ(std::vector<int>(main_->Pzl105_PressOrder, main_->Pzl105_PressOrder + 4), (std::vector<int>{3, 4, 2, 1}));

    SetGlobal("Scene", "305");
    char none[1] = "";
    main_->F_Puzzle105_First_Init(none, none, none, none);
    PressAll({"R1", "R2", "R3", "R4"});
    EXPECT_EQ(Press("Lever"), (Lines{"PlayAVI(55);", "ShowSprite(61);"}));
    // The lever in mode 2 brings the pressed rings out and goes up again.
    Press("R2");
    EXPECT_EQ(Press("Lever"), (Lines{"PlayAVI(42);", "ShowSprite(9);", "PlayAVI(56);", "ShowSprite(60);"}));
    EXPECT_EQ(main_->Pzl105_Mode, 0);
}

TEST_F(Puzzle105Test, TheRightOrderFindsTheSwitchAndAWrongOneOnlyResets)
{
    SetGlobal("Scene", "205");
    ReadyForSwitch({"R3", "R4", "R2", "R1"});
    EXPECT_EQ(Press("S1"), Concat({{"PlayAVI(33)", "ShowSprite(59)", "ShowSprite(52);", "StartSound(Lamp.wav);"},
                                   kReleaseFrom0123,
                                   {"ShowSprite(55);", "PlayAVI(36);", "ShowSprite(58);"}}));
    EXPECT_EQ(main_->Pzl105_Mode, 0);
    EXPECT_EQ(main_->Pzl105_SelectedZ, 1);
    EXPECT_EQ(G("Pzzl105_Z1"), "TRUE");
    EXPECT_EQ(G("Puzzle105_Z"), "1");
    EXPECT_EQ(Rings(), (std::vector<int>{0, 1, 2, 3}));

    // Found before: a press in mode 0 flashes the lamp.
    EXPECT_EQ(Press("S1"), (Lines{"PlayAVI(33)", "ShowSprite(59)", "ShowSprite(52);", "StartSound(Lamp.wav);",
                                  "Pause(90);", "ShowSprite(55);"}));
    EXPECT_EQ(main_->Pzl105_SelectedZ, 0);
    EXPECT_EQ(G("Puzzle105_Z"), "1");
    // Not found: only the switch's own animation.
    EXPECT_EQ(Press("S2"), (Lines{"PlayAVI(53)", "ShowSprite(59)"}));

    // The wrong order, and the right order on the wrong switch.
    for (const char* sw : {"S1", "S3"}) {
        SetGlobal("Pzzl105_Z1", "FALSE");
        ReadyForSwitch(std::string(sw) == "S1" ? std::initializer_list<const char*>{"R1", "R2", "R3", "R4"}
                                               : std::initializer_list<const char*>{"R3", "R4", "R2", "R1"});
        const Lines lines = Press(sw);
        const std::string press = std::string(sw) == "S1" ? "PlayAVI(33)" : "PlayAVI(32)";
        EXPECT_EQ(lines, Concat({{press, "ShowSprite(59)"}, kReleaseFrom0123, {"PlayAVI(36);", "ShowSprite(58);"}}))
            << sw;
        EXPECT_EQ(main_->Pzl105_Mode, 0);
        EXPECT_EQ(G("Pzzl105_Z1"), "FALSE");
        EXPECT_EQ(G("Pzzl105_Z3"), "FALSE");
    }
}

// The other two combinations find their switches, and with all three found the rings and
// the lever do nothing while the switches still flash.
TEST_F(Puzzle105Test, AllThreeSwitchesFound)
{
    PressAll({"R1", "R1", "R2", "R2", "R3", "R3", "R4", "R4", "Lever", "R2", "R1", "R4", "R3"});
    Press("S2");
    EXPECT_EQ(G("Pzzl105_Z2"), "TRUE");
    EXPECT_EQ(G("Puzzle105_Z"), "2");
    EXPECT_EQ(main_->Pzl105_SelectedZ, 2);
    PressAll({"R1", "R2", "R3", "R4", "Lever", "R4", "R2", "R3", "R1"});
    const Lines z3 = Press("S3");
    ASSERT_GE(z3.size(), 3u);
    EXPECT_EQ(z3[2], "ShowSprite(54);");
    EXPECT_EQ(G("Pzzl105_Z3"), "TRUE");
    SetGlobal("Pzzl105_Z1", "TRUE");

    const std::vector<int> rings = Rings();
    Lines lines;
    for (const char* cell : {"R1", "Lever"}) {
        EXPECT_EQ(Slept(cell, &lines), 0u) << cell;
        EXPECT_TRUE(lines.empty()) << cell;
    }
    EXPECT_EQ(Rings(), rings);
    EXPECT_EQ(Press("S3").size(), 6u);
    EXPECT_EQ(G("Puzzle105_Z"), "3");
}

// The lever in the home position and the ring buttons and lever in mode 3 only wait 350 ms;
// numbers outside 1..4 and 1..3 only cut the script back.
TEST_F(Puzzle105Test, PressesThatOnlyWaitOrCutBack)
{
    Lines lines;
    EXPECT_GE(Slept("Lever", &lines), 350u);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(main_->Pzl105_Mode, 0);
    ReadyForSwitch({"R1", "R2", "R3", "R4"});
    for (const char* cell : {"R2", "Lever"}) {
        EXPECT_GE(Slept(cell, &lines), 350u) << cell;
        EXPECT_TRUE(lines.empty()) << cell;
        EXPECT_EQ(main_->Pzl105_Mode, 3);
    }

    QScriptBlockClass* script = Running("R1");
    for (int r : {0, 5, -1}) {
        script->StrList.Lines.push_back("ShowSprite(1);");
        main_->OnPress_Puzzle105_R(r);
        EXPECT_TRUE(Appended(script).empty()) << r;
    }
    for (int n : {0, 4}) {
        script->StrList.Lines.push_back("ShowSprite(1);");
        main_->OnPress_Puzzle105_Z(n);
        EXPECT_TRUE(Appended(script).empty()) << n;
    }
    EXPECT_EQ(script->StrList.Lines, (Lines{"Cell_OnPress_Puzzle105_R(1)"}));
}

// Without "Scene" the lever's lines are left out; the rest goes on.
TEST_F(Puzzle105Test, AMissingSceneVariableSkipsTheLeverLines)
{
    main_->ScriptManager.Globals.Variables.GetVariableByName("Scene")->SetName("NoScene");
    PressAll({"R1", "R2", "R3", "R4"});
    EXPECT_TRUE(Press("Lever").empty());
    EXPECT_EQ(main_->Pzl105_Mode, 2);
    EXPECT_TRUE(Press("Lever").empty());
    EXPECT_EQ(main_->Pzl105_Mode, 0);
}

TEST_F(Puzzle105Test, CheckExitTurnsEverythingHomeFirst)
{
    char none[1] = "";
    QScriptBlockClass* exit = Running("Exit_105_1");
    EXPECT_EQ(main_->F_Puzzle105_Check_Exit(none, none, none, none), FUNC_NEXT);
    EXPECT_EQ(main_->RunScript, exit);

    Press("R1");  // ring 1 at 0, its indicator at 3
    Running("Exit_105_1");
    ASSERT_EQ(main_->F_Puzzle105_Check_Exit(none, none, none, none), FUNC_RERUN);
    QScriptBlockClass* back = main_->RunScript;
    ASSERT_NE(back, exit);
    EXPECT_EQ(back->Name, "Puzzle105_Create_Vozvrat_Script");
    EXPECT_EQ(back->isTemporary, 1);
    EXPECT_EQ(back->nLinesCount, 0);
    EXPECT_EQ(back->nCurrLine, 0);
    EXPECT_EQ(back->pReturnScript, nullptr);
    EXPECT_EQ(back->StrList.Lines, (Lines{"PlayAVI(0);", "ShowSprite(1);", "ShowSprite(35);", "PlayAVI(1);",
                                          "ShowSprite(2);", "ShowSprite(36);", "PlayAVI(2);", "ShowSprite(3);",
                                          "ShowSprite(37);", "Puzzle105_First_Init();"}));
    delete back;
    main_->RunScript = nullptr;

    // From mode 2 with two rings pressed: out first, then the turns, the lever, the init.
    main_->F_Puzzle105_First_Init(none, none, none, none);
    PressAll({"R1", "R2", "R3", "R4", "Lever", "R4", "R2"});
    Running("Exit_105_1");
    ASSERT_EQ(main_->F_Puzzle105_Check_Exit(none, none, none, none), FUNC_RERUN);
    back = main_->RunScript;
    const Lines want = {"PlayAVI(42);", "ShowSprite(9);",  "PlayAVI(52);", "ShowSprite(27);",  // release
                        "PlayAVI(0);",  "ShowSprite(1);",  "ShowSprite(35);",                  // ring 1: 0 -> 3
                        "PlayAVI(1);",  "ShowSprite(2);",  "ShowSprite(36);",                  //
                        "PlayAVI(2);",  "ShowSprite(3);",  "ShowSprite(37);",                  //
                        "PlayAVI(5);",  "ShowSprite(10);", "ShowSprite(39);",                  // ring 2: 1 -> 0
                        "PlayAVI(6);",  "ShowSprite(11);", "ShowSprite(40);",                  //
                        "PlayAVI(7);",  "ShowSprite(8);",  "ShowSprite(41);",                  //
                        "PlayAVI(10);", "ShowSprite(19);", "ShowSprite(43);",                  // ring 3: 2 -> 1
                        "PlayAVI(11);", "ShowSprite(16);", "ShowSprite(44);",                  //
                        "PlayAVI(8);",  "ShowSprite(17);", "ShowSprite(45);",                  //
                        "PlayAVI(15);", "ShowSprite(24);", "ShowSprite(47);",                  // ring 4: 3 -> 2
                        "PlayAVI(12);", "ShowSprite(25);", "ShowSprite(48);",                  //
                        "PlayAVI(13);", "ShowSprite(26);", "ShowSprite(49);",                  //
                        "PlayAVI(36);", "ShowSprite(58);", "Puzzle105_First_Init();"};
    EXPECT_EQ(back->StrList.Lines, want);
    delete back;
    main_->RunScript = nullptr;
}

// Through the interpreter: the way back runs, is deleted at its end, and the exit cell goes
// on from its second line with the puzzle at home.
TEST_F(Puzzle105Test, TheWayBackRunsAndTheExitGoesOn)
{
    PressAll({"R1", "R2", "R3", "R4", "Lever", "R1"});
    QCellClass* exit = Cell("Exit_105_1");
    ASSERT_NE(exit, nullptr);
    scripttest::Start(*main_, &exit->Script);
    EXPECT_EQ(main_->RunScript, nullptr);
    EXPECT_EQ(G("B"), "7");
    EXPECT_EQ(main_->Pzl105_Mode, 0);
    EXPECT_EQ(Rings(), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(exit->Script.StrList.Lines.size(), 2u);
}

// The whole puzzle through the interpreter, as clicks on the cells run it: the first switch
// found, the joystick dragged to its left end, and the screen left through the way back.
TEST_F(Puzzle105Test, PlayedThroughTheCellScripts)
{
    auto click = [&](const char* name) {
        QCellClass* cell = Cell(name);
        ASSERT_NE(cell, nullptr) << name;
        scripttest::Start(*main_, &cell->Script);
    };
    for (const char* name : {"R1", "R2", "R3", "R4", "Lever", "R3", "R4", "R2", "R1", "S1"}) click(name);
    EXPECT_EQ(G("Pzzl105_Z1"), "TRUE");
    EXPECT_EQ(main_->Pzl105_Mode, 0);
    EXPECT_EQ(main_->RunScript, nullptr);

    // The rings stand at (0, 1, 2, 3): not home, so the joystick waits for mode 3.
    for (const char* name : {"Lever", "R1", "R2", "R3", "R4"}) click(name);
    click("Joystick");
    ASSERT_NE(main_->Pzl105_JoystickAVI, nullptr);
    main_->MouseState.ButtonState = 1;
    double x = 337.6, y = 165.9;
    main_->OnMouseMove_Puzzle105_Joystick(&x, &y, -10, 0);
    main_->OnMouseMove_Puzzle105_Joystick(&x, &y, -40, 0);
    EXPECT_EQ(G("A"), "1");
    EXPECT_EQ(main_->pOnMouseMove, &QDX9_Cube::OnMouseMove_Puzzle);
    ASSERT_GE(main_->drawn.size(), 2u);
    EXPECT_EQ(main_->drawn.back().frame, 0u);

    click("Exit_105_1");
    EXPECT_EQ(G("B"), "7");
    EXPECT_EQ(main_->Pzl105_Mode, 0);
    EXPECT_EQ(Rings(), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(main_->RunScript, nullptr);
}
