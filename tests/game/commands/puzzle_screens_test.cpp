#include "commands_test_support.h"

#include "core/cursor.h"
#include "media/video/avi_class.h"
#include "platform/d3dx8/d3dx8.h"
#include "scene/cell.h"

namespace {

using namespace commandtest;

// The grey of a Bink luma value, limited range.
std::uint32_t Grey(int luma)
{
    const std::uint32_t v = std::uint32_t((luma - 16) * 255 / 219);
    return (v << 16) | (v << 8) | v;
}

constexpr std::uint32_t kBlue = 0xFF0000FF;

class PuzzleScreensTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        Quest_3D.isPuzzleScreen = 1;
        Quest_3D.isAlphaPuzzle = 1;
        Quest_3D.pOnRender = &QDX9_Cube::OnRenderAlphaPuzzleScreen;
        Quest_3D.pOnMouseMove = &QDX9_Cube::OnMouseMove_Puzzle;
        Quest_3D.Cursor.isCursorHidden = 1;
        Fill(Layer(), kBlue);
    }
    static IDirect3DTexture8* Layer() { return Quest_3D.Anim_Alpha.TexPzzlAlphaRender.Get_Texture(); }
    // A point of the 800 x 500 picture on the 1024 x 768 screen (scale 1.28, band from 32).
    static std::uint32_t OnScreen(const host::test::Frame& frame, int x, int y)
    {
        return frame.At(int(x * 1.28), 32 + int(y * 1.28)) & 0xFFFFFF;
    }
};

// An opaque animation is drawn over the layer while it runs, burnt into the layer at its
// loop frame, and no longer drawn once it has gone.
TEST_F(PuzzleScreensTest, AnOpaqueAnimationIsBurntInAtItsEnd)
{
    ASSERT_EQ(Quest_3D.PlayAVI(5), 1);
    host::test::Frame frame = FrameAfter(0.0);
    EXPECT_TRUE(Near(OnScreen(frame, 10, 10), Grey(40))) << std::hex << OnScreen(frame, 10, 10);
    EXPECT_TRUE(Near(Pixel(Layer(), 10, 10) & 0xFFFFFF, kBlue & 0xFFFFFF)) << "not in the layer while it runs";
    frame = FrameAfter(0.1);
    EXPECT_TRUE(Near(OnScreen(frame, 10, 10), Grey(120))) << std::hex << OnScreen(frame, 10, 10);
    for (int i = 0; i < 20 && Quest_3D.SceneMedia.Play_AVIs.Size() > 0; ++i) frame = FrameAfter(0.05);
    EXPECT_EQ(Quest_3D.SceneMedia.Play_AVIs.Size(), 0);
    EXPECT_TRUE(Near(Pixel(Layer(), 10, 10) & 0xFFFFFF, Grey(200))) << std::hex << Pixel(Layer(), 10, 10);
    EXPECT_TRUE(Near(Pixel(Layer(), 40, 40) & 0xFFFFFF, kBlue & 0xFFFFFF)) << "only its rectangle";
    frame = FrameAfter(0.05);
    EXPECT_TRUE(Near(OnScreen(frame, 10, 10), Grey(200))) << "the layer shows the end frame";
}

// A sprite shown on an alpha screen is burnt into the layer once, at its place.
TEST_F(PuzzleScreensTest, ASpriteIsBurntInOnce)
{
    Run({"ShowSprite(2)"});
    EXPECT_EQ(Quest_3D.StartSprites.Size(), 1);
    FrameAfter(0.0);
    EXPECT_EQ(Quest_3D.StartSprites.Size(), 0) << "the frame took it";
    EXPECT_TRUE(Near(Pixel(Layer(), 4, 4) & 0xFFFFFF, 0x10C010)) << std::hex << Pixel(Layer(), 4, 4);
    Fill(Layer(), kBlue);
    FrameAfter(0.04);
    EXPECT_TRUE(Near(Pixel(Layer(), 4, 4) & 0xFFFFFF, kBlue & 0xFFFFFF)) << "not burnt again";
}

// A one-frame alpha Bink among the played animations (a video sprite's picture) is drawn
// into the layer in every frame and never burnt in as an end frame.
TEST_F(PuzzleScreensTest, AOneFrameAlphaBinkIsRedrawnEveryFrame)
{
    ASSERT_EQ(Quest_3D.PlaySpriteAlphaBINK("a_glow.bik", 100, 120), 1);
    for (int i = 0; i < 3; ++i) {
        Fill(Layer(), kBlue);
        FrameAfter(0.0);  // the clock stands: its one frame does not end
        ASSERT_EQ(Quest_3D.SceneMedia.Play_AVIs.Size(), 1);
        EXPECT_TRUE(Near(Pixel(Layer(), 105, 125) & 0xFFFFFF, 0xFFFFFF, 8)) << i << std::hex << " "
                                                                             << Pixel(Layer(), 105, 125);
    }
    for (int i = 0; i < 5 && Quest_3D.SceneMedia.Play_AVIs.Size() > 0; ++i) FrameAfter(0.1);
    Fill(Layer(), kBlue);
    FrameAfter(0.04);
    EXPECT_TRUE(Near(Pixel(Layer(), 105, 125) & 0xFFFFFF, kBlue & 0xFFFFFF)) << "never burnt in at its end";
}

