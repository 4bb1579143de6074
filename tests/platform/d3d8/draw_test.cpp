#include "device_fixture.h"

#include "platform/d3dx8/d3dx8_core.h"

#include <string>

namespace {

struct TlVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr DWORD kTlFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class DrawTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_EQ(device->CreateVertexBuffer(8400, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
        ClearBack(0xFF000000);
    }
    void TearDown() override
    {
        if (vb) vb->Release();
        DeviceTest::TearDown();
    }

    void Write(const TlVertex* v, int count)
    {
        BYTE* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(p, v, sizeof(TlVertex) * count);
        vb->Unlock();
    }

    // Two triangles covering the pixels [x0, x1) x [y0, y1), texture corners mapped to them,
    // laid out as the font lays out its glyphs (shifted half a pixel to the pixel centres).
    static void Quad(TlVertex* q, float x0, float y0, float x1, float y1, D3DCOLOR c = 0xFFFFFFFF)
    {
        x0 -= 0.5f, y0 -= 0.5f, x1 -= 0.5f, y1 -= 0.5f;
        q[0] = {x0, y1, 0.9f, 1.0f, c, 0, 1};
        q[1] = {x0, y0, 0.9f, 1.0f, c, 0, 0};
        q[2] = {x1, y1, 0.9f, 1.0f, c, 1, 1};
        q[3] = {x1, y0, 0.9f, 1.0f, c, 1, 0};
        q[4] = {x1, y1, 0.9f, 1.0f, c, 1, 1};
        q[5] = {x0, y0, 0.9f, 1.0f, c, 0, 0};
    }

    void DrawQuad(float x0, float y0, float x1, float y1, D3DCOLOR c = 0xFFFFFFFF)
    {
        TlVertex q[6];
        Quad(q, x0, y0, x1, y1, c);
        Write(q, 6);
        device->SetVertexShader(kTlFvf);
        device->SetStreamSource(0, vb, sizeof(TlVertex));
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    }

    IDirect3DVertexBuffer8* vb = nullptr;
};

// Pre-transformed quads map texel to pixel exactly, with point sampling as the font sets it.
TEST_F(DrawTest, PretransformedQuadMapsTexelsToPixels)
{
    IDirect3DTexture8* t = MakeTexture(4, 2, D3DFMT_A8R8G8B8);
    const std::vector<DWORD> texels = {0xFF110000, 0xFF220000, 0xFF330000, 0xFF440000,
                                       0xFF001100, 0xFF002200, 0xFF003300, 0xFF004400};
    Fill32(t, texels, 4);
    device->SetTexture(0, t);
    DrawQuad(10, 20, 14, 22);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(BackPixel(10 + x, 20 + y), texels[y * 4 + x] & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(BackPixel(9, 20), 0u);
    EXPECT_EQ(BackPixel(14, 20), 0u);
    EXPECT_EQ(BackPixel(10, 22), 0u);

    // The same with linear filtering: at texel centres it reads each texel alone.
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    DrawQuad(30, 20, 34, 22);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(BackPixel(30 + x, 21), texels[4 + x] & 0xFFFFFF) << x;
    device->SetTexture(0, nullptr);
    t->Release();
}

// D3D culls counter-clockwise triangles by default, as seen on the render target.
TEST_F(DrawTest, CullsCounterClockwiseByDefault)
{
    const TlVertex clockwise[3] = {{10, 10, 0, 1, 0xFFFF0000, 0, 0}, {30, 10, 0, 1, 0xFFFF0000, 0, 0},
                                   {10, 30, 0, 1, 0xFFFF0000, 0, 0}};
    const TlVertex counter[3] = {{50, 10, 0, 1, 0xFF00FF00, 0, 0}, {50, 30, 0, 1, 0xFF00FF00, 0, 0},
                                 {70, 10, 0, 1, 0xFF00FF00, 0, 0}};
    TlVertex both[6];
    std::memcpy(both, clockwise, sizeof clockwise);
    std::memcpy(both + 3, counter, sizeof counter);
    Write(both, 6);
    device->SetVertexShader(kTlFvf);
    device->SetStreamSource(0, vb, sizeof(TlVertex));
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_EQ(BackPixel(14, 14), 0xFF0000u) << "clockwise is drawn";
    EXPECT_EQ(BackPixel(54, 14), 0u) << "counter-clockwise is culled";
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_EQ(BackPixel(54, 14), 0x00FF00u);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    ClearBack(0);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_EQ(BackPixel(14, 14), 0u);
    EXPECT_EQ(BackPixel(54, 14), 0x00FF00u);
}

// A draw takes its vertices at once: a buffer rewritten after it draws its new contents next.
TEST_F(DrawTest, BufferRewrittenBetweenDrawsDrawsBoth)
{
    DrawQuad(0, 0, 10, 10, 0xFFFF0000);
    DrawQuad(20, 0, 30, 10, 0xFF0000FF);
    EXPECT_EQ(BackPixel(5, 5), 0xFF0000u);
    EXPECT_EQ(BackPixel(25, 5), 0x0000FFu);
}

TEST_F(DrawTest, RefusesDrawsThatReadPastTheirBuffers)
{
    device->SetVertexShader(kTlFvf);
    device->SetStreamSource(0, vb, sizeof(TlVertex));
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 100), D3D_OK) << "300 vertices fill the buffer";
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 101), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 298, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 297, 1), D3D_OK);

    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    BYTE* p = nullptr;
    ib->Lock(0, 0, &p, 0);
    const WORD indices[6] = {0, 1, 2, 3, 4, 300};
    std::memcpy(p, indices, sizeof indices);
    ib->Unlock();
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3DERR_INVALIDCALL) << "no indices set";
    device->SetIndices(ib, 0);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 3, 1), D3DERR_INVALIDCALL) << "index 300";
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 6, 1), D3DERR_INVALIDCALL) << "past the indices";
    device->SetIndices(ib, 297);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3D_OK);
    device->SetIndices(ib, 298);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3DERR_INVALIDCALL) << "base vertex";
    device->SetIndices(nullptr, 0);
    ib->Release();
}

