#include "core/camera.h"
#include "core/globals.h"
#include "core/screen_layout.h"

#include <gtest/gtest.h>
#include <cmath>

TEST(QScreenLayoutStruct, FillsTheBandViewportsAndBarsForEachWidth)
{
    struct Case {
        int w, bandTop, bandHeight, fullHeight, barTopBottom, barBottomTop, stripFrom, stripTo;
        float scale800, scale1024;
    };
    const Case cases[] = {
        {640, 20, 400, 480, 30, 410, 15, 405, 0.8f, 0.625f},
        {800, 25, 500, 600, 35, 515, 20, 505, 1.0f, 0.78125f},
        {1024, 32, 640, 768, 42, 662, 27, 645, 1.28f, 1.0f},
        {1280, 40, 800, 960, 50, 830, 35, 805, 1.6f, 1.25f},
        {1600, 50, 1000, 1200, 60, 1040, 45, 1005, 2.0f, 1.5625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        QScreenLayoutStruct l;
        l.Init(c.w);
        EXPECT_EQ(l.ViewportPicture.Y, DWORD(c.bandTop));
        EXPECT_EQ(l.ViewportPicture.Height, DWORD(c.bandHeight));
        EXPECT_EQ(l.ViewportPicture.Width, DWORD(c.w));
        EXPECT_EQ(l.ViewportFull.Height, DWORD(c.fullHeight));
        EXPECT_EQ(l.ViewportFull.MaxZ, 0.0f);
        EXPECT_EQ(l.BarTop.bottom, c.barTopBottom);
        EXPECT_EQ(l.BarBottom.top, c.barBottomTop);
        EXPECT_EQ(l.BarBottom.bottom, c.fullHeight);
        EXPECT_EQ(l.StripLeft.top, c.stripFrom);
        EXPECT_EQ(l.StripLeft.bottom, c.stripTo);
        EXPECT_EQ(l.StripRight.left, c.w - 12);
        EXPECT_EQ(l.StripRight.right, c.w);
        EXPECT_FLOAT_EQ(l.Scale800[0], c.scale800);
        EXPECT_FLOAT_EQ(l.Scale1024[1], c.scale1024);
        EXPECT_FLOAT_EQ(l.PicturePos[1], float(c.bandTop));
        // The four rectangles follow each other, so each pair is one array for Clear.
        EXPECT_EQ(&l.BarTop + 1, &l.BarBottom);
        EXPECT_EQ(&l.StripLeft + 1, &l.StripRight);
    }
}

namespace {
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Glb::Speed_X = Glb::Speed_Y = 0.0;
        Glb::ViewRestriction.Clear();
    }
    void TearDown() override { SetUp(); }
    D3DXMATRIX view;
};
}  // namespace

TEST_F(CameraTest, InertiaCarriesAFlickOverTheNextFrames)
{
    double x = 960, y = 720;
    UpdateCameraView(&view, &x, &y, 100, 0);
    // From rest, dx = 100 turns the yaw by about 9.5512 units, the next still frame by 0.87
    // of that, about 8.3096 (the damping is the single-precision 0.87).
    EXPECT_NEAR(x - 960, 9.551208, 1e-6);
    double before = x;
    UpdateCameraView(&view, &x, &y, 0, 0);
    EXPECT_NEAR(x - before, 8.309551, 1e-6);
    EXPECT_DOUBLE_EQ(y, 720);
    // The vertical motion counts 1.8 times: dy = 10 moves the pitch by about 1.7192.
    Glb::Speed_X = 0;
    UpdateCameraView(&view, &x, &y, 0, 10);
    EXPECT_NEAR(y - 720, 1.719217, 1e-6);
}

TEST_F(CameraTest, YawWrapsAndPitchStopsAtItsLimits)
{
    struct Case {
        double x, y;       // position before the step (speeds 0, deltas 0)
        double ex, ey;     // position after
    };
    const Case cases[] = {
        {1920.005, 720, 0.005, 720},  // beyond a full turn: wraps by subtraction
        {1919.995, 720, 0.0, 720},    // within 0.01 of a full turn: becomes 0
        {-3.0, 720, 1917.0, 720},
        {960, -5.0, 960, 0.0},        // straight up at most
        {960, 1300.0, 960, 1210.0},   // about 61 degrees down at most
    };
    for (const Case& c : cases) {
        double x = c.x, y = c.y;
        Glb::Speed_X = Glb::Speed_Y = 0;
        UpdateCameraView(&view, &x, &y, 0, 0);
        EXPECT_NEAR(x, c.ex, 1e-9) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.ey, 1e-9) << c.x << "," << c.y;
    }
}

TEST_F(CameraTest, TheRestrictionClampsInsteadOfWrapping)
{
    Glb::ViewRestriction.xmin = 100;
    Glb::ViewRestriction.xmax = 1900;
    Glb::ViewRestriction.ymin = 600;
    Glb::ViewRestriction.ymax = 800;
    Glb::ViewRestriction.isOn = 1;
    double x = 1925, y = 500;
    UpdateCameraView(&view, &x, &y, 0, 0);
    EXPECT_DOUBLE_EQ(x, 1900);
    EXPECT_DOUBLE_EQ(y, 600);
    x = 50;
    y = 900;
    UpdateCameraView(&view, &x, &y, 0, 0);
    EXPECT_DOUBLE_EQ(x, 100);
    EXPECT_DOUBLE_EQ(y, 800);
}

// The view looks at the front face from 960 and at the right face from 1440: a point on
// the face's centre line lands in front of the camera.
TEST_F(CameraTest, TheViewMatrixTurnsTowardTheFaceOfThePosition)
{
    struct Case {
        double x, y;
        float px, py, pz;  // a world point the view must put straight ahead
    };
    const Case cases[] = {
        {960, 720, 0, 0, 5000},     // FRONT
        {1440, 720, 5000, 0, 0},    // RIGHT
        {0, 720, 0, 0, -5000},      // BACKK
        {480, 720, -5000, 0, 0},    // LEFTT
        {960, 0, 0, 5000, 0},       // UPPPP
        {960, 1440, 0, -5000, 0},   // DOWNN (beyond the pitch limit, for the direction)
    };
    for (const Case& c : cases) {
        Glb::Speed_X = Glb::Speed_Y = 0;
        Glb::ViewRestriction.xmin = Glb::ViewRestriction.xmax = c.x;
        Glb::ViewRestriction.ymin = Glb::ViewRestriction.ymax = c.y;
        Glb::ViewRestriction.isOn = 1;
        double x = c.x, y = c.y;
        UpdateCameraView(&view, &x, &y, 0, 0);
        const D3DXMATRIX& m = view;
        float vx = c.px * m._11 + c.py * m._21 + c.pz * m._31;
        float vy = c.px * m._12 + c.py * m._22 + c.pz * m._32;
        float vz = c.px * m._13 + c.py * m._23 + c.pz * m._33;
        EXPECT_NEAR(vx, 0, 1) << c.x << "," << c.y;
        EXPECT_NEAR(vy, 0, 1) << c.x << "," << c.y;
        EXPECT_NEAR(vz, 5000, 1) << c.x << "," << c.y;
    }
}
