// The joystick of puzzle 105: the press that takes it, the handler that drags it along its
// bar and stem frame by frame, its three ends that work as the switch cells, and what a
// missing record, video or end cell leaves.
#include "puzzle_test_support.h"

#include "core/globals.h"
#include "media/video/avi_class.h"

#include <gtest/gtest.h>

using namespace puzzletest;

namespace {

class JoystickTest : public PuzzleTest {
protected:
    void Begin(int resolution)
    {
        Glb::ResolutionNum = resolution;
        s_ = resolution == 0 ? 1.0f : 1.6f;
        LoadPuzzle("Puzzle_105");
        char none[1] = "";
        main_->F_Puzzle105_First_Init(none, none, none, none);
        Take();
    }
    bool Take()
    {
        Running("Joystick");
        main_->OnPress_Puzzle105_Joystick();
        return Held();
    }
    bool Held() const
    {
        return main_->pOnMouseMove == static_cast<QOnMouseMoveFunc>(&QDX9_Cube_func::OnMouseMove_Puzzle105_Joystick);
    }
    // One call of the handler with the left button held (or not); the frame it drew.
    Drawn Move(int dX, int dY, int button = 1)
    {
        main_->MouseState.ButtonState = button;
        main_->drawn.clear();
        main_->OnMouseMove_Puzzle105_Joystick(&x_, &y_, dX, dY);
        return main_->drawn.empty() ? Drawn{nullptr, 9999} : main_->drawn.back();
    }
    void AtJoint()
    {
        x_ = 337.6f * s_;
        y_ = 165.9f * s_;
    }
    float s_ = 1.0f;
    double x_ = 0, y_ = 0;
};

}  // namespace

TEST_F(JoystickTest, APressAtHomeTakesTheJoystick)
{
    Begin(0);
    ASSERT_TRUE(Held());
    EXPECT_EQ(main_->isPzlFirstMove, 1);
    EXPECT_EQ(main_->MouseState.isMouseOn, 0);
    ASSERT_NE(main_->Pzl105_JoystickAVI, nullptr);
    ASSERT_NE(main_->Pzl105_JoystickAVI2, nullptr);
    EXPECT_EQ(main_->Pzl105_JoystickAVI->numAVI, 54);
    EXPECT_EQ(main_->Pzl105_JoystickAVI->Video->NumFrames, unsigned(kAcrossFrames));
    EXPECT_EQ(main_->Pzl105_JoystickAVI2->Video->NumFrames, unsigned(kUpDownFrames));
    // A second press replaces the pair (the file is opened again).
    ASSERT_TRUE(Take());
    ASSERT_NE(main_->Pzl105_JoystickAVI, nullptr);
    EXPECT_EQ(main_->Pzl105_JoystickAVI->OpenError, 0);
    EXPECT_EQ(main_->Pzl105_JoystickAVI2->OpenError, 0);
}

// Away from home in modes 0 and 2 the joystick stays put.
TEST_F(JoystickTest, OnlyAtHomeOrInModeThree)
{
    LoadPuzzle("Puzzle_105");
    char none[1] = "";
    main_->F_Puzzle105_First_Init(none, none, none, none);
    main_->Pzl105_Rings[0] = 0;
    EXPECT_FALSE(Take());
    main_->Pzl105_Mode = 2;
    EXPECT_FALSE(Take());
    EXPECT_EQ(main_->Pzl105_JoystickAVI, nullptr);
    EXPECT_EQ(main_->MouseState.isMouseOn, 1);
    main_->Pzl105_Mode = 3;
    EXPECT_TRUE(Take());
}

// The ends at 640 and 1024 wide: the frame of each end and the cell it runs; between them a
// frame in proportion, and the joystick stays held.
TEST_F(JoystickTest, TheEndsRunTheirCells)
{
    struct Case {
        int resolution;
        int dX, dY;
        bool across;
        unsigned frame;
        const char* a;  // Global.A after the call: the end cell that ran
        double x, y;
    };
    const Case cases[] = {
        {0, -19, 0, true, 3, "0", 318.6, 165.9},
        {0, 0, -16, false, 4, "0", 337.6, 149.9},
        {0, -50, 0, true, 0, "1", 300, 165.9},
        {0, 50, 0, true, kAcrossFrames - 1, "3", 377, 165.9},
        {0, 0, -50, false, kUpDownFrames - 1, "2", 337.6, 133},
        {2, -30, 0, true, 3, "0", 510.16, 265.44},
        {2, 0, -40, false, 6, "0", 540.16, 225.44},
        {2, -100, 0, true, 0, "1", 480, 265.44},
        {2, 100, 0, true, kAcrossFrames - 1, "3", 603.2, 265.44},
        {2, 0, -100, false, kUpDownFrames - 1, "2", 540.16, 212.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.resolution << ": " << c.dX << "," << c.dY);
        SetGlobal("A", "0");
        Begin(c.resolution);
        ASSERT_TRUE(Held());
        QPlay_AVIClass* across = main_->Pzl105_JoystickAVI;
        QPlay_AVIClass* upDown = main_->Pzl105_JoystickAVI2;
        AtJoint();
        const Drawn d = Move(c.dX, c.dY);
        EXPECT_EQ(d.avi, c.across ? across : upDown);
        EXPECT_EQ(d.frame, c.frame);
        EXPECT_NEAR(x_, c.x, 0.01);
        EXPECT_NEAR(y_, c.y, 0.01);
        EXPECT_EQ(G("A"), c.a);
        const bool ended = std::string(c.a) != "0";
        EXPECT_EQ(Held(), !ended);
        EXPECT_EQ(main_->MouseState.isMouseOn, ended ? 1 : 0);
        EXPECT_EQ(main_->Pzl105_JoystickAVI == nullptr, ended);
        EXPECT_EQ(main_->Pzl105_JoystickAVI2 == nullptr, ended);
        if (ended) EXPECT_EQ(main_->pOnMouseMove, &QDX9_Cube::OnMouseMove_Puzzle);
        main_->EndPuzzleDrags();
    }
}

