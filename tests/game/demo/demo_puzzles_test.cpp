// The demo's two puzzle screens as built into build/demo: each loads by its name and its
// first element answers a click.
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "script/cube_func.h"
#include "../../support/main_object_support.h"
#include "../../support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DemoPuzzlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(std::string(VELM_BINARY_DIR) + "/demo", game_.path(), fs::copy_options::recursive);
        Glb::ResolutionNum = 2;
        Glb::ScreenBitsNum = 1;
        RebuildMainObjectIn(game_.path());
        host::test::ClearInput();
        host::test::UseManualClock(true);
        ASSERT_EQ(Quest_3D.ScriptManager.isLoadError, 0);
        ASSERT_TRUE(Quest_3D.CreateAppWindow(Glb::ResolutionNum));
        ASSERT_TRUE(Quest_3D.CreateDirect3D());
        ASSERT_TRUE(Quest_3D.InitDirect3DDevice(Glb::ResolutionNum, Glb::ScreenBitsNum));
        Quest_3D.InitDirectInput();
        Quest_3D.Init();
        Quest_3D.QDX9_Cube_Core::WarmUpRender();
        ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
        Frames(2);
    }
    void TearDown() override
    {
        Quest_3D.RunScript = nullptr;
        Quest_3D.Release();
        DestroyWindow(Glb::hWnd);
        UnregisterClassA("Velm_Window_Class", Glb::hInstance);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        host::test::ClearInput();
        host::test::UseManualClock(false);
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            host::test::AdvanceClock(0.02);
            Quest_3D.Render();
        }
    }
    static void Settle()
    {
        for (int i = 0; i < 300 && (Quest_3D.RunScript || Quest_3D.isTransfuse); ++i) Frames(1);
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
    std::vector<std::string> Log() { return LinesOf(ReadWholeFile(game_ / "dump.log")); }

    TempDir game_;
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
