/*
 * Runs the timed changes between screens: fades, the cross-fade and the steps of a view movement,
 * all driven by the countdown in StepTimer. For a cross-fade StartTransfuse has CopyScreen2Texture
 * draw the current screen into ScreenDumpTex, then copies the picture band into TEMPTex.
 * OnFadeStep then thins that copy out through OnTransfuse, step by step. At counter 0 it drops the
 * flags, shows the cursor again and resumes the waiting script.
 */
#include "core/globals.h"
#include "core/log.h"
#include "platform/d3dx8/d3dx8.h"
#include "present/cube.h"

#include <cstdint>
#include <cstring>

// ---- The fade step ----

void QDX9_Cube::OnFadeStep()
{
    if (!StepTimer.Update(float(Get_Time()))) return;
    const int counter = StepTimer.Counter;
    if (isUnFade) {
        // The counter runs down to 0, so this brightens towards 1 while isFade below darkens
        // towards 0. With FadeStep 0.1 and counter 8 the colour is 0.2 here and 0.8 there.
        float f = 1.0f - float(counter) * FadeStep;
        if (f > 1.0f) f = 1.0f;
        ShaderColor[0] = ShaderColor[1] = ShaderColor[2] = ShaderColor[3] = f;
    }
    if (isFade) {
        float f = float(counter) * FadeStep;
        if (f < 0.0f) f = 0.0f;
        ShaderColor[0] = ShaderColor[1] = ShaderColor[2] = ShaderColor[3] = f;
    }
    if (isTransfuse) OnTransfuse();
    // Turns the countdown into a rising index: with GoToCount 20, counter 5 gives 15 and counter 0
    // gives 20.
    if (MouseState.isGoTo) MouseState.GoToIndex = MouseState.GoToCount - counter;
    if (counter != 0) return;

    if (isFade) {
        isFade = 0;
        Cursor.isCursorHidden = 0;
    }
    if (isUnFade) {
        isUnFade = 0;
        Cursor.isCursorHidden = 0;
    }
    if (isTransfuse) {
        isTransfuse = 0;
        Cursor.isCursorHidden = 0;
        // A cross-fade into a film ends here, its colour left: the film's end resumes the script.
        if (FullScrAnim.AVI) return;
    }
    if (MouseState.isGoTo) {
        MouseState.isGoTo = 0;
        Cursor.isCursorHidden = 0;
    }
    ShaderColor[0] = ShaderColor[1] = ShaderColor[2] = ShaderColor[3] = 1.0f;
    // Motion made during the wait must not turn the view afterwards; a held button is seen.
    GetMouseState(&Glb::Mouse_dX, &Glb::Mouse_dY);
    Glb::Mouse_dX = Glb::Mouse_dY = 0;
    // Comes last, so that whatever the script sets for the next transition is not undone by the
    // resets above.
    if (RunScript) Run_Script();
}

// ---- The screen into a texture ----

int QDX9_Cube::CopyScreen2Texture(QScreenLayoutStruct* layout)
{
    // Draws the current screen once more, into ScreenDumpTex, and answers 1 if the drawing could
    // begin. A given layout takes the place of pLayout only for that draw; the early return below
    // leaves pLayout untouched.
    IDirect3DTexture8* dump = ScreenDumpTex.Get_Texture();
    IDirect3DSurface8* surface = nullptr;
    if (!dump || FAILED(dump->GetSurfaceLevel(0, &surface))) {
        WriteLog("CopyScreen2Texture(): Error ScreenDumpTex->GetSurfaceLevel(0,)!\n");
        return 0;
    }
    if (layout) pLayout = layout;
    if (pOnRender == &QDX9_Cube::OnRenderAlphaPuzzleScreen) UpdateAlphaPuzzleLayer(1);

    int result = 0;
    ID3DXRenderToSurface* rts = Anim_Alpha.pPzzlAlphaRenderToSurface;
    if (!rts || FAILED(rts->BeginScene(surface, nullptr))) {
        WriteLog("CopyScreen2Texture(): Error Anim_Alpha.pPzzlAlphaRenderToSurface->BeginScene(TexSurface)!\n");
    } else {
        // The cursor must not be frozen into the picture, so it is hidden for this draw and gets
        // its former state back.
        const int hidden = Cursor.isCursorHidden;
        Cursor.isCursorHidden = 1;
        // No screen loaded yet: the copy keeps what the texture held.
        if (pOnRender) (this->*pOnRender)(1);
        rts->EndScene();
        Cursor.isCursorHidden = hidden;
        result = 1;
    }
    surface->Release();
    pLayout = &Layout;
    return result;
}

