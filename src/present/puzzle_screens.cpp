// The flat puzzle screens: the plain one, whose animations are written into its picture,
// and the alpha one, which keeps a layer of what has been burnt in and draws the running
// animations over it; the frame drawers they share with the built-in puzzles; the cursor
// moves of the flat screens.
#include "core/globals.h"
#include "core/log.h"
#include "media/video/avi_class.h"
#include "media/video/scena_avis.h"
#include "platform/d3dx8/d3dx8.h"
#include "present/cube.h"
#include "scene/cell.h"

#include <cmath>

namespace {

const RECT kPicture800x500{0, 0, 800, 500};

// The part of a frame that is drawn: one pixel short at the right and the bottom.
RECT DrawnRectOf(const QAVIClass* a)
{
    RECT r = a->Video->VideoRect;
    r.right -= 1;
    r.bottom -= 1;
    return r;
}

bool IsAlphaBink(const QAVIClass* a) { return a->Video && a->Video->VideoType == VIDEO_TYPE_BINK_ALPHA; }
bool IsOneFrameAlphaBink(const QAVIClass* a) { return IsAlphaBink(a) && a->Video->NumFrames == 1; }

// Whether the frame fits the carrier texture it is copied into; a frame that does not is
// refused and logged.
bool FitsCarrier(const QAVIClass* a, const QTexture& carrier)
{
    const RECT& r = a->Video->VideoRect;
    if (r.left >= 0 && r.top >= 0 && r.right <= LONG(carrier.width) && r.bottom <= LONG(carrier.height)) return true;
    WriteLog("DrawAVICadr(%s): Error! the frame (%ld,%ld,%ld,%ld) lies outside the %ux%u texture, not drawn\n",
             a->Video->FileName, long(r.left), long(r.top), long(r.right), long(r.bottom), unsigned(carrier.width),
             unsigned(carrier.height));
    return false;
}

void DrawSprite(IDirect3DTexture8* texture, const RECT& source, const D3DXVECTOR2* scaling, const D3DXVECTOR2& at)
{
    if (!Glb::Sprite || !texture) return;
    Glb::Sprite->Begin();
    Glb::Sprite->Draw(texture, &source, scaling, nullptr, 0.0f, &at, 0xFFFFFFFF);
    Glb::Sprite->End();
}

}  // namespace

// ---- The frame drawers ----

bool QDX9_Cube::DrawAnimationFrame(QAVIClass* a, unsigned n, const D3DXVECTOR2& at, const D3DXVECTOR2* scaling,
                                   bool blank)
{
    if (!a || !a->Video) return false;
    if (IsAlphaBink(a)) {
        QTexture& carrier = Anim_Alpha.Tex512x512[0];
        if (!carrier.Get_Texture()) {
            WriteLog("DrawAVICadr(%s): Error! Anim_Alpha.Tex512x512[0]==NULL\n", a->Video->FileName);
            return false;
        }
        if (!FitsCarrier(a, carrier)) return false;
        if (n < a->Video->NumFrames) a->PutFrame2Tex(carrier.Get_Texture(), n, &a->Video->VideoRect);
        DrawSprite(carrier.Get_Texture(), DrawnRectOf(a), scaling, at);
        return true;
    }
    QTexture& carrier = Anim_Alpha.Tex1024x1024_X8R8G8B8;
    if (!carrier.Get_Texture()) {
        WriteLog("DrawAVICadr(%s): Error! Anim_Alpha.Tex1024x1024_X8R8G8B8==NULL\n", a->Video->FileName);
        return false;
    }
    if (!FitsCarrier(a, carrier)) return false;
    if (blank && !BlankOpaqueCarrier()) return false;
    if (n < a->Video->NumFrames) a->PutFrame2Tex(carrier.Get_Texture(), n, &a->Video->VideoRect);
    DrawSprite(carrier.Get_Texture(), DrawnRectOf(a), scaling, at);
    return true;
}

bool QDX9_Cube::BlankOpaqueCarrier()
{
    IDirect3DTexture8* black = Anim_Alpha.Tex512x512_X8R8G8B8_Black.Get_Texture();
    IDirect3DTexture8* carrier = Anim_Alpha.Tex1024x1024_X8R8G8B8.Get_Texture();
    IDirect3DSurface8* from = nullptr;
    IDirect3DSurface8* to = nullptr;
    bool ok = black && carrier && SUCCEEDED(black->GetSurfaceLevel(0, &from)) && from &&
              SUCCEEDED(carrier->GetSurfaceLevel(0, &to)) && to;
    if (ok) {
        const RECT corner{0, 0, 512, 512};
        ok = SUCCEEDED(D3DXLoadSurfaceFromSurface(to, nullptr, &corner, from, nullptr, &corner, D3DX_FILTER_NONE, 0));
    }
    if (from) from->Release();
    if (to) to->Release();
    return ok;
}

