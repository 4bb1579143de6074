// The sprite: one textured quad per Draw, as pre-transformed vertices through the device.
#include "platform/win32/com_object.h"
#include "platform/d3dx8/d3dx8_core.h"
#include "platform/d3dx8/d3dx8_math.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace d3dx8 {
namespace {

struct SpriteVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr DWORD kSpriteFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The states the sprite sets in Begin and gives back in End.
void RecordSpriteStates(IDirect3DDevice8* d, IDirect3DBaseTexture8* texture)
{
    d->SetTexture(0, texture);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);   // a mirrored sprite turns its quad over
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    d->SetRenderState(D3DRS_CLIPPING, TRUE);
    d->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

class Sprite final : public win32::ComObject<ID3DXSprite> {
public:
    explicit Sprite(IDirect3DDevice8* device) : device_(device) { device_->AddRef(); }

    HRESULT Init()
    {
        HRESULT hr = device_->CreateVertexBuffer(4 * sizeof(SpriteVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                                 kSpriteFvf, D3DPOOL_DEFAULT, &vertices_);
        if (FAILED(hr)) return hr;
        for (DWORD* block : {&savedBlock_, &spriteBlock_}) {
            if (FAILED(hr = device_->BeginStateBlock())) return hr;
            RecordSpriteStates(device_, nullptr);
            if (FAILED(hr = device_->EndStateBlock(block))) return hr;
        }
        return D3D_OK;
    }

    HRESULT GetDevice(IDirect3DDevice8** device) override
    {
        if (!device) return D3DERR_INVALIDCALL;
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }

    HRESULT Begin() override
    {
        if (begun_) return D3DERR_INVALIDCALL;
        device_->CaptureStateBlock(savedBlock_);
        device_->ApplyStateBlock(spriteBlock_);
        device_->GetVertexShader(&savedShader_);
        device_->GetStreamSource(0, &savedStream_, &savedStride_);
        device_->SetVertexShader(kSpriteFvf);
        device_->SetStreamSource(0, vertices_, sizeof(SpriteVertex));
        begun_ = true;
        return D3D_OK;
    }

    HRESULT Draw(IDirect3DTexture8* texture, const RECT* srcRect, const D3DXVECTOR2* scaling,
                 const D3DXVECTOR2* rotationCenter, FLOAT rotation, const D3DXVECTOR2* translation,
                 D3DCOLOR color) override
    {
        if (!texture) return D3DERR_INVALIDCALL;
        D3DSURFACE_DESC desc{};
        if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) return D3DERR_INVALIDCALL;
        const bool implicit = !begun_;
        if (implicit) Begin();

        RECT r{0, 0, LONG(desc.Width), LONG(desc.Height)};
        if (srcRect) r = *srcRect;
        const float w = float(r.right - r.left), h = float(r.bottom - r.top);
        float sx = 1.0f, sy = 1.0f, cx = 0.0f, cy = 0.0f, tx = 0.0f, ty = 0.0f;
        Read(scaling, sx, sy);
        Read(rotationCenter, cx, cy);
        Read(translation, tx, ty);
        const float c = std::cos(rotation), s = std::sin(rotation);
        const float u0 = float(r.left) / float(desc.Width), u1 = float(r.right) / float(desc.Width);
        const float v0 = float(r.top) / float(desc.Height), v1 = float(r.bottom) / float(desc.Height);
        const float corners[4][4] = {{0, 0, u0, v0}, {w, 0, u1, v0}, {0, h, u0, v1}, {w, h, u1, v1}};
        SpriteVertex quad[4];
        for (int i = 0; i < 4; ++i) {
            // Scaled, turned about the centre, moved; then half a pixel back, so that an
            // unscaled sprite puts each texel on one pixel.
            const float px = corners[i][0] * sx - cx, py = corners[i][1] * sy - cy;
            quad[i] = {px * c - py * s + cx + tx - 0.5f, px * s + py * c + cy + ty - 0.5f, 0.0f, 1.0f, color,
                       corners[i][2], corners[i][3]};
        }
        BYTE* data = nullptr;
        HRESULT hr = vertices_->Lock(0, 0, &data, D3DLOCK_DISCARD);
        if (SUCCEEDED(hr)) {
            std::memcpy(data, quad, sizeof quad);
            vertices_->Unlock();
            device_->SetTexture(0, texture);
            // Over an opaque sprite the blend gives the source unchanged: drawn without it.
            const bool opaque = IsOpaque(desc.Format, color);
            if (opaque) device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            hr = device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
            if (opaque) device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        }
        if (implicit) End();
        return hr;
    }

