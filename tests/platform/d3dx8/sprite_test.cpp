#include "../d3d8/device_fixture.h"

#include "platform/d3dx8/d3dx8_core.h"
#include "platform/d3dx8/d3dx8_math.h"

#include <cmath>

namespace {

using Vec2 = D3DXVECTOR2;
const D3DXVECTOR2* V(const Vec2& v) { return &v; }

class SpriteTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
        ClearBack(0xFF0000FF);
        grid = MakeTexture(4, 4, D3DFMT_A8R8G8B8);
        for (int i = 0; i < 16; ++i) texels.push_back(0xFF000000u | DWORD(i * 16) << 16 | DWORD(255 - i * 16) << 8);
        Fill32(grid, texels, 4);
    }
    void TearDown() override
    {
        if (grid) grid->Release();
        if (sprite) {
            EXPECT_EQ(sprite->Release(), 0u);
        }
        DeviceTest::TearDown();
    }

    void Draw(IDirect3DTexture8* t, const RECT* src, Vec2 scale, Vec2 at, D3DCOLOR color = 0xFFFFFFFF,
              float rotation = 0.0f)
    {
        ASSERT_EQ(sprite->Begin(), D3D_OK);
        ASSERT_EQ(sprite->Draw(t, src, V(scale), nullptr, rotation, V(at), color), D3D_OK);
        ASSERT_EQ(sprite->End(), D3D_OK);
    }
    DWORD Texel(int x, int y) const { return texels[y * 4 + x] & 0xFFFFFF; }

    ID3DXSprite* sprite = nullptr;
    IDirect3DTexture8* grid = nullptr;
    std::vector<DWORD> texels;
};

// The source rectangle lands with its corner on the translation, texel for pixel.
TEST_F(SpriteTest, DrawsTheSourceRectangleAtTheTranslation)
{
    const RECT src{1, 1, 3, 3};
    Draw(grid, &src, {1, 1}, {10, 20});
    EXPECT_EQ(BackPixel(10, 20), Texel(1, 1));
    EXPECT_EQ(BackPixel(11, 20), Texel(2, 1));
    EXPECT_EQ(BackPixel(11, 21), Texel(2, 2));
    for (auto p : {std::pair{9, 20}, std::pair{12, 20}, std::pair{10, 19}, std::pair{10, 22}})
        EXPECT_EQ(BackPixel(p.first, p.second), 0x0000FFu) << p.first << "," << p.second;

    // The whole texture without a rectangle; with linear filtering, unscaled, still exact.
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    Draw(grid, nullptr, {1, 1}, {100, 50});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(BackPixel(100 + x, 50 + y), Texel(x, y)) << x << "," << y;
}

// The size is the source's times the scale; a negative factor mirrors about the translation.
TEST_F(SpriteTest, ScalesAndMirrors)
{
    Draw(grid, nullptr, {2, 2}, {40, 20});
    EXPECT_EQ(BackPixel(40, 20), Texel(0, 0));
    EXPECT_EQ(BackPixel(41, 21), Texel(0, 0));
    EXPECT_EQ(BackPixel(42, 20), Texel(1, 0));
    EXPECT_EQ(BackPixel(47, 27), Texel(3, 3));
    EXPECT_EQ(BackPixel(48, 27), 0x0000FFu);

    // As a film is drawn: y scale negative, translation at the bottom edge.
    Draw(grid, nullptr, {1, -1}, {60, 24});
    for (int row = 0; row < 4; ++row) EXPECT_EQ(BackPixel(61, 23 - row), Texel(1, row)) << row;
    EXPECT_EQ(BackPixel(61, 24), 0x0000FFu);
    EXPECT_EQ(BackPixel(61, 19), 0x0000FFu);

    Draw(grid, nullptr, {-1, 1}, {84, 30});
    for (int col = 0; col < 4; ++col) EXPECT_EQ(BackPixel(83 - col, 30), Texel(col, 0)) << col;
}

// Rotation turns clockwise on screen about the centre.
TEST_F(SpriteTest, Rotates)
{
    const RECT row{0, 0, 4, 1};
    Draw(grid, &row, {1, 1}, {100, 100}, 0xFFFFFFFF, float(M_PI / 2));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(BackPixel(99, 100 + i), Texel(i, 0)) << i;
}

// The colour modulates; alpha blends over what is there; X8 and R5G6B5 textures are opaque.
TEST_F(SpriteTest, ModulatesAndBlends)
{
    IDirect3DTexture8* white = MakeTexture(2, 2, D3DFMT_A8R8G8B8);
    FillSolid32(white, 0xFFFFFFFF);
    Draw(white, nullptr, {1, 1}, {0, 0}, 0xFF808040);
    EXPECT_TRUE(Near(BackPixel(0, 0), 0x808040)) << std::hex << BackPixel(0, 0);
    Draw(white, nullptr, {1, 1}, {10, 0}, 0x80FF0000);
    EXPECT_TRUE(Near(BackPixel(10, 0), 0x80007F)) << std::hex << BackPixel(10, 0);

    IDirect3DTexture8* half = MakeTexture(2, 2, D3DFMT_A8R8G8B8);
    FillSolid32(half, 0x8000FF00);
    Draw(half, nullptr, {1, 1}, {20, 0});
    EXPECT_TRUE(Near(BackPixel(20, 0), 0x00807F)) << std::hex << BackPixel(20, 0);

    IDirect3DTexture8* x8 = MakeTexture(2, 2, D3DFMT_X8R8G8B8);
    FillSolid32(x8, 0x0000FF00);   // X bits zero
    Draw(x8, nullptr, {1, 1}, {30, 0});
    EXPECT_EQ(BackPixel(30, 0), 0x00FF00u);
    IDirect3DTexture8* r565 = MakeTexture(2, 2, D3DFMT_R5G6B5);
    D3DLOCKED_RECT lr{};
    r565->LockRect(0, &lr, nullptr, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) reinterpret_cast<WORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] = 0xF800;
    r565->UnlockRect(0);
    Draw(r565, nullptr, {1, 1}, {40, 0});
    EXPECT_EQ(BackPixel(40, 0), 0xFF0000u);
    for (auto* t : {white, half, x8, r565}) t->Release();
}