void QDX9_Cube::DrawAVICadr2PuzzleTex(QAVIClass* a)
{
    if (!a || !a->Video) return;
    const unsigned end = a->isRevers ? 0 : a->Video->LastFrame;
    a->pTargetTexture = nullptr;
    DrawAnimationFrame(a, end, D3DXVECTOR2(float(a->X), float(a->Y)), nullptr, true);
}

D3DXVECTOR2 QDX9_Cube::PuzzlePlaceOf(const QAVIClass* a) const
{
    const float s = float(ScreenWidthOfLayout()) / 800.0f;
    return D3DXVECTOR2(float(a->X) * s + PuzzleOrigin().x, float(a->Y) * s + PuzzleOrigin().y);
}

D3DXVECTOR2 QDX9_Cube::PuzzleOrigin() const
{
    return D3DXVECTOR2(0.0f, float(ScreenWidthOfLayout()) / 32.0f);
}

void QDX9_Cube::DrawAVICadr2PuzzleSprite(QAVIClass* a)
{
    if (!a || !a->Video) return;
    const float s = float(ScreenWidthOfLayout()) / 800.0f;
    const D3DXVECTOR2 scaling(s, s);
    DrawAnimationFrame(a, a->CurrFrame, PuzzlePlaceOf(a), &scaling, true);
}

void QDX9_Cube::DrawAVICadr(QAVIClass* a, unsigned n)
{
    if (!a || !a->Video || n >= a->Video->NumFrames) return;
    const float s = float(ScreenWidthOfLayout()) / 800.0f;
    const D3DXVECTOR2 scaling(s, s);
    DrawAnimationFrame(a, n, PuzzlePlaceOf(a), &scaling, false);
}

// ---- The alpha layer ----

void QDX9_Cube::RenderPuzzleAVIs()
{
    // Sprites shown since the last frame are burnt in once.
    for (int i = 0; i < StartSprites.Size(); ++i) {
        QSpriteClass* sprite = StartSprites[i];
        if (!sprite || !sprite->SpriteTex) continue;
        DrawSprite(sprite->SpriteTex, sprite->SrcRect, nullptr, D3DXVECTOR2(float(sprite->X), float(sprite->Y)));
    }
    // By index with the count read again: a resumed script may change the lists.
    for (int i = 0; i < SceneMedia.Play_AVIs.Size(); ++i) {
        QAVIClass* a = SceneMedia.Play_AVIs[i];
        if (!a || !a->Video) continue;
        a->CalcCurrFrame(CurrFrameTime);
        if (IsOneFrameAlphaBink(a)) {
            QTexture& carrier = Anim_Alpha.Tex512x512[0];
            if (carrier.Get_Texture() && FitsCarrier(a, carrier)) {
                a->PutFrame2Tex(carrier.Get_Texture(), a->CurrFrame, &a->Video->VideoRect);
                DrawSprite(carrier.Get_Texture(), DrawnRectOf(a), nullptr, D3DXVECTOR2(float(a->X), float(a->Y)));
            }
        }
        if (!a->isLooped) continue;
        a->CurrFrame = a->isRevers ? 0 : a->Video->LastFrame;
        if (!IsAlphaBink(a)) DrawAVICadr2PuzzleTex(a);
    }
    for (int i = 0; i < SceneMedia.Fon_AVIs.Size(); ++i) {
        QAVIClass* a = SceneMedia.Fon_AVIs[i];
        if (!a || !a->Video) continue;
        a->CalcCurrFrame(CurrFrameTime);
        if (!a->isLooped) continue;
        a->CurrFrame = a->isRevers ? 0 : a->Video->LastFrame;
        if (IsOneFrameAlphaBink(a)) continue;
        auto* fon = dynamic_cast<QFon_AVIClass*>(a);
        const int wasQueried = fon ? fon->isSuspendQuery : 0;
        DrawAVICadr2PuzzleTex(a);
        QueueAnimSound(a);
        ResumeAfterSuspension(wasQueried, a);  // a is not touched after this
    }
}

// ---- The handlers ----

void QDX9_Cube::ClearFlatScreenBars()
{
    IDirect3DDevice8* device = Glb::g_d3d_device;
    ClearBars(device);
}

void QDX9_Cube::SetFlatScreenStates()
{
    IDirect3DDevice8* device = Glb::g_d3d_device;
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    vertex_shader.Set();
    device->SetVertexShaderConstant(4, ShaderColor, 1);
    device->SetVertexShaderConstant(0, &Glb::matWVP, 4);
}

void QDX9_Cube::DrawFlatCrossFade(const RECT& source)
{
    if (!isTransfuse) return;
    const D3DXVECTOR2 scaling(FullScrAnim.ScaleX, FullScrAnim.ScaleY);
    DrawSprite(TEMPTex.Get_Texture(), source, &scaling, D3DXVECTOR2(pLayout->PicturePos[0], pLayout->PicturePos[1]));
}