    HRESULT End() override
    {
        if (!begun_) return D3DERR_INVALIDCALL;
        begun_ = false;
        device_->ApplyStateBlock(savedBlock_);
        device_->SetVertexShader(savedShader_);
        device_->SetStreamSource(0, savedStream_, savedStride_);
        if (savedStream_) savedStream_->Release();
        savedStream_ = nullptr;
        return D3D_OK;
    }

    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    ~Sprite() override
    {
        if (begun_) End();
        if (savedBlock_) device_->DeleteStateBlock(savedBlock_);
        if (spriteBlock_) device_->DeleteStateBlock(spriteBlock_);
        if (vertices_) vertices_->Release();
        device_->Release();
    }

    // A texture without alpha drawn with full alpha through the sprite's own blend and alpha
    // states: every pixel's alpha is one, so the blend leaves the source as it is.
    bool IsOpaque(D3DFORMAT format, D3DCOLOR color) const
    {
        if ((color >> 24) != 0xFF) return false;
        if (format != D3DFMT_X8R8G8B8 && format != D3DFMT_R5G6B5 && format != D3DFMT_X1R5G5B5 &&
            format != D3DFMT_R8G8B8)
            return false;
        struct Want {
            D3DRENDERSTATETYPE state;
            DWORD value;
        };
        for (const Want& w : {Want{D3DRS_ALPHABLENDENABLE, TRUE}, Want{D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                              Want{D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, Want{D3DRS_BLENDOP, D3DBLENDOP_ADD}}) {
            DWORD v = 0;
            if (FAILED(device_->GetRenderState(w.state, &v)) || v != w.value) return false;
        }
        DWORD op = 0, arg1 = 0, arg2 = 0;
        device_->GetTextureStageState(0, D3DTSS_ALPHAOP, &op);
        device_->GetTextureStageState(0, D3DTSS_ALPHAARG1, &arg1);
        device_->GetTextureStageState(0, D3DTSS_ALPHAARG2, &arg2);
        return op == D3DTOP_MODULATE && arg1 == D3DTA_TEXTURE && arg2 == D3DTA_DIFFUSE;
    }

    static void Read(const D3DXVECTOR2* v, float& x, float& y)
    {
        if (!v) return;
        x = v->x;
        y = v->y;
    }

    IDirect3DDevice8* device_;
    IDirect3DVertexBuffer8* vertices_ = nullptr;
    DWORD savedBlock_ = 0, spriteBlock_ = 0;
    DWORD savedShader_ = 0;
    IDirect3DVertexBuffer8* savedStream_ = nullptr;
    UINT savedStride_ = 0;
    bool begun_ = false;
};

}  // namespace
}  // namespace d3dx8

HRESULT WINAPI D3DXCreateSprite(IDirect3DDevice8* device, LPD3DXSPRITE* sprite)
{
    if (!sprite) return D3DERR_INVALIDCALL;
    *sprite = nullptr;
    if (!device) return D3DERR_INVALIDCALL;
    auto* s = new d3dx8::Sprite(device);
    const HRESULT hr = s->Init();
    if (FAILED(hr)) {
        s->Release();
        return hr;
    }
    *sprite = s;
    return D3D_OK;
}
