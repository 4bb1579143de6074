/*
 * Runs one frame, from the device check to the mouse. Render leaves early while the device is
 * missing or lost, refreshes the alpha puzzle layer in its own render target, then draws the
 * screen and retires ended animations inside one device scene. After Present it does the follow-up
 * work and offers the mouse to one consumer after another until one takes it.
 */
#include "core/globals.h"
#include "core/log.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/dxerr8/dxerr8.h"
#include "platform/win32/time.h"
#include "present/cube.h"

#include <vector>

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

void QDX9_Cube::OnClose_PlayAVI_Sinhro_With_Sprite()
{
    QAVIArrayClass& played = SceneMedia.Play_AVIs;
    if (played.Size() == 0) return;
    // Forgetting comes before removal: afterwards the list could no longer tell which animations
    // had finished.
    ForgetFinishedAnimations(played);
    std::vector<int> spriteNums;
    int count = 0;
    if (played.DeleteFinishedSinhro(mapAVI2Sprite, spriteNums, count) && FullScrAnim.SubTitres) {
        WriteLog("OnClose_PlayAVI_Sinhro_With_Sprite(): Delete FullScrAnim.SubTitres for Play AVI!\n");
        FullScrAnim.ReleaseSubTitres();
    }
    // Bounded by both the reported count and the vector's length: a count of 3 with 2 numbers
    // stored handles 2.
    for (int i = 0; i < count && i < int(spriteNums.size()); ++i) {
        const int n = spriteNums[std::size_t(i)];
        QSpriteClass* sprite = SceneMedia.Sprites[n];
        if (!sprite) continue;
        if (QSprite_NameHas(sprite->FileName, "_a.bik"))
            ShowAlphaSprite(n);
        else
            ShowSprite(n);
    }
}

void QDX9_Cube::DeleteFinishedMoovedAVIs()
{
    QAVIArrayClass& moving = SceneMedia.Mooved_AVIs;
    if (moving.Size() == 0) return;
    ForgetFinishedAnimations(moving);
    moving.DeleteFinished();
}

BOOL QDX9_Cube::Render()
{
    IDirect3DDevice8* device = Glb::g_d3d_device;
    if (!device) {
        // Without a device nothing here waits for the display, so the pause keeps the caller's
        // loop from spinning.
        Sleep(16);
        return TRUE;
    }
    const HRESULT level = device->TestCooperativeLevel();
    if (level == D3DERR_DEVICELOST) return TRUE;
    if (level == D3DERR_DEVICENOTRESET) {
        // The device can be reset now; FALSE goes back to the caller only when that restore fails.
        Sleep(100);
        return QDX9_Cube::RestoreScreen() ? TRUE : FALSE;
    }

    // Done before the device's BeginScene, because the render target helper opens a scene of its
    // own and Direct3D scenes do not nest.
    if (pOnRender == &QDX9_Cube::OnRenderAlphaPuzzleScreen) UpdateAlphaPuzzleLayer(0);

    if (FAILED(device->BeginScene())) {
        WriteLog("Error Glb::g_d3d_device->BeginScene()!!\n");
    } else {
        QDX9_Cube::RenderScene();
        OnClose_PlayAVI_Sinhro_With_Sprite();
        DeleteFinishedMoovedAVIs();
        if (FAILED(device->EndScene())) WriteLog("Error Glb::g_d3d_device->EndScene()!!\n");
    }
    if (FAILED(device->Present(nullptr, nullptr, nullptr, nullptr))) WriteLog("Error Glb::g_d3d_device->Present!\n");

    QDX9_Cube::PostRender();

    // The mouse: a film keeps it to itself, and so does the main menu's start animation.
    if (FullScrAnim.AVI) return TRUE;
    if (Menu.VortexTex.Get_Texture() && Menu.StartMenuDDD) return TRUE;
    if (Check_Mouse()) return TRUE;
    if (!MouseState.isMouseOn) return TRUE;
    if (IsPanelOpen()) {
        if (Check_Mouse_In_PredmetsPanel()) return TRUE;
    } else if (Check_Cursor_in_Cell_AND_Mouse_Left_Button_Press()) {
        return TRUE;
    }
    Check_Mouse_Right_Button_Press();
    // Reached only when no check above took the mouse; the early returns leave ButtonState as it
    // is.
    MouseState.ButtonState = 0;
    return TRUE;
}