void QDX9_Cube::FlatScreenCursor()
{
    if (IsPanelOpen()) return;
    // A read that fails moves nothing.
    Glb::Mouse_dX = Glb::Mouse_dY = 0;
    GetMouseState(&Glb::Mouse_dX, &Glb::Mouse_dY);
    if (const QOnMouseMoveFunc move = pOnMouseMove) (this->*move)(&Glb::X_x, &Glb::Y_y, Glb::Mouse_dX, Glb::Mouse_dY);
    Cursor.Pos[0] = pLayout->PicturePos[0] + float(Glb::X_x);
    Cursor.Pos[1] = pLayout->PicturePos[1] + float(Glb::Y_y);
    if (!Cursor.isCursorHidden) CheckAndDrawCursor();
    DrawPlayedSubTitres();
}

void QDX9_Cube::OnRenderPuzzleScreen(int toTexture)
{
    UpdateAVICadrs2Textures(toTexture);
    if (!Glb::g_d3d_device || !pLayout) return;
    ClearFlatScreenBars();
    Glb::g_d3d_device->SetViewport(&pLayout->ViewportPicture);
    SetFlatScreenStates();
    const float s = float(ScreenWidthOfLayout()) / 800.0f;
    const D3DXVECTOR2 scaling(s, s);
    DrawSprite(Env_Cube.textures[FRONT].Get_Texture(), kPicture800x500, &scaling, PuzzleOrigin());
    DrawFlatCrossFade(FullScrAnim.Rect);
    FlatScreenCursor();
}

D3DVIEWPORT8 QDX9_Cube::AlphaPuzzleViewport() const
{
    const int w = ScreenWidthOfLayout();
    const int h = w * 400 / 640;
    // Two lines shorter than the band: 398 at 640, 638 at 1024.
    const DWORD height = DWORD(float(h) - 1.15f);
    return D3DVIEWPORT8{0, DWORD(pLayout ? pLayout->PicturePos[1] : 0.0f), DWORD(w), height, 0.0f, 0.0f};
}

void QDX9_Cube::OnRenderAlphaPuzzleScreen(int toTexture)
{
    BeginAnimationPass(toTexture);
    if (!Glb::g_d3d_device || !pLayout) return;
    ClearFlatScreenBars();
    const D3DVIEWPORT8 viewport = AlphaPuzzleViewport();
    Glb::g_d3d_device->SetViewport(&viewport);
    SetFlatScreenStates();
    const float s = float(ScreenWidthOfLayout()) / 800.0f;
    const D3DXVECTOR2 scaling(s, s);
    DrawSprite(Anim_Alpha.TexPzzlAlphaRender.Get_Texture(), kPicture800x500, &scaling, PuzzleOrigin());
    for (int i = 0; i < SceneMedia.Play_AVIs.Size(); ++i) {
        QAVIClass* a = SceneMedia.Play_AVIs[i];
        if (!a || !a->Video) continue;
        // A finished opaque animation is in the layer already; a one-frame alpha Bink is
        // drawn into the layer every frame.
        if (IsAlphaBink(a) ? !IsOneFrameAlphaBink(a) : !a->isLooped) DrawAVICadr2PuzzleSprite(a);
    }
    for (int i = 0; i < SceneMedia.Fon_AVIs.Size(); ++i) {
        QAVIClass* a = SceneMedia.Fon_AVIs[i];
        if (!a || !a->Video) continue;
        if (!a->isLooped || IsOneFrameAlphaBink(a)) DrawAVICadr2PuzzleSprite(a);
    }
    RECT source = FullScrAnim.Rect;
    source.bottom -= 3;
    DrawFlatCrossFade(source);
    FlatScreenCursor();
}

// ---- The cursor on flat screens ----

namespace {

void LimitFlatCursor(int width, int heightPer640)
{
    const double maxY = double(width * heightPer640 / 640);
    if (Glb::Y_y > maxY) Glb::Y_y = maxY;
    if (Glb::Y_y < 0) Glb::Y_y = 0;
    if (Glb::X_x > width) Glb::X_x = width;
    if (Glb::X_x < 0) Glb::X_x = 0;
}

}  // namespace

D3DXMATRIX QDX9_Cube::OnMouseMove_Puzzle(double*, double*, int dX, int dY)
{
    const float sx = pLayout ? pLayout->Scale800[0] : 1.0f;
    const float sy = pLayout ? pLayout->Scale800[1] : 1.0f;
    Glb::X_x += dX * 1.1 * sx;
    Glb::Y_y += dY * 1.1 * sy;
    LimitFlatCursor(ScreenWidthOfLayout(), 400);
    return Glb::matWorld;
}

D3DXMATRIX QDX9_Cube::OnMouseMove_Menu(double*, double*, int, int)
{
    const float sx = pLayout ? pLayout->Scale1024[0] : 1.0f;
    const float sy = pLayout ? pLayout->Scale1024[1] : 1.0f;
    Glb::X_x += Glb::Mouse_dX * 1.1 * sx;
    Glb::Y_y += Glb::Mouse_dY * 1.1 * sy;
    LimitFlatCursor(ScreenWidthOfLayout(), 480);
    return Glb::matWorld;
}

void QDX9_Cube::SetCellsCursors() { SetEdgeCursors(); }
