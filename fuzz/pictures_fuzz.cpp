// Any bytes as a picture file, through the D3DX loading calls on the memory device: the
// information, a texture of the picture's own size and format, and a small surface filled
// with a stretch and a colour key. Whatever the readers accept has a size within their
// limits, and nothing is read outside the bytes (the sanitizers watch).
#include "platform_fuzz_support.h"

#include "memory_device.h"
#include "platform/d3dx8/d3dx8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static d3dx_test::MemoryDevice device;
    const UINT bytes = UINT(size);
    D3DXIMAGE_INFO info{};
    const bool known = SUCCEEDED(D3DXGetImageInfoFromFileInMemory(data, bytes, &info));
    if (known) fuzz::Check(info.Width >= 1 && info.Width <= 16384 && info.Height >= 1 && info.Height <= 16384);

    IDirect3DTexture8* texture = nullptr;
    D3DXIMAGE_INFO textureInfo{};
    if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(&device, data, bytes, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                      D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                      D3DX_FILTER_NONE, 0xFF000000, &textureInfo, nullptr,
                                                      &texture))) {
        fuzz::Check(known && texture && textureInfo.Width == info.Width && textureInfo.Height == info.Height);
        texture->Release();
    }

    IDirect3DTexture8* small = nullptr;
    if (SUCCEEDED(device.CreateTexture(7, 5, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &small))) {
        IDirect3DSurface8* surface = nullptr;
        if (SUCCEEDED(small->GetSurfaceLevel(0, &surface))) {
            const RECT part = {1, 1, 3, 2};
            if (SUCCEEDED(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, data, bytes, nullptr,
                                                          D3DX_FILTER_LINEAR, 0xFF00FF00, nullptr)))
                fuzz::Check(known);
            D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, data, bytes, &part, D3DX_FILTER_BOX, 0,
                                            nullptr);
            surface->Release();
        }
        small->Release();
    }
    return 0;
}