// The alpha screen's viewport is two lines shorter than the band; the plain screen's is not.
TEST_F(PuzzleScreensTest, TheAlphaViewportEndsTwoLinesAboveTheBand)
{
    host::test::Frame frame = FrameAfter(0.0);
    EXPECT_EQ(frame.At(500, 32 + 637) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(frame.At(500, 32 + 638) & 0xFFFFFF, 0u);
    EXPECT_EQ(frame.At(500, 31) & 0xFFFFFF, 0u) << "the top bar is black";
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderPuzzleScreen;
    Fill(Quest_3D.Env_Cube.textures[FRONT].Get_Texture(), kBlue);
    frame = FrameAfter(0.0);
    EXPECT_EQ(frame.At(500, 32 + 638) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(frame.At(500, 32 + 640) & 0xFFFFFF, 0u);
}

// On a plain puzzle screen a played animation is written into the picture at its place.
TEST_F(PuzzleScreensTest, APlainScreenWritesAnimationsIntoItsPicture)
{
    Quest_3D.isAlphaPuzzle = 0;
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderPuzzleScreen;
    ASSERT_EQ(Quest_3D.PlayAVI(5), 1);
    const host::test::Frame frame = FrameAfter(0.0);
    IDirect3DTexture8* front = Quest_3D.Env_Cube.textures[FRONT].Get_Texture();
    EXPECT_TRUE(Near(Pixel(front, 10, 10) & 0xFFFFFF, Grey(40)));
    EXPECT_TRUE(Near(OnScreen(frame, 10, 10), Grey(40))) << std::hex << OnScreen(frame, 10, 10);
}

// The built-in puzzles' drawer draws frame n and nothing for a frame past the end.
TEST_F(PuzzleScreensTest, DrawAVICadrDrawsTheGivenFrame)
{
    ASSERT_EQ(Quest_3D.PlayAVI(5), 1);
    FrameAfter(0.0);
    QAVIClass* a = Quest_3D.SceneMedia.Play_AVIs[0];
    ASSERT_NE(a, nullptr);
    Fill(Quest_3D.Anim_Alpha.Tex1024x1024_X8R8G8B8.Get_Texture(), kBlue);
    Quest_3D.DrawAVICadr(a, 99);
    EXPECT_EQ(Pixel(Quest_3D.Anim_Alpha.Tex1024x1024_X8R8G8B8.Get_Texture(), 5, 5) & 0xFFFFFF, 0x0000FFu);
    static_cast<QDX9_Cube_AnimSound&>(Quest_3D).DrawAVICadr(a, 3);  // through the slot
    EXPECT_TRUE(Near(Pixel(Quest_3D.Anim_Alpha.Tex1024x1024_X8R8G8B8.Get_Texture(), 5, 5) & 0xFFFFFF, Grey(160)));
}

// A missing carrier texture is the drawers' failure branch: logged, nothing drawn.
TEST_F(PuzzleScreensTest, AMissingCarrierIsLoggedAndSkipped)
{
    ASSERT_EQ(Quest_3D.PlayAVI(5), 1);
    FrameAfter(0.0);
    QTexture& carrier = Quest_3D.Anim_Alpha.Tex1024x1024_X8R8G8B8;
    IDirect3DTexture8* kept = carrier.m_d3d_texture;
    carrier.m_d3d_texture = nullptr;
    Quest_3D.DrawAVICadr2PuzzleSprite(Quest_3D.SceneMedia.Play_AVIs[0]);
    FrameAfter(0.05);
    carrier.m_d3d_texture = kept;
    EXPECT_TRUE(LogHas("DrawAVICadr(anim.bik): Error! Anim_Alpha.Tex1024x1024_X8R8G8B8==NULL"));
}

// The cursor of a puzzle screen at 1024 x 768 stays in x 0..1024, y 0..640; on a menu
// screen y 0..768.
TEST_F(PuzzleScreensTest, CursorLimits)
{
    struct Case {
        bool menu;
        int dx, dy;
        double x, y;
    };
    const Case cases[] = {
        {false, 5000, 5000, 1024, 640}, {false, -5000, -5000, 0, 0}, {true, 5000, 5000, 1024, 768},
        {true, -5000, -5000, 0, 0},     {false, 10, 0, 500 + 10 * 1.1 * 1.28, 300},
    };
    for (const Case& c : cases) {
        Glb::X_x = 500;
        Glb::Y_y = 300;
        Glb::Mouse_dX = c.dx;
        Glb::Mouse_dY = c.dy;
        if (c.menu)
            Quest_3D.OnMouseMove_Menu(&Glb::X_x, &Glb::Y_y, 0, 0);
        else
            Quest_3D.OnMouseMove_Puzzle(&Glb::X_x, &Glb::Y_y, c.dx, c.dy);
        EXPECT_NEAR(Glb::X_x, c.x, 1e-3) << c.dx << (c.menu ? " menu" : " puzzle");
        EXPECT_NEAR(Glb::Y_y, c.y, 1e-3) << c.dy << (c.menu ? " menu" : " puzzle");
    }
}

// The direction cursors: searched case-sensitively, the last match wins, no match keeps
// what the cell had.
TEST_F(PuzzleScreensTest, SetCellsCursors)
{
    QCellArrayClass& cells = Quest_3D.ScriptManager.Scene.Cells;
    IDirect3DTexture8* kept = Quest_3D.Cursor.TexDown;
    cells.GetCellByName("Lower")->CursorTex = kept;
    Quest_3D.SetCellsCursors();
    EXPECT_EQ(cells.GetCellByName("UpLeft")->CursorTex, Quest_3D.Cursor.TexLeft);
    EXPECT_EQ(cells.GetCellByName("Right")->CursorTex, Quest_3D.Cursor.TexRight);
    EXPECT_EQ(cells.GetCellByName("Lower")->CursorTex, kept);
    EXPECT_EQ(cells.GetCellByName("Button")->CursorTex, nullptr);
}

}  // namespace
