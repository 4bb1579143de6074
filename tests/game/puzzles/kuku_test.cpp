// The Kuku puzzle: the centre gripped, the part a first motion chooses, the pull along the
// part's direction with the animation's frame following it, the ends that run the parts'
// cells, and the ways the drag mode ends.
#include "puzzle_test_support.h"

#include "core/globals.h"
#include "media/video/avi_class.h"

#include <gtest/gtest.h>

using namespace puzzletest;

namespace {

class KukuTest : public PuzzleTest {
protected:
    void Begin(int resolution = 1)
    {
        Glb::ResolutionNum = resolution;
        LoadPuzzle("Puzzle_Kuku");
        Running("Center");
        main_->Puzzle_Kuku_Start();
    }
    bool Dragging() const
    {
        return main_->pOnMouseMove == static_cast<QOnMouseMoveFunc>(&QDX9_Cube_func::OnMouseMove_Puzzle_Kuku);
    }
    // One call of the handler at the cursor; the frames it drew.
    std::vector<Drawn> Move(int dX, int dY, int button = 1)
    {
        main_->MouseState.ButtonState = button;
        main_->drawn.clear();
        main_->OnMouseMove_Puzzle_Kuku(&Glb::X_x, &Glb::Y_y, dX, dY);
        return main_->drawn;
    }
    void ExpectEnded()
    {
        EXPECT_FALSE(Dragging());
        EXPECT_EQ(main_->pOnMouseMove, &QDX9_Cube::OnMouseMove_Puzzle);
        EXPECT_EQ(main_->MouseState.isMouseOn, 1);
        for (QPlay_AVIClass* a : main_->KukuAVIs) EXPECT_EQ(a, nullptr);
    }
};

}  // namespace

TEST_F(KukuTest, TheCentreStartsTheDragMode)
{
    Begin();
    ASSERT_TRUE(Dragging());
    EXPECT_EQ(main_->MouseState.isMouseOn, 0);
    EXPECT_EQ(main_->isPzlFirstMove, 1);
    const int records[5] = {10, 14, 13, 12, 11};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(main_->KukuAVIs[i], nullptr) << i;
        EXPECT_EQ(main_->KukuAVIs[i]->numAVI, records[i]);
    }
    EXPECT_EQ(Glb::X_x, 375.0);
    EXPECT_EQ(Glb::Y_y, 242.0);
    EXPECT_EQ(main_->Kuku_Center, D3DXVECTOR2(375, 242));
    EXPECT_EQ(main_->Kuku_Ends[2], D3DXVECTOR2(334, 293));

    // A second start during the drag does nothing, not even the cut-back.
    QPlay_AVIClass* first = main_->KukuAVIs[0];
    main_->RunScript->StrList.Lines.push_back("Global.A=9");
    main_->Puzzle_Kuku_Start();
    EXPECT_EQ(main_->KukuAVIs[0], first);
    EXPECT_EQ(Appended(main_->RunScript), (Lines{"Global.A=9"}));
}

TEST_F(KukuTest, TheFirstMotionChoosesThePart)
{
    struct Case {
        int dX, dY, part;  // -1: the part before is kept
    };
    const Case cases[] = {{3, 30, 3},   {0, 30, -1}, {-2, -30, 0}, {-30, -10, -1},
                          {30, 4, 3},   {30, 0, 4},  {30, -6, -1}, {-30, 5, 2},
                          {-31, -5, 1}, {-30, -5, -1}, {0, 0, -1}};
    const D3DXVECTOR2 ends[5] = {{375, 170}, {306, 218}, {334, 293}, {418, 297}, {445, 220}};
    const int animations[5] = {4, 0, 1, 2, 3};
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dX << "," << c.dY);
        main_->isPzlFirstMove = 1;
        main_->Kuku_Part = 1 + (c.part == 1);  // a kept part shows as this one
        const int before = main_->Kuku_Part;
        Glb::X_x = 375;
        Glb::Y_y = 242;
        const std::vector<Drawn> drawn = Move(c.dX, c.dY);
        const int part = c.part < 0 ? before : c.part;
        EXPECT_EQ(main_->Kuku_Part, part);
        EXPECT_EQ(main_->Kuku_Target, ends[part]);
        EXPECT_EQ(main_->Kuku_Way, ends[part] - D3DXVECTOR2(375, 242));
        EXPECT_EQ(main_->Kuku_Shift, D3DXVECTOR2(0, 0));
        EXPECT_EQ(main_->isPzlFirstMove, 0);
        EXPECT_EQ(Glb::X_x, 375.0 + c.dX);
        EXPECT_EQ(Glb::Y_y, 242.0 + c.dY);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].avi, main_->KukuAVIs[animations[part]]);
        EXPECT_EQ(drawn[0].frame, 1u);
    }
}