// The font's pattern: the same states recorded twice; captured, the first block holds the
// caller's values and gives them back.
TEST_F(DrawTest, StateBlocksCaptureAndApply)
{
    DWORD blocks[2] = {};
    for (DWORD& b : blocks) {
        ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAREF, 8);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        ASSERT_EQ(device->EndStateBlock(&b), D3D_OK);
    }
    DWORD v = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, DWORD(FALSE)) << "recording does not apply";
    device->SetRenderState(D3DRS_ALPHAREF, 3);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    ASSERT_EQ(device->CaptureStateBlock(blocks[0]), D3D_OK);
    ASSERT_EQ(device->ApplyStateBlock(blocks[1]), D3D_OK);
    device->GetRenderState(D3DRS_ALPHAREF, &v);
    EXPECT_EQ(v, 8u);
    ASSERT_EQ(device->ApplyStateBlock(blocks[0]), D3D_OK);
    device->GetRenderState(D3DRS_ALPHAREF, &v);
    EXPECT_EQ(v, 3u);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, DWORD(FALSE));
    device->GetTextureStageState(0, D3DTSS_MINFILTER, &v);
    EXPECT_EQ(v, DWORD(D3DTEXF_LINEAR));
    for (DWORD b : blocks) EXPECT_EQ(device->DeleteStateBlock(b), D3D_OK);
    EXPECT_EQ(device->ApplyStateBlock(blocks[0]), D3DERR_INVALIDCALL);
}

// Alpha test and blend as the font sets them; X8 textures count as opaque.
TEST_F(DrawTest, AlphaTestAndBlend)
{
    ClearBack(0xFF0000FF);
    IDirect3DTexture8* t = MakeTexture(2, 1, D3DFMT_A8R8G8B8);
    Fill32(t, {0x07FF0000, 0x80FF0000}, 2);
    device->SetTexture(0, t);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 8);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    DrawQuad(0, 0, 2, 1);
    EXPECT_EQ(BackPixel(0, 0), 0x0000FFu) << "alpha 7 fails the test";
    EXPECT_TRUE(Near(BackPixel(1, 0), 0x80007F)) << std::hex << BackPixel(1, 0);

    IDirect3DTexture8* x8 = MakeTexture(1, 1, D3DFMT_X8R8G8B8);
    Fill32(x8, {0x0000FF00}, 1);
    device->SetTexture(0, x8);
    DrawQuad(4, 0, 5, 1);
    EXPECT_EQ(BackPixel(4, 0), 0x00FF00u) << "X8 samples alpha 1";
    device->SetTexture(0, nullptr);
    t->Release();
    x8->Release();
}

