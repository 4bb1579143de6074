// The two drag puzzles played on a display with the test controls: the button held and the
// mouse moved, the frames rendered, and the animation frame each drag handler drew read back
// from the presented picture.
#include "../../media/scene/media_test_support.h"
#include "puzzle_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace mediatest;

// The grey a Bink luma value shows as (limited range).
std::uint32_t Grey(int luma)
{
    const std::uint32_t v = std::uint32_t((luma - 16) * 255 / 219);
    return (v << 16) | (v << 8) | v;
}

class PuzzlePlayTest : public MediaTest {
protected:
    static void SetUpTestSuite()
    {
        MediaTest::SetUpTestSuite();
        const std::string across = puzzletest::MarkedBink(puzzletest::kAcrossFrames);
        const std::string upDown = puzzletest::MarkedBink(puzzletest::kUpDownFrames);
        const std::string wire = puzzletest::MarkedBink(puzzletest::kKukuFrames);
        const char* const marker = "{\nGlobal.isLoadListEmpty=FALSE\n}\n";
        AddScene("Puzzle_PlayJoy", {{"Puzzle_PlayJoy.scc", puzzletest::CellsSection({"Joystick", "Z1"}) +
                                                               "&Animate\n{\n54=PlayAVI(j54.bik,,100,50,FRONT);\n"
                                                               "34=PlayAVI(j34.bik,,100,50,FRONT);\n}\n"},
                                    {"Joystick.txt", "{\nCell_OnPress_Puzzle105_Joystick\n}\n"},
                                    {"Z1.txt", marker},
                                    {"j54.bik", across},
                                    {"j34.bik", upDown}});
        WriteWholeFile(GamePath() + "/Scenes/Puzzle_PlayJoy/j54.bik", across);
        WriteWholeFile(GamePath() + "/Scenes/Puzzle_PlayJoy/j34.bik", upDown);
        std::string kuku = puzzletest::CellsSection({"Center", "An_02"}) + "&Animate\n{\n";
        for (int n = 10; n <= 14; ++n) kuku += std::to_string(n) + "=PlayAVI(w.bik,,200,100,FRONT);\n";
        AddScene("Puzzle_PlayKuku", {{"Puzzle_PlayKuku.scc", kuku + "}\n"},
                                     {"Center.txt", "{\nPuzzle_Kuku_Center\n}\n"},
                                     {"An_02.txt", marker},
                                     {"w.bik", wire}});
        WriteWholeFile(GamePath() + "/Scenes/Puzzle_PlayKuku/w.bik", wire);
    }
    void SetUp() override
    {
        MediaTest::SetUp();
        Quest_3D.InitDirectInput();
        Quest_3D.Cursor.isCursorHidden = 1;
    }
    void TearDown() override
    {
        host::test::PushMouseButton(0, false);
        host::test::ClearInput();
        MediaTest::TearDown();
    }
    static void Click(const char* name)
    {
        QCellClass* cell = Quest_3D.ScriptManager.Scene.Cells.GetCellByName(name);
        ASSERT_NE(cell, nullptr) << name;
        Quest_3D.RunScript = &cell->Script;
        cell->Script.nCurrLine = 0;
        Quest_3D.Run_Script();
    }
    // One frame with the left button held and the mouse moved by (dx, dy).
    static host::test::Frame Drag(int dx, int dy)
    {
        host::test::PushMouseMotion(dx, dy);
        return FrameAfter(0.02);
    }
    // A point of the 800-unit puzzle picture on the 1024-wide screen.
    static std::uint32_t At(const host::test::Frame& frame, int x, int y)
    {
        return frame.At(int(x * 1.28f) + 5, 32 + int(y * 1.28f) + 5) & 0xFFFFFF;
    }
};

}  // namespace

// The joystick taken at home and pulled 30 pixels left on the 1024-wide screen: frame 3 of
// the left-right animation; then on to the left end, where cell Z1's script runs.
TEST_F(PuzzlePlayTest, TheJoystickDrawsTheFrameOfItsPlace)
{
    ASSERT_EQ(Quest_3D.LoadPuzzle(".\\Puzzle_PlayJoy"), 0);
    char none[1] = "";
    Quest_3D.F_Puzzle105_First_Init(none, none, none, none);
    FrameAfter(0.02);
    Click("Joystick");
    ASSERT_NE(Quest_3D.Pzl105_JoystickAVI, nullptr);
    Glb::X_x = 337.6f * 1.6f;
    Glb::Y_y = 165.9f * 1.6f;
    ScriptProbe probe;
    host::test::PushMouseButton(0, true);
    host::test::Frame frame = Drag(-30, 0);
    EXPECT_NEAR(Glb::X_x, 510.16, 0.01);
    EXPECT_TRUE(Near(At(frame, 100, 50), Grey(puzzletest::FrameLuma(3)))) << std::hex << At(frame, 100, 50);
    EXPECT_FALSE(probe.Resumed());
    frame = Drag(-40, 0);
    EXPECT_TRUE(Near(At(frame, 100, 50), Grey(puzzletest::FrameLuma(0)))) << std::hex << At(frame, 100, 50);
    EXPECT_TRUE(probe.Resumed()) << "Z1's script ran";
    EXPECT_EQ(Quest_3D.pOnMouseMove, &QDX9_Cube::OnMouseMove_Puzzle);
    EXPECT_EQ(Quest_3D.MouseState.isMouseOn, 1);
}

// The hub gripped and pulled up: the first motion chooses part 0 (record 11), the next pulls
// it 35 of its 72 units, frame 4 of 10; past its end the last frame and An_02's script.
TEST_F(PuzzlePlayTest, KukuDrawsTheFrameOfThePull)
{
    ASSERT_EQ(Quest_3D.LoadPuzzle(".\\Puzzle_PlayKuku"), 0);
    FrameAfter(0.02);
    Click("Center");
    ASSERT_NE(Quest_3D.KukuAVIs[4], nullptr);
    ScriptProbe probe;
    host::test::PushMouseButton(0, true);
    Drag(0, -13);
    ASSERT_EQ(Quest_3D.Kuku_Part, 0);
    host::test::Frame frame = Drag(0, -46);
    EXPECT_TRUE(Near(At(frame, 200, 100), Grey(puzzletest::FrameLuma(4)))) << std::hex << At(frame, 200, 100);
    EXPECT_FALSE(probe.Resumed());
    frame = Drag(0, -100);
    EXPECT_TRUE(Near(At(frame, 200, 100), Grey(puzzletest::FrameLuma(puzzletest::kKukuFrames - 1))))
        << std::hex << At(frame, 200, 100);
    EXPECT_TRUE(probe.Resumed()) << "An_02's script ran";
    EXPECT_EQ(Quest_3D.MouseState.isMouseOn, 1);
}
