// The sprites whose pictures are frame 0 of an alpha video of the scene's video pack.
#include "media/sprite.h"

#include "core/globals.h"
#include "core/log.h"
#include "media/video/avi_class.h"
#include "platform/d3dx8/d3dx8.h"

#include <cstdio>

IDirect3DTexture8* QSprite_LoadAlphaBINKFrame0(const char* fileName, D3DFORMAT format, QPackSceneFiles* videoPack,
                                               UINT& width, UINT& height, int& error)
{
    width = height = 0;
    if (!QSprite_NameHas(fileName, ".bik") || !QSprite_NameHas(fileName, "a_")) {
        error = 1;
        return nullptr;
    }
    const BYTE* data = videoPack ? videoPack->GetMemPtr4File(fileName) : nullptr;
    if (!data) {
        error = 2;
        return nullptr;
    }
    // A passing animation with no target texture: it leaves nothing behind when it goes.
    QMemPlay_BINK_External_Class video(0, data, "", 0, 0, 0, nullptr, 0, 0, fileName);
    if (video.OpenError || !video.Video) {
        error = 3;
        return nullptr;
    }
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(D3DXCreateTexture(Glb::g_d3d_device, video.Video->Width, video.Video->Height, 1, 0, format,
                                 D3DPOOL_MANAGED, &texture)) ||
        !texture) {
        error = 4;
        return nullptr;
    }
    width = video.Video->Width;
    height = video.Video->Height;
    if (video.Video->NumFrames > 0) {
        const RECT rect{0, 0, LONG(width), LONG(height)};
        video.PutFrame2Tex(texture, 0, &rect);
    }
    error = 0;
    return texture;
}

QAlphaBINKSpriteClass::QAlphaBINKSpriteClass(const char* fileName, D3DFORMAT format, int x, int y, int face,
                                             D3DCOLOR colorKey, QPackSceneFiles* videoPack)
    : QSpriteClass(D3DFMT_X8R8G8B8, x, y, face, nullptr)
{
    isHide = 0;
    UINT width = 0, height = 0;
    int error = 0;
    SpriteTex = QSprite_LoadAlphaBINKFrame0(fileName, format, videoPack, width, height, error);
    switch (error) {
    case 1:
        WriteLog("AlphaBINKSpriteClass::QAlphaBINKSpriteClass(): Error fileName(%s) is not BINK or this BINK is not "
                 "alphablending!\n",
                 fileName);
        return;
    case 2:
        WriteLog("QAlphaBINKSpriteClass::QAlphaBINKSpriteClass(): Error!: GetMemPtr4File(%s)==NULL!\n", fileName);
        return;
    case 3:
        WriteLog("QAlphaBINKSpriteClass::QAlphaBINKSpriteClass(): Error QAVIClass Bink() for Sprite(%s)\n", fileName);
        return;
    case 4:
        WriteLog("AlphaBINKSpriteClass::QAlphaBINKSpriteClass(): Error D3DXCreateTexture Sprite(%s)\n", fileName);
        return;
    default:
        break;
    }
    SetLoaded(fileName, format, colorKey, width, height);
    isLoadError = 0;
}

QActiveSpriteClass::QActiveSpriteClass(const char* fileName, const char* activeFileName, D3DFORMAT format, int x,
                                       int y, int face, D3DCOLOR colorKey, QPackSceneFiles* videoPack)
    : QAlphaBINKSpriteClass(fileName, format, x, y, face, colorKey, videoPack)
{
    UINT width = 0, height = 0;
    int error = 0;
    ActiveSpriteTex = QSprite_LoadAlphaBINKFrame0(activeFileName, D3DFMT_A8R8G8B8, videoPack, width, height, error);
    switch (error) {
    case 1:
        WriteLog("QActiveSpriteClass::QActiveSpriteClass(): Error fileName(%s) is not BINK or this BINK is not "
                 "alphablending!\n",
                 activeFileName);
        break;
    case 2:
        WriteLog("QActiveSpriteClass::QActiveSpriteClass(): Error!: GetMemPtr4File(%s)==NULL!\n", activeFileName);
        break;
    case 3:
        WriteLog("QActiveSpriteClass::QActiveSpriteClass(): Error QAVIClass ActiveBink() for Sprite(%s)\n",
                 activeFileName);
        break;
    case 4:
        WriteLog("QActiveSpriteClass::QActiveSpriteClass(): Error D3DXCreateTexture Sprite(%s)\n", activeFileName);
        break;
    default:
        std::snprintf(ActiveFileName, sizeof ActiveFileName, "%s", activeFileName);
        return;
    }
    isLoadError = 1;
}
