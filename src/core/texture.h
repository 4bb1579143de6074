// A texture with the size of the picture it came from and that picture's file name.
#pragma once
#include "platform/d3d8/d3d8.h"

class QPackSceneFiles;

class QTexture {
public:
    QTexture() = default;
    virtual ~QTexture();
    QTexture(const QTexture&) = delete;
    QTexture& operator=(const QTexture&) = delete;
    virtual void Release();

    // A new texture from a picture file; mode 1 makes a render target.
    int Load(const char* path, D3DFORMAT format, int mode);
    int Load_X8R8G8B8(const char* path);
    int Load_A8R8G8B8(const char* path);
    // The picture into level 0 of the texture that exists, converted to its format
    // without scaling; from the pack when it holds files, else from the disk.
    int LoadFile(const char* path, QPackSceneFiles* pack);

    IDirect3DTexture8* Get_Texture() const { return m_d3d_texture; }

    IDirect3DTexture8* m_d3d_texture = nullptr;
    int width = 0;
    int height = 0;
    char path[260] = {};

private:
    int LoadManaged(const char* path, D3DFORMAT format, const char* name);
    void Remember(const char* path, UINT w, UINT h);
};

// Zeroes the rectangle of level 0 of the texture (formats X8R8G8B8, A8R8G8B8, R8G8B8,
// R5G6B5 and X1R5G5B5, counted in 32-bit words per row).
void ClearTextureRect(IDirect3DTexture8* texture, RECT rect);