// PreLoad sends what was written so far; a write after it still reaches the next draw, and
// only over its own rectangle.
TEST_F(DrawTest, WritesAfterPreLoadReachTheNextDraw)
{
    IDirect3DTexture8* t = MakeTexture(2, 1, D3DFMT_A8R8G8B8);
    Fill32(t, {0xFFFF0000, 0xFFFF0000}, 2);
    t->PreLoad();
    const RECT second{1, 0, 2, 1};
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(t->LockRect(0, &lr, &second, 0), D3D_OK);
    *static_cast<DWORD*>(lr.pBits) = 0xFF00FF00;
    t->UnlockRect(0);
    device->SetTexture(0, t);
    DrawQuad(0, 0, 2, 1);
    EXPECT_EQ(BackPixel(0, 0), 0xFF0000u);
    EXPECT_EQ(BackPixel(1, 0), 0x00FF00u);
    device->SetTexture(0, nullptr);
    t->Release();
}

// Rendering leaves what it likes in the X bits of a target; a lock sees them set in every
// pixel of the read-back, whatever the level's size.
TEST_F(DrawTest, LockAfterRenderingSetsTheUnusedBits)
{
    struct Case {
        D3DFORMAT format;
        DWORD unusedBits;
        UINT bytes;
    };
    for (const Case& c : {Case{D3DFMT_X8R8G8B8, 0xFF000000u, 4}, Case{D3DFMT_X1R5G5B5, 0x8000u, 2}}) {
        const UINT w = 7, h = 3;
        IDirect3DTexture8* t = MakeTexture(w, h, c.format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
        ASSERT_NE(t, nullptr);
        IDirect3DSurface8 *level = nullptr, *back = nullptr;
        ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
        device->GetRenderTarget(&back);
        ASSERT_EQ(device->SetRenderTarget(level, nullptr), D3D_OK);
        device->SetTexture(0, nullptr);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        DrawQuad(0, 0, float(w), float(h), 0x00FFFFFF);   // alpha 0 into the X bits
        device->SetRenderTarget(back, nullptr);
        back->Release();
        level->Release();

        D3DLOCKED_RECT lr{};
        ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        const DWORD colour = c.bytes == 4 ? 0xFFFFFFu : 0x7FFFu;
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x) {
                DWORD v = 0;
                std::memcpy(&v, static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch + x * c.bytes, c.bytes);
                EXPECT_EQ(v, colour | c.unusedBits) << std::hex << c.format << " at " << x << "," << y;
            }
        t->UnlockRect(0);
        t->Release();
    }
}

// ---- Vertex shaders ----

struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};

const DWORD kDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(3, D3DVSDT_FLOAT3),
                              D3DVSD_REG(7, D3DVSDT_FLOAT2), D3DVSD_END()};

class ShaderTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ClearBack(0xFF000000);
    }
    void TearDown() override
    {
        device->SetStreamSource(0, nullptr, 0);
        device->SetIndices(nullptr, 0);
        if (vb) vb->Release();
        if (ib) ib->Release();
        if (shader) device->DeleteVertexShader(shader);
        DeviceTest::TearDown();
    }

    DWORD Make(const std::string& source)
    {
        ID3DXBuffer *tokens = nullptr, *errors = nullptr;
        const HRESULT hr = D3DXAssembleShader(source.data(), UINT(source.size()), 0, nullptr, &tokens, &errors);
        EXPECT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "") << source;
        if (errors) errors->Release();
        if (FAILED(hr)) return 0;
        DWORD handle = 0;
        EXPECT_EQ(device->CreateVertexShader(kDeclaration, static_cast<const DWORD*>(tokens->GetBufferPointer()),
                                             &handle, 0),
                  D3D_OK);
        tokens->Release();
        return handle;
    }

    // A quad of the cube's vertex layout, indexed as the mesh holds its faces.
    void Mesh(const MeshVertex (&quad)[4])
    {
        if (!vb) device->CreateVertexBuffer(sizeof quad, 0, 0, D3DPOOL_MANAGED, &vb);
        if (!ib) device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
        BYTE* p = nullptr;
        vb->Lock(0, 0, &p, 0);
        std::memcpy(p, quad, sizeof quad);
        vb->Unlock();
        const WORD indices[6] = {0, 1, 2, 2, 1, 3};
        ib->Lock(0, 0, &p, 0);
        std::memcpy(p, indices, sizeof indices);
        ib->Unlock();
        device->SetStreamSource(0, vb, sizeof(MeshVertex));
        device->SetIndices(ib, 0);
    }

    // A quad over the whole clip space, clockwise on screen.
    void FullScreen()
    {
        Mesh({{-1, 1, 0.5f, 0, 0, 1, 0, 0}, {1, 1, 0.5f, 0, 0, 1, 1, 0}, {-1, -1, 0.5f, 0, 0, 1, 0, 1},
              {1, -1, 0.5f, 0, 0, 1, 1, 1}});
    }

    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    DWORD shader = 0;
};

