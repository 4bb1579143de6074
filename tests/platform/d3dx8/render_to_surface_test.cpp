#include "../d3d8/device_fixture.h"

#include "platform/d3dx8/d3dx8_core.h"
#include "platform/d3dx8/d3dx8_math.h"

namespace {

using Vec2 = D3DXVECTOR2;
const D3DXVECTOR2* V(const Vec2& v) { return &v; }

class RenderToSurfaceTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
        ASSERT_EQ(D3DXCreateRenderToSurface(device, 64, 64, D3DFMT_X8R8G8B8, FALSE, D3DFMT_UNKNOWN, &rts), D3D_OK);
        red = MakeTexture(4, 4, D3DFMT_A8R8G8B8);
        FillSolid32(red, 0xFFFF0000);
    }
    void TearDown() override
    {
        red->Release();
        EXPECT_EQ(rts->Release(), 0u);
        sprite->Release();
        DeviceTest::TearDown();
    }

    void DrawRed(Vec2 at)
    {
        sprite->Begin();
        sprite->Draw(red, nullptr, nullptr, nullptr, 0, V(at), 0xFFFFFFFF);
        sprite->End();
    }

    ID3DXSprite* sprite = nullptr;
    ID3DXRenderToSurface* rts = nullptr;
    IDirect3DTexture8* red = nullptr;
};

