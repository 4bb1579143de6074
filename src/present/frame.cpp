#include "core/globals.h"
#include "core/log.h"
#include "core/placeholder.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/dxerr8/dxerr8.h"
#include "platform/win32/time.h"
#include "present/cube.h"

void QDX9_Cube::UpdateAlphaPuzzleLayer(int toTexture)
{
    ID3DXRenderToSurface* rts = Anim_Alpha.pPzzlAlphaRenderToSurface;
    // A layer whose render target could not be made is never updated.
    const HRESULT hr = rts ? rts->BeginScene(Anim_Alpha.PzzlAlphaRenderSurf, nullptr) : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
        WriteLog("QDX9_Cube::OnRenderPuzzle(%d): Error: "
                 "Anim_Alpha.pPzzlAlphaRenderToSurface->BeginScene(Anim_Alpha.PzzlAlphaRenderSurf,NULL)== %s!!!\n",
                 toTexture, DXGetErrorString8(hr));
        return;
    }
    UpdateAVICadrs2Textures(toTexture);
    RenderPuzzleAVIs();
    rts->EndScene();
}

BOOL QDX9_Cube::Render()
{
    IDirect3DDevice8* device = Glb::g_d3d_device;
    if (!device) {
        Sleep(16);
        return TRUE;
    }
    const HRESULT level = device->TestCooperativeLevel();
    if (level == D3DERR_DEVICELOST) return TRUE;
    if (level == D3DERR_DEVICENOTRESET) {
        Sleep(100);
        return QDX9_Cube::RestoreScreen() ? TRUE : FALSE;
    }

    if (pOnRender == &QDX9_Cube::OnRenderAlphaPuzzleScreen) UpdateAlphaPuzzleLayer(0);

    if (FAILED(device->BeginScene())) {
        WriteLog("Error Glb::g_d3d_device->BeginScene()!!\n");
    } else {
        const int index = Glb::ResolutionIndex(Glb::ResolutionNum);
        if (Glb::ScreenWidths[index] == 1280) {
            // The 5:4 screen's rows below the 4:3 area.
            const D3DVIEWPORT8 strip{0, 900, 1280, 124, 0.0f, 0.0f};
            device->SetViewport(&strip);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0);
            device->SetViewport(&pLayout->ViewportPicture);
        }
        if (pOnRender) (this->*pOnRender)(0);
        // The inventory panel and the notebook opening animation come with their screens;
        // so do the played and moving animations whose end the frame clears up.
        PlaceholderStep("OnClose_PlayAVI_Sinhro_With_Sprite");
        if (FAILED(device->EndScene())) WriteLog("Error Glb::g_d3d_device->EndScene()!!\n");
    }
    if (FAILED(device->Present(nullptr, nullptr, nullptr, nullptr))) WriteLog("Error Glb::g_d3d_device->Present!\n");

    QDX9_Cube::PostRender();

    // The mouse. (A film and the main menu's start animation, which keep the mouse to
    // themselves, come with their screens.)
    if (Check_Mouse()) return TRUE;
    if (!MouseState.isMouseOn) return TRUE;
    if (Check_Cursor_in_Cell_AND_Mouse_Left_Button_Press()) return TRUE;
    Check_Mouse_Right_Button_Press();
    MouseState.ButtonState = 0;
    return TRUE;
}