// A texture without alpha still blends where the colour's alpha or the caller's own blend
// states say so, also after an opaque draw in the same Begin.
TEST_F(SpriteTest, OpaqueTexturesStillBlendWhenAskedTo)
{
    IDirect3DTexture8* x8 = MakeTexture(2, 2, D3DFMT_X8R8G8B8);
    FillSolid32(x8, 0xFF00FF00);
    IDirect3DTexture8* half = MakeTexture(2, 2, D3DFMT_A8R8G8B8);
    FillSolid32(half, 0x80FF0000);

    ASSERT_EQ(sprite->Begin(), D3D_OK);
    ASSERT_EQ(sprite->Draw(x8, nullptr, nullptr, nullptr, 0, V({0, 0}), 0xFFFFFFFF), D3D_OK);
    ASSERT_EQ(sprite->Draw(half, nullptr, nullptr, nullptr, 0, V({10, 0}), 0xFFFFFFFF), D3D_OK);
    ASSERT_EQ(sprite->Draw(x8, nullptr, nullptr, nullptr, 0, V({20, 0}), 0x80FFFFFF), D3D_OK);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    ASSERT_EQ(sprite->Draw(x8, nullptr, nullptr, nullptr, 0, V({30, 0}), 0xFFFFFFFF), D3D_OK);
    ASSERT_EQ(sprite->End(), D3D_OK);

    EXPECT_EQ(BackPixel(0, 0), 0x00FF00u) << "opaque: the texel";
    EXPECT_TRUE(Near(BackPixel(10, 0), 0x7F0080)) << std::hex << BackPixel(10, 0);
    EXPECT_TRUE(Near(BackPixel(20, 0), 0x00807F)) << std::hex << BackPixel(20, 0);
    EXPECT_EQ(BackPixel(30, 0), 0x00FFFFu) << "the caller's additive blend";
    x8->Release();
    half->Release();
}

// Draws are clipped to the viewport but placed in render-target pixels, whatever its origin.
TEST_F(SpriteTest, IsClippedToTheViewportNotMovedByIt)
{
    IDirect3DTexture8* white = MakeTexture(4, 20, D3DFMT_X8R8G8B8);
    FillSolid32(white, 0xFFFFFFFF);
    D3DVIEWPORT8 vp{0, 100, 640, 10, 0.0f, 0.0f};
    device->SetViewport(&vp);
    Draw(white, nullptr, {1, 1}, {0, 95});
    EXPECT_EQ(BackPixel(0, 99), 0x0000FFu);
    EXPECT_EQ(BackPixel(0, 100), 0xFFFFFFu);
    EXPECT_EQ(BackPixel(0, 109), 0xFFFFFFu);
    EXPECT_EQ(BackPixel(0, 110), 0x0000FFu);
    Draw(white, nullptr, {1, 1}, {200, 105});
    EXPECT_EQ(BackPixel(200, 104), 0x0000FFu);
    EXPECT_EQ(BackPixel(200, 105), 0xFFFFFFu);
    white->Release();
}

// Begin and End leave the caller's states, texture, shader and stream as they were.
TEST_F(SpriteTest, GivesTheCallersStatesBack)
{
    IDirect3DVertexBuffer8* vb = nullptr;
    device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb);
    device->SetStreamSource(0, vb, 32);
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    device->SetTexture(0, grid);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    IDirect3DTexture8* other = MakeTexture(2, 2, D3DFMT_A8R8G8B8);
    Draw(other, nullptr, {1, 1}, {0, 0});

    DWORD v = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, DWORD(FALSE));
    device->GetRenderState(D3DRS_CULLMODE, &v);
    EXPECT_EQ(v, DWORD(D3DCULL_CW));
    device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_SELECTARG1));
    device->GetTextureStageState(0, D3DTSS_ADDRESSU, &v);
    EXPECT_EQ(v, DWORD(D3DTADDRESS_WRAP));
    device->GetVertexShader(&v);
    EXPECT_EQ(v, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    IDirect3DBaseTexture8* t = nullptr;
    device->GetTexture(0, &t);
    EXPECT_EQ(t, grid);
    if (t) t->Release();
    IDirect3DVertexBuffer8* s = nullptr;
    UINT stride = 0;
    device->GetStreamSource(0, &s, &stride);
    EXPECT_EQ(s, vb);
    EXPECT_EQ(stride, 32u);
    if (s) s->Release();
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    vb->Release();
    other->Release();
}

TEST_F(SpriteTest, RefusesANullTextureAndDrawsWithoutBegin)
{
    const Vec2 at{5, 5};
    EXPECT_EQ(sprite->Draw(nullptr, nullptr, nullptr, nullptr, 0, V(at), 0xFFFFFFFF), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->End(), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->Draw(grid, nullptr, nullptr, nullptr, 0, V(at), 0xFFFFFFFF), D3D_OK);
    EXPECT_EQ(BackPixel(5, 5), Texel(0, 0));
    EXPECT_EQ(sprite->Begin(), D3D_OK);
    EXPECT_EQ(sprite->Begin(), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->End(), D3D_OK);
}

}  // namespace