// Into its own render target: the result stays there, the device's target and viewport come
// back, and a later scene draws over what the earlier one left.
TEST_F(RenderToSurfaceTest, RendersIntoItsOwnTargetWhoseContentPersists)
{
    IDirect3DTexture8* layer = MakeTexture(64, 64, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DSurface8* surface = nullptr;
    layer->GetSurfaceLevel(0, &surface);
    const D3DVIEWPORT8 picture{0, 20, 640, 400, 0.0f, 0.0f};
    device->SetViewport(&picture);

    ASSERT_EQ(device->BeginScene(), D3D_OK);   // inside the frame's own scene
    ASSERT_EQ(rts->BeginScene(surface, nullptr), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 0.0f, 0);
    DrawRed({2, 3});
    ASSERT_EQ(rts->EndScene(), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);

    EXPECT_EQ(Pixel32(surface, 0, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Pixel32(surface, 63, 63) & 0xFFFFFF, 0x00FF00u) << "a null viewport is the whole surface";
    EXPECT_EQ(Pixel32(surface, 2, 3) & 0xFFFFFF, 0xFF0000u);
    IDirect3DSurface8* target = nullptr;
    device->GetRenderTarget(&target);
    IDirect3DSurface8* back = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(target, back);
    target->Release();
    back->Release();
    D3DVIEWPORT8 vp{};
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Y, 20u);
    EXPECT_EQ(vp.Height, 400u);

    ASSERT_EQ(rts->BeginScene(surface, nullptr), D3D_OK);
    DrawRed({40, 40});
    ASSERT_EQ(rts->EndScene(), D3D_OK);
    EXPECT_EQ(Pixel32(surface, 2, 3) & 0xFFFFFF, 0xFF0000u) << "the first scene's drawing is still there";
    EXPECT_EQ(Pixel32(surface, 41, 41) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel32(surface, 30, 30) & 0xFFFFFF, 0x00FF00u);
    surface->Release();
    layer->Release();
}

// Onto levels of managed textures of another format and size than the object's: an X8
// screen copy and a 16-bit face.
TEST_F(RenderToSurfaceTest, RendersOntoManagedTexturesOfAnyFormat)
{
    IDirect3DTexture8* dump = MakeTexture(128, 32, D3DFMT_X8R8G8B8);
    IDirect3DTexture8* face = MakeTexture(16, 16, D3DFMT_R5G6B5);
    IDirect3DTexture8* green = MakeTexture(2, 2, D3DFMT_A8R8G8B8);
    FillSolid32(green, 0xFF00FF00);
    IDirect3DSurface8 *dumpLevel = nullptr, *faceLevel = nullptr;
    dump->GetSurfaceLevel(0, &dumpLevel);
    face->GetSurfaceLevel(0, &faceLevel);

    ASSERT_EQ(rts->BeginScene(dumpLevel, nullptr), D3D_OK);
    DrawRed({120, 28});
    ASSERT_EQ(rts->EndScene(), D3D_OK);
    EXPECT_EQ(Pixel32(dumpLevel, 123, 31), 0xFFFF0000u);
    EXPECT_EQ(Pixel32(dumpLevel, 119, 28), 0xFF000000u) << "untouched pixels keep the texture's zero, X set";

    const D3DVIEWPORT8 half{0, 0, 16, 8, 0.0f, 0.0f};
    ASSERT_EQ(rts->BeginScene(faceLevel, &half), D3D_OK);
    sprite->Begin();
    const Vec2 scale{8, 8}, at{0, 0}, below{0, 8};
    sprite->Draw(green, nullptr, V(scale), nullptr, 0, V(at), 0xFFFFFFFF);
    sprite->Draw(red, nullptr, V(scale), nullptr, 0, V(below), 0xFFFFFFFF);   // outside the viewport
    sprite->End();
    ASSERT_EQ(rts->EndScene(), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(face->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto word = [&](int x, int y) { return reinterpret_cast<const WORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x]; };
    EXPECT_EQ(word(0, 0), 0x07E0);
    EXPECT_EQ(word(15, 7), 0x07E0);
    EXPECT_EQ(word(0, 8), 0x0000);
    face->UnlockRect(0);

    // What was rendered is what a lock sees and changes, and the next draw shows the change.
    ASSERT_EQ(dump->LockRect(0, &lr, nullptr, 0), D3D_OK);
    const DWORD blue = 0xFF0000FF;
    std::memcpy(lr.pBits, &blue, 4);
    dump->UnlockRect(0);
    sprite->Begin();
    const Vec2 corner{300, 300};
    sprite->Draw(dump, nullptr, nullptr, nullptr, 0, V(corner), 0xFFFFFFFF);
    sprite->End();
    EXPECT_EQ(BackPixel(300, 300), 0x0000FFu);
    EXPECT_EQ(BackPixel(423, 331), 0xFF0000u);

    dumpLevel->Release();
    faceLevel->Release();
    for (auto* t : {dump, face, green}) t->Release();
}

TEST_F(RenderToSurfaceTest, RefusesWhatItCannotDo)
{
    EXPECT_EQ(rts->BeginScene(nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(rts->EndScene(), D3DERR_INVALIDCALL);
    IDirect3DTexture8* t = MakeTexture(8, 8, D3DFMT_X8R8G8B8);
    IDirect3DSurface8* s = nullptr;
    t->GetSurfaceLevel(0, &s);
    const D3DVIEWPORT8 outside{0, 0, 9, 8, 0.0f, 0.0f};
    EXPECT_EQ(rts->BeginScene(s, &outside), D3DERR_INVALIDCALL);
    D3DVIEWPORT8 vp{};
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 640u) << "a failed BeginScene leaves the device as it was";
    ASSERT_EQ(rts->BeginScene(s, nullptr), D3D_OK);
    EXPECT_EQ(rts->BeginScene(s, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(rts->EndScene(), D3D_OK);
    s->Release();
    t->Release();
    ID3DXRenderToSurface* deep = nullptr;
    EXPECT_EQ(D3DXCreateRenderToSurface(device, 8, 8, D3DFMT_X8R8G8B8, TRUE, D3DFMT_UNKNOWN, &deep), D3DERR_INVALIDCALL);
    D3DXRTS_DESC desc{};
    rts->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
}

// D3DXCreateTexture: default sizes, a DEFAULT-pool texture that starts black.
TEST_F(RenderToSurfaceTest, CreateTextureStartsEmpty)
{
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 512, 512, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &t), D3D_OK);
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    IDirect3DSurface8* s = nullptr;
    t->GetSurfaceLevel(0, &s);
    EXPECT_EQ(Pixel32(s, 511, 511) & 0xFFFFFF, 0u);
    s->Release();
    t->Release();
    ASSERT_EQ(D3DXCreateTexture(device, D3DX_DEFAULT, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &t), D3D_OK);
    t->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Height, 256u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(t->GetLevelCount(), 1u);
    t->Release();
    EXPECT_EQ(D3DXCreateTexture(nullptr, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
}

}  // namespace