// ---- The cross-fade ----

void QDX9_Cube_AnimSound::StartTransfuse(int fromBlack)
{
    QScreenLayoutStruct layout640{};
    layout640.Init(640);
    WriteLog("QDX9_Cube_AnimSound::StartTransfuse():\n");
    if (fromBlack) {
        // Drawn with colour 0, the copy is meant to make the cross-fade start from black. One
        // saved component is enough because this code sets all four alike.
        const float saved = ShaderColor[0];
        ShaderColor[0] = ShaderColor[1] = ShaderColor[2] = ShaderColor[3] = 0.0f;
        CopyScreen2Texture(&layout640);
        ShaderColor[0] = ShaderColor[1] = ShaderColor[2] = ShaderColor[3] = saved;
    } else {
        CopyScreen2Texture(&layout640);
    }
    const D3DVIEWPORT8& band = layout640.ViewportPicture;
    const RECT source{LONG(band.X), LONG(band.Y), LONG(band.Width), LONG(band.Y + band.Height)};
    CopyScreenDumpTex2TEMPTex4Transfuse(source);
}

void QDX9_Cube_AnimSound::CopyScreenDumpTex2TEMPTex4Transfuse(const RECT& source)
{
    IDirect3DSurface8* dumpSurf = nullptr;
    IDirect3DSurface8* tempSurf = nullptr;
    if (!ScreenDumpTex.Get_Texture() || FAILED(ScreenDumpTex.Get_Texture()->GetSurfaceLevel(0, &dumpSurf))) {
        WriteLog("QDX9_Cube_AnimSound::CopyScreenDumpTex2TEMPTex4Transfuse: Error "
                 "ScreenDumpTex.Get_Texture()->GetSurfaceLevel(0,&ScreenDumpTex)!!\n");
        return;
    }
    if (!TEMPTex.Get_Texture() || FAILED(TEMPTex.Get_Texture()->GetSurfaceLevel(0, &tempSurf))) {
        WriteLog("QDX9_Cube_AnimSound::CopyScreenDumpTex2TEMPTex4Transfuse: Error "
                 "TEMPTex..Get_Texture()->GetSurfaceLevel(0,&TEMPTexSurf)!!\n");
        dumpSurf->Release();
        return;
    }
    // D3DX_FILTER_NONE copies pixel for pixel without scaling.
    if (FAILED(D3DXLoadSurfaceFromSurface(tempSurf, nullptr, &FullScrAnim.Rect, dumpSurf, nullptr, &source,
                                          D3DX_FILTER_NONE, 0)))
        WriteLog("QDX9_Cube_AnimSound::CopyScreenDumpTex2TEMPTex4Transfuse: Error D3DXLoadSurfaceFromSurface()!!\n");
    tempSurf->Release();
    dumpSurf->Release();
}

void QDX9_Cube_AnimSound::OnTransfuse()
{
    const RECT& rect = FullScrAnim.Rect;
    D3DLOCKED_RECT locked{};
    if (!TEMPTex.Get_Texture() || FAILED(TEMPTex.Get_Texture()->LockRect(0, &locked, &rect, 0))) {
        WriteLog("OnTransfuse(): Error TEMPTex.LockRect()!\n");
        return;
    }
    // The old picture's alpha for this step. With StartCounter 9, counter 9 gives 9 * 255 / 10 =
    // 229, counter 1 gives 25 and counter 0 gives 0. The added 1 keeps the divisor from being 0
    // for a StartCounter of 0.
    const std::uint32_t alpha = std::uint32_t(StepTimer.Counter * 255 / (StepTimer.StartCounter + 1)) << 24;
    // The rows and pixels of the locked rectangle, counted from its corner.
    auto* row = static_cast<std::uint8_t*>(locked.pBits);
    // Rows are stepped by Pitch in bytes, since a locked row can be longer than its visible
    // pixels. The loop takes four bytes a pixel and keeps the colour.
    for (LONG y = 0; y < rect.bottom - rect.top; ++y, row += locked.Pitch) {
        auto* pixel = reinterpret_cast<std::uint32_t*>(row);
        for (LONG x = 0; x < rect.right - rect.left; ++x) pixel[x] = (pixel[x] & 0x00FFFFFFu) | alpha;
    }
    TEMPTex.Get_Texture()->UnlockRect(0);
}