// The camera's shader: c0..c3 the transposed matrix, c4 the colour factor, v7 the texture
// coordinates. A quad in world units lands on the pixels whose centres it covers.
TEST_F(ShaderTest, TransformsAQuadOntoTheExpectedPixels)
{
    shader = Make("vs.1.1\n"
                  "; the panorama shader\n"
                  "dp4 oPos.x, v0, c0\n"
                  "dp4 oPos.y, v0, c1\n"
                  "dp4 oPos.z, v0, c2\n"
                  "dp4 oPos.w, v0, c3\n"
                  "mov oD0, c4\n"
                  "mov oT0.xy, v7\n");
    ASSERT_NE(shader, 0u);
    EXPECT_EQ(shader & 1u, 1u) << "shader handles are odd";
    // Row-vector matrix M: pixel x = 10 * wx + 100.25, pixel y = 10 * wy + 50.25 (y down),
    // written as clip space for 640x480 and passed transposed, as the engine passes it.
    const float sx = 10.0f * 2 / 640, sy = -10.0f * 2 / 480;
    const float ox = (100.25f + 0.0f) * 2 / 640 - 1, oy = 1 - 50.25f * 2 / 480;
    const float rows[4][4] = {{sx, 0, 0, ox}, {0, sy, 0, oy}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    device->SetVertexShaderConstant(0, rows, 4);
    const float color[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    device->SetVertexShaderConstant(4, color, 1);
    IDirect3DTexture8* t = MakeTexture(1, 1, D3DFMT_X8R8G8B8);
    FillSolid32(t, 0xFFFFFFFF);
    device->SetTexture(0, t);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // World (0,0)..(10,5): pixels 100.25..200.25 by 50.25..100.25.
    Mesh({{0, 0, 0.5f, 0, 0, -1, 0, 0}, {10, 0, 0.5f, 0, 0, -1, 1, 0}, {0, 5, 0.5f, 0, 0, -1, 0, 1},
          {10, 5, 0.5f, 0, 0, -1, 1, 1}});
    ASSERT_EQ(device->SetVertexShader(shader), D3D_OK);
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    const DWORD lit = 0x80FF40;
    struct Case { int x, y; DWORD expected; };
    const Case cases[] = {{101, 51, lit}, {200, 100, lit}, {100, 51, 0}, {101, 50, 0}, {201, 100, 0}, {200, 101, 0}};
    for (const Case& c : cases) EXPECT_TRUE(Near(BackPixel(c.x, c.y), c.expected)) << c.x << "," << c.y;
    device->SetTexture(0, nullptr);
    t->Release();
}

// Each instruction computes what vs.1.1 says: the result goes to oD0 and is read back.
TEST_F(ShaderTest, InstructionsComputeTheirResults)
{
    // c10 = (0.25, 0.5, 0.75, 1), c11 = (0.5, 0.25, 2, 4), c12 = (0, 1, 2, 3)
    const float consts[3][4] = {{0.25f, 0.5f, 0.75f, 1.0f}, {0.5f, 0.25f, 2.0f, 4.0f}, {0.0f, 1.0f, 2.0f, 3.0f}};
    struct Case { const char* body; DWORD expected; };
    // Every program starts with r1 = c11, since an instruction reads one constant register.
    const Case cases[] = {
        {"mov oD0, c10", 0x4080BF},
        {"mov oD0, c10.zyxw", 0xBF8040},
        {"mov oD0, c10.y", 0x808080},
        {"add oD0, c10, c10.x", 0x80BFFF},
        {"sub oD0, c10.w, c10", 0xBF8040},
        {"mul oD0, c10, r1", 0x2020FF},
        {"mad r0, c10, r1, c10.x\nmov oD0, r0", 0x6060FF},
        {"mov r2, -c10\nadd oD0, c10.w, r2", 0xBF8040},
        {"dp3 oD0, c10, r1", 0xFFFFFF},
        {"mul r0, c10, c10.x\ndp4 oD0, r0, c10.xxxx", 0x282828},   // (0.0625 + 0.125 + 0.1875 + 0.25) / 4
        {"rcp oD0, c11.w", 0x404040},
        {"rsq oD0, c11.w", 0x808080},
        {"min oD0, c10, r1", 0x4040BF},
        {"max oD0, c10, r1.y", 0x4080BF},
        {"slt oD0, c10, r1", 0xFF00FF},
        {"sge oD0, c10, r1", 0x00FF00},
        {"exp oD0, -c11.w", 0x101010},                        // 2^-4
        {"log r0, c11.w\nmul oD0, r0, c10.x", 0x808080},      // log2(4) * 0.25
        {"expp r0, c11.y\nmov oD0, r0.yxzw", 0x40FFFF},        // fraction .25, 2^0, 2^.25 clamped
        {"logp r0, c11.w\nmul oD0, r0, c10.x", 0x804080},     // exponent 2, mantissa 1, log 2
        {"lit r0, c11\nmov oD0, r0.yzxw", 0x8001FF},          // y = .5, z = .25^4
        {"dst oD0, c10, r1", 0xFF20BF},                       // (1, .5 * .25, .75, 4)
        {"frc oD0, c11", 0x804000},
        {"def c20, 0.25, 0.5, 1.0, 1.0\nmov oD0, c20", 0x4080FF},
        {"mov a0.x, c12.z\nmov oD0, c[a0.x + 8]", 0x4080BF},   // c[2 + 8] = c10
        {"mov a0.x, c11.x\nmov oD0, c[a0.x + 10]", 0x4080BF},  // floor(0.5) = 0
        {"mov r2, c10\nm3x3 r0.xyz, r2, c10\nmov r0.w, c10.w\nmul oD0, r0, c10.x", 0x387080},
        {"mov r2, c10\nm4x4 r0, r2, c9\nmul oD0, r0, c10.x", 0x0078FF},   // c9 is zero
    };
    device->SetVertexShaderConstant(10, consts, 3);
    for (const Case& c : cases) {
        const std::string source = std::string("vs.1.1\nmov oPos, v0\nmov r1, c11\n") + c.body + "\n";
        const DWORD h = Make(source);
        if (!h) continue;
        ClearBack(0xFF000000);
        FullScreen();
        device->SetVertexShader(h);
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
        EXPECT_TRUE(Near(BackPixel(320, 240), c.expected)) << c.body << ": " << std::hex << BackPixel(320, 240);
        device->DeleteVertexShader(h);
    }
}

// Clip space z runs from 0 to w, as D3D's projections make it.
TEST_F(ShaderTest, ClipsDepthToZeroThroughW)
{
    shader = Make("vs.1.1\nmov oPos, v0\nmov oD0, c4\n");
    const float white[4] = {1, 1, 1, 1};
    device->SetVertexShaderConstant(4, white, 1);
    device->SetVertexShader(shader);
    struct Case { float z; bool drawn; };
    for (const Case& c : {Case{-0.01f, false}, Case{0.0f, true}, Case{0.99f, true}, Case{1.01f, false}}) {
        ClearBack(0xFF000000);
        Mesh({{-1, 1, c.z, 0, 0, 1, 0, 0}, {1, 1, c.z, 0, 0, 1, 1, 0}, {-1, -1, c.z, 0, 0, 1, 0, 1},
              {1, -1, c.z, 0, 0, 1, 1, 1}});
        ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
        EXPECT_EQ(BackPixel(320, 240), c.drawn ? 0xFFFFFFu : 0u) << "z " << c.z;
    }
}

TEST_F(ShaderTest, HandlesAndCodesAreToldApart)
{
    shader = Make("vs.1.1\nmov oPos, v0\n");
    DWORD current = 0;
    ASSERT_EQ(device->SetVertexShader(shader), D3D_OK);
    device->GetVertexShader(&current);
    EXPECT_EQ(current, shader);
    ASSERT_EQ(device->SetVertexShader(kTlFvf), D3D_OK);
    EXPECT_EQ(device->SetVertexShader(shader + 2), D3DERR_INVALIDCALL) << "an odd value that is no shader";
    const DWORD badDeclaration[] = {D3DVSD_STREAM(1), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
    const DWORD tokens[] = {D3DVS_VERSION(1, 1), D3DVS_END()};
    DWORD h = 0;
    EXPECT_EQ(device->CreateVertexShader(badDeclaration, tokens, &h, 0), D3DERR_INVALIDCALL);
    const DWORD badTokens[] = {D3DVS_VERSION(2, 0), D3DVS_END()};
    EXPECT_EQ(device->CreateVertexShader(kDeclaration, badTokens, &h, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DeleteVertexShader(shader), D3D_OK);
    EXPECT_EQ(device->DeleteVertexShader(shader), D3DERR_INVALIDCALL);
    shader = 0;
}

}  // namespace
