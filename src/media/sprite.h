// Sprites: one picture on its own texture with a place (a cube face and the pixel there, or
// a point of a flat screen). A sprite copies itself into another texture once, when shown;
// it is not drawn every frame. The alpha-Bink sprites take their picture from frame 0 of an
// alpha video of the scene's video pack; an active sprite has a second picture for the
// menu screens, shown while the cursor is over its cell.
#pragma once
#include "core/pack/pack_scene_files.h"
#include "core/pack/pack_script_lines.h"
#include "core/util/ptr_array.h"
#include "platform/d3d8/d3d8.h"
#include "platform/win32/win_types.h"

class QSpriteClass {
public:
    // A ".bik" name is only remembered; any other picture is loaded as Init does.
    // isLoadError tells the outcome.
    QSpriteClass(const char* fileName, D3DFORMAT format, int x, int y, int face, D3DCOLOR colorKey,
                 QPackSceneFiles* packFiles);
    virtual ~QSpriteClass();
    QSpriteClass(const QSpriteClass&) = delete;
    QSpriteClass& operator=(const QSpriteClass&) = delete;

    // Releases the texture(s); can be called again.
    virtual void Release();

    // Loads the picture anew from pPackFiles (or the disk without one), keeping the place.
    // The sprite is hidden afterwards. 1 on success.
    int Init(const char* fileName, D3DFORMAT format, D3DCOLOR colorKey);
    // Remembers a video sprite without loading anything. 1.
    int Init4BINK(const char* fileName, D3DFORMAT format, D3DCOLOR colorKey);
    // Copies the picture into level 0 of the texture at DestRect, converted to its format
    // and without blending: 0 for a hidden sprite, -1 without a destination or a picture,
    // else D3DX's result.
    int Draw(IDirect3DTexture8* destination, DWORD filter);

    IDirect3DTexture8* SpriteTex = nullptr;
    int X = 0;
    int Y = 0;
    int Face = 0;
    int isHide = 1;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DCOLOR ColorKey = 0;
    char FileName[300] = {};
    WORD Height = 0;
    WORD Width = 0;
    RECT SrcRect{};
    RECT DestRect{};
    int isLoadError = 0;
    QPackSceneFiles* pPackFiles = nullptr;

protected:
    // The base of the alpha-Bink sprites: nothing loaded, load error until they succeed.
    QSpriteClass(D3DFORMAT format, int x, int y, int face, QPackSceneFiles* packFiles);
    // FileName, ColorKey, size, Format and both rectangles after a successful load.
    void SetLoaded(const char* fileName, D3DFORMAT format, D3DCOLOR colorKey, UINT width, UINT height);
};

class QAlphaBINKSpriteClass : public QSpriteClass {
public:
    // Frame 0 of the alpha video of that name in the video pack; the sprite is shown at
    // once (isHide 0). isLoadError tells the outcome.
    QAlphaBINKSpriteClass(const char* fileName, D3DFORMAT format, int x, int y, int face, D3DCOLOR colorKey,
                          QPackSceneFiles* videoPack);
};

class QActiveSpriteClass : public QAlphaBINKSpriteClass {
public:
    // The sprite of the first video and the active picture of the second, both alpha
    // videos of the video pack.
    QActiveSpriteClass(const char* fileName, const char* activeFileName, D3DFORMAT format, int x, int y, int face,
                       D3DCOLOR colorKey, QPackSceneFiles* videoPack);
    ~QActiveSpriteClass() override;
    void Release() override;

    IDirect3DTexture8* ActiveSpriteTex = nullptr;
    char ActiveFileName[300] = {};
};

// Whether a lower-cased copy of the name holds the lower-cased pattern.
bool QSprite_NameHas(const char* name, const char* pattern);

// Frame 0 of an alpha video of the pack into a new managed texture of the video's size.
// On failure the texture stays null and `error` names the step that failed: 1 the name
// is no alpha video, 2 no pack entry, 3 the video did not open, 4 no texture.
IDirect3DTexture8* QSprite_LoadAlphaBINKFrame0(const char* fileName, D3DFORMAT format, QPackSceneFiles* videoPack,
                                               UINT& width, UINT& height, int& error);

class QSpriteArrayClass : public QPtrArrayClass<QSpriteClass> {
public:
    // The "&Sprites" and "&ActiveSprites" sections, the reader just after the heading:
    // the sprites that load are appended in statement order, the others are dropped. 1.
    int CreateFromFile(QTextHandle handle, QPackSceneFiles* videoPack, QPackSceneFiles* picturePack);
    int CreateActiveFromFile(QTextHandle handle, QPackSceneFiles* videoPack);
};
