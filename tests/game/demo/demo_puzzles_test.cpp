// The demo's two puzzle screens as built into build/demo: each loads by its name and its
// first element answers a click.
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "script/cube_func.h"
#include "../../support/demo_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DemoPuzzlesTest : public DemoGameTest {
protected:
    void SetUp() override
    {
        DemoGameTest::SetUp();
        ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
        Frames(2);
    }
    static void Load(const char* name)
    {
        ASSERT_EQ(Quest_3D.LoadPuzzle(name), 0);
        Quest_3D.Run_Script();
        Settle();
    }
    // A press of the cell: its script run from its first line, to its end.
    static void Press(const char* name)
    {
        QCellClass* cell = Quest_3D.ScriptManager.Scene.Cells.GetCellByName(name);
        ASSERT_NE(cell, nullptr) << name;
        Quest_3D.RunScript = &cell->Script;
        cell->Script.nCurrLine = 0;
        cell->Script.pReturnScript = nullptr;
        Quest_3D.Run_Script();
    }
};

}  // namespace

// The console's first visit puts the rings home; the second ring's button turns it a step.
TEST_F(DemoPuzzlesTest, TheConsoleLoadsAndARingTurns)
{
    Load(".\\Puzzle_105");
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_105");
    EXPECT_TRUE(ContainsInOrder(Log(), {"demo.105.load"}));
    EXPECT_EQ(std::vector<int>(Quest_3D.Pzl105_Rings, Quest_3D.Pzl105_Rings + 4), (std::vector<int>{3, 0, 1, 2}));
    Press("R2");
    Settle();
    EXPECT_EQ(Quest_3D.Pzl105_Rings[1], 1);
}

// The antenna screen: gripping the hub starts the drag with the five wires' films open.
TEST_F(DemoPuzzlesTest, TheAntennaLoadsAndTheHubIsGripped)
{
    Load(".\\Puzzle_Kuku");
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Kuku");
    EXPECT_TRUE(ContainsInOrder(Log(), {"demo.kuku.load"}));
    Press("Hub");
    EXPECT_EQ(Quest_3D.pOnMouseMove, static_cast<QOnMouseMoveFunc>(&QDX9_Cube_func::OnMouseMove_Puzzle_Kuku));
    for (QPlay_AVIClass* a : Quest_3D.KukuAVIs) EXPECT_NE(a, nullptr);
}
