// The logo film at start: played through the film handler in a loop of its own, before
// the message loop exists, until it ends or a key is pressed.
#include "core/globals.h"
#include "core/log.h"
#include "media/video/avi_class.h"
#include "platform/win32/window.h"
#include "present/cube.h"

#include <string>

void QDX9_Cube::PlayLogoAnimation()
{
    WriteLog("\nQDX9_Cube::PlayLogoAnimation(): <\n");
    // Nothing could be drawn or nothing could follow the logo.
    IDirect3DDevice8* device = Glb::g_d3d_device;
    if (ScriptManager.isLoadError || !Glb::Sprite || !device) {
        WriteLog("PlayLogoAnimation(): the logo is skipped (%s)\n",
                 ScriptManager.isLoadError ? "the game's globals or items could not be read" : "no display");
        return;
    }
    FullScrAnim.Release();
    const std::string file = std::string(GameDir) + "\\Global\\Logo\\Logo.bik";
    auto* film = new (std::nothrow) QFullAnim_AVIClass(0, file.c_str(), "", 0, 0, 0, nullptr, 0, 0);
    if (!film) {
        WriteLog("PlayLogoAnimation(): Error new QFullAnim_AVIClass(%s)!\n", file.c_str());
        return;
    }
    if (film->OpenError || !film->Video) {
        WriteLog("PlayLogoAnimation(): Error! FullScrAnim.AVI(%s)->OpenError!\n", file.c_str());
        delete film;
        return;
    }
    FullScrAnim.AVI = film;
    PrepareFilmPicture();
    pOldOnRender = pOnRender;
    pOnRender = &QDX9_Cube::OnRenderFullScrAnim;

    MSG msg{};
    while (msg.message != WM_KEYDOWN) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && (msg.message == WM_QUIT || msg.message == WM_CLOSE)) {
            // Closing the window during the logo ends the logo; the message loop sees it next.
            if (msg.message == WM_QUIT)
                PostQuitMessage(int(msg.wParam));
            else
                PostMessageA(msg.hwnd, WM_CLOSE, msg.wParam, msg.lParam);
            break;
        }
        if (FAILED(device->BeginScene())) WriteLog("Error Glb::g_d3d_device->BeginScene()!!\n");
        RenderScene();
        if (FAILED(device->EndScene())) WriteLog("Error Glb::g_d3d_device->EndScene()!!\n");
        if (FAILED(device->Present(nullptr, nullptr, nullptr, nullptr))) WriteLog("Error Glb::g_d3d_device->Present!\n");
        PostPresent_4FullAnim();
        if (!FullScrAnim.AVI) return;
    }
    FullScrAnim.AVI->isLooped = 1;
    PostPresent_4FullAnim();
    WriteLog("QDX9_Cube::PlayLogoAnimation(): >\n\n");
}
