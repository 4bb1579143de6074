// The game's own mouse cursor: six pictures and where and how the current one is drawn.
#pragma once
#include "platform/d3d8/d3d8.h"

struct ID3DXSprite;

class QCursorClass {
public:
    QCursorClass() = default;
    virtual ~QCursorClass();
    QCursorClass(const QCursorClass&) = delete;
    QCursorClass& operator=(const QCursorClass&) = delete;
    virtual void Release();

    int Load();
    void Draw(ID3DXSprite* sprite);
    // The texture drawn: the given one, or the current active one for null.
    void SetCurrCursor(IDirect3DTexture8* texture) { DrawTex = texture ? texture : CurrActiveTex; }

    IDirect3DTexture8* TexDefault = nullptr;
    IDirect3DTexture8* TexActive = nullptr;
    IDirect3DTexture8* CurrTex = nullptr;        // not owned
    IDirect3DTexture8* CurrActiveTex = nullptr;  // not owned
    IDirect3DTexture8* DrawTex = nullptr;        // not owned
    IDirect3DTexture8* TexUp = nullptr;
    IDirect3DTexture8* TexDown = nullptr;
    IDirect3DTexture8* TexLeft = nullptr;
    IDirect3DTexture8* TexRight = nullptr;
    RECT SrcRect{0, 0, 128, 128};
    float Pos[2] = {};
    float Scale[2] = {};
    short HotSpot = 0;
    int isCursorHidden = 0;
};