// Part 0 points straight up, 72 units: half way is r = 0.5 and half the last frame; past
// its end the last frame and its cell at once; pulled back past the centre, choosing again.
TEST_F(KukuTest, PullingPartZero)
{
    for (int resolution : {1, 4}) {
        const float s = resolution == 1 ? 1.0f : 2.0f;
        SCOPED_TRACE(resolution);
        SetGlobal("A", "0");
        Begin(resolution);
        Move(0, -10);  // choose part 0
        ASSERT_EQ(main_->Kuku_Part, 0);
        QPlay_AVIClass* up = main_->KukuAVIs[4];
        std::vector<Drawn> drawn = Move(0, int(-36 * s));
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].avi, up);
        EXPECT_EQ(drawn[0].frame, unsigned(kKukuFrames - 1) / 2);
        EXPECT_NEAR(Glb::X_x, 375 * s, 1e-3);
        EXPECT_NEAR(Glb::Y_y, 206 * s, 1e-3);
        EXPECT_TRUE(Dragging());

        // The right button drags as the left one does; sideways motion does not count.
        drawn = Move(int(50 * s), int(-18 * s), 2);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].frame, unsigned((kKukuFrames - 1) * 0.75f));
        EXPECT_NEAR(Glb::X_x, 375 * s, 1e-3);
        EXPECT_NEAR(Glb::Y_y, 188 * s, 1e-3);

        drawn = Move(0, int(-100 * s));
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].avi, up);
        EXPECT_EQ(drawn[0].frame, unsigned(kKukuFrames - 1));
        EXPECT_EQ(main_->Kuku_Shift, D3DXVECTOR2(0, -72));
        EXPECT_EQ(G("A"), "2");
        ExpectEnded();
    }
}

TEST_F(KukuTest, PulledBackOrNotHeld)
{
    Begin();
    Move(0, -10);
    Move(0, -20);
    const double x = Glb::X_x, y = Glb::Y_y;
    // No button: the drag stays where it is.
    EXPECT_TRUE(Move(0, -30, 0).empty());
    EXPECT_EQ(Glb::X_x, x);
    EXPECT_EQ(Glb::Y_y, y);
    EXPECT_EQ(main_->Kuku_Shift, D3DXVECTOR2(0, -20));
    // Past the centre: the part is given up, the cursor back at the centre.
    EXPECT_TRUE(Move(0, 40).empty());
    EXPECT_EQ(main_->isPzlFirstMove, 1);
    EXPECT_EQ(main_->Kuku_Shift, D3DXVECTOR2(0, 0));
    EXPECT_EQ(Glb::X_x, 375.0);
    EXPECT_EQ(Glb::Y_y, 242.0);
    EXPECT_TRUE(Dragging());
    // At 1600 wide a one-pixel motion is no motion at all.
    Begin(4);
    Move(30, 0);
    ASSERT_EQ(main_->Kuku_Part, 4);
    EXPECT_TRUE(Move(1, 0).empty());
    EXPECT_EQ(main_->isPzlFirstMove, 1);
}

// The right button while choosing leaves without a script; a missing end cell ends the drag
// with a line and no script.
TEST_F(KukuTest, LeavingTheDragMode)
{
    Begin();
    Move(0, 0, 2);
    ExpectEnded();
    EXPECT_EQ(main_->MouseState.ButtonState, 0);
    EXPECT_EQ(G("A"), "0");

    Begin();
    Cell("An_02")->KILLED = 1;
    Move(0, -10);
    Move(0, -80);
    ExpectEnded();
    EXPECT_EQ(G("A"), "0");
    bool logged = false;
    for (const std::string& line : log_->Take()) logged |= line.find("no cell An_02") != std::string::npos;
    EXPECT_TRUE(logged);

    // Another screen during a drag gives the clicks back.
    Begin();
    ASSERT_TRUE(Dragging());
    LoadPuzzle("Puzzle_105");
    ExpectEnded();
}

// Without all five records, or with a video that does not open, only the cut-back happens.
TEST_F(KukuTest, MissingRecordsOrVideos)
{
    LoadPuzzle("Puzzle_Kuku");
    main_->ScriptManager.Scene.Animates.GetAnimateByNum(12)->Num = 99;
    QScriptBlockClass* script = Running("Center");
    script->StrList.Lines.push_back("Global.A=9");
    main_->Puzzle_Kuku_Start();
    EXPECT_TRUE(Appended(script).empty());
    EXPECT_FALSE(Dragging());
    EXPECT_EQ(main_->MouseState.isMouseOn, 1);
    for (QPlay_AVIClass* a : main_->KukuAVIs) EXPECT_EQ(a, nullptr);

    // Puzzle 105's records 10..14 name a video that is not on disk.
    LoadPuzzle("Puzzle_105");
    main_->RunScript = nullptr;
    main_->Puzzle_Kuku_Start();
    EXPECT_FALSE(Dragging());
    EXPECT_EQ(main_->MouseState.isMouseOn, 1);
    for (QPlay_AVIClass* a : main_->KukuAVIs) EXPECT_EQ(a, nullptr);
}