// The axis turns only inside the windows around the joint: up from the bar within 2s of the
// stem, sideways from the stem within 2s of the bar; edges of the windows included.
TEST_F(JoystickTest, TheAxisChangesOnlyAtTheJoint)
{
    Begin(0);
    AtJoint();
    Move(-19, 0);  // across, at 318.6
    Move(0, -5);
    EXPECT_NEAR(y_, 165.9, 0.01) << "up away from the stem moves nothing";
    EXPECT_NEAR(x_, 318.6, 0.01);
    x_ = 335.5;
    Move(0, -5);
    EXPECT_NEAR(y_, 165.9, 0.01) << "just outside the window";
    x_ = 335.6f;
    EXPECT_EQ(Move(0, -5).avi, main_->Pzl105_JoystickAVI2);
    EXPECT_NEAR(x_, 337.6, 0.01);
    EXPECT_NEAR(y_, 160.9, 0.01);
    // On the stem, a sideways move above the window keeps it on the stem.
    Move(10, 0);
    EXPECT_NEAR(x_, 337.6, 0.01);
    y_ = 163.8;
    Move(10, 0);
    EXPECT_NEAR(x_, 337.6, 0.01);
    y_ = 163.9f;
    EXPECT_EQ(Move(10, 1).avi, main_->Pzl105_JoystickAVI);
    EXPECT_NEAR(x_, 347.6, 0.01);
    EXPECT_NEAR(y_, 165.9, 0.01);
    // Moving down on the bar does not leave it; without the button nothing moves.
    Move(0, 20);
    EXPECT_NEAR(y_, 165.9, 0.01);
    const Drawn still = Move(-40, 0, 0);
    EXPECT_NEAR(x_, 347.6, 0.01);
    EXPECT_EQ(still.avi, main_->Pzl105_JoystickAVI);
    EXPECT_EQ(still.frame, 7u);
}

// A missing end cell lets the joystick go with clicks on; missing records or a video that
// does not open make the press do nothing.
TEST_F(JoystickTest, MissingCellsRecordsAndVideos)
{
    Begin(0);
    Cell("Z1")->KILLED = 1;
    AtJoint();
    Move(-60, 0);
    EXPECT_FALSE(Held());
    EXPECT_EQ(main_->pOnMouseMove, &QDX9_Cube::OnMouseMove_Puzzle);
    EXPECT_EQ(main_->MouseState.isMouseOn, 1);
    EXPECT_EQ(main_->Pzl105_JoystickAVI, nullptr);
    EXPECT_EQ(main_->Pzl105_JoystickAVI2, nullptr);
    EXPECT_EQ(G("A"), "0");
    bool logged = false;
    for (const std::string& line : log_->Take()) logged |= line.find("no cell Z1") != std::string::npos;
    EXPECT_TRUE(logged);

    // The videos are read from the current directory: elsewhere they do not open.
    {
        ScopedChdir away(game_->path());
        EXPECT_FALSE(Take());
        EXPECT_EQ(main_->Pzl105_JoystickAVI, nullptr);
        EXPECT_EQ(main_->MouseState.isMouseOn, 1);
    }
    logged = false;
    for (const std::string& line : log_->Take()) logged |= line.find("Error open animation 54") != std::string::npos;
    EXPECT_TRUE(logged);

    // The Kuku screen has neither record.
    LoadPuzzle("Puzzle_Kuku");
    main_->RunScript = nullptr;
    main_->OnPress_Puzzle105_Joystick();
    EXPECT_FALSE(Held());
    EXPECT_EQ(main_->MouseState.isMouseOn, 1);
}

// A screen load while the joystick is held gives the clicks back and drops the animations.
TEST_F(JoystickTest, LeavingTheScreenLetsGo)
{
    Begin(0);
    ASSERT_TRUE(Held());
    LoadPuzzle("Puzzle_Kuku");
    EXPECT_EQ(main_->MouseState.isMouseOn, 1);
    EXPECT_EQ(main_->Pzl105_JoystickAVI, nullptr);
    EXPECT_EQ(main_->Pzl105_JoystickAVI2, nullptr);
}
