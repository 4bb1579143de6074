// The bare panorama handler (the core level's scene, as tests and the start draw it) and the
// flat picture of the FRONT face.
#include "core/globals.h"
#include "platform/d3dx8/d3dx8.h"
#include "present/cube.h"

void QDX9_Cube::OnRenderStandIn(int)
{
    QDX9_Cube_Core::RenderScene();
}

// A flat screen's picture from the FRONT face texture: a puzzle's 800 x 500 at W / 800 below
// the top bar, a menu's 1024 x 768 at W / 1024 from the corner.
void QDX9_Cube::DrawFrontPicture(int menu, int toTexture)
{
    IDirect3DDevice8* device = Glb::g_d3d_device;
    if (!device || !pLayout) return;
    device->SetViewport(&pLayout->ViewportFull);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0);
    IDirect3DTexture8* front = Env_Cube.textures[FRONT].Get_Texture();
    ID3DXSprite* sprite = Glb::Sprite;
    if (!front || !sprite) return;
    const float w = float(pLayout->ViewportFull.Width);
    const RECT source = menu ? RECT{0, 0, 1024, 768} : RECT{0, 0, 800, 500};
    const float s = menu ? w / 1024.0f : w / 800.0f;
    const D3DXVECTOR2 scaling(s, s);
    const D3DXVECTOR2 at(0.0f, menu ? 0.0f : pLayout->PicturePos[1]);
    sprite->Begin();
    sprite->Draw(front, &source, &scaling, nullptr, 0.0f, &at, 0xFFFFFFFF);
    sprite->End();
    if (!toTexture && !Cursor.isCursorHidden) Cursor.Draw(sprite);
}

