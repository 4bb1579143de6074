/*
 * Builds test input as bytes and files, runs shell commands, and moves pixel words in and out of
 * textures. A test usually makes a picture in memory, writes it to disk for the code under test,
 * then fills a texture with a marker and reads it back after the copy. The texture helpers share
 * the one device that d3dx_test supplies, and the caller releases each texture it is given.
 */
#include "video_test_support.h"

#include "../../platform/d3dx8/test_devices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace videotest {

Bytes ReadBytes(const std::string& path)
{
    // A file that cannot be opened yields an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The redirections bind to the last command of the string, so pass one simple command. Callers
// rely only on 0 meaning success.
int RunCommand(const std::string& command) { return std::system((command + " >/dev/null 2>&1 </dev/null").c_str()); }

// The word count is not checked against w * h; the caller must pass exactly that many.
Bytes Dds(int w, int h, const std::vector<std::uint32_t>& argb)
{
    Bytes b;
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
    };
    b = {'D', 'D', 'S', ' '};
    put(124);
    put(0x100F);  // caps, height, width, pitch, pixel format
    put(std::uint32_t(h));
    put(std::uint32_t(w));
    put(std::uint32_t(w) * 4);
    put(0);
    put(0);
    for (int i = 0; i < 11; ++i) put(0);
    put(32);
    put(0x41);  // RGB with alpha
    put(0);
    put(32);
    put(0x00FF0000u);
    put(0x0000FF00u);
    put(0x000000FFu);
    put(0xFF000000u);
    put(0x1000);
    for (int i = 0; i < 4; ++i) put(0);
    for (std::uint32_t v : argb) put(v);
    return b;
}

IDirect3DTexture8* NewTexture(UINT w, UINT h, D3DFORMAT format)
{
    IDirect3DDevice8* device = d3dx_test::RealDevice();
    IDirect3DTexture8* texture = nullptr;
    // One level in the managed pool, so its surface can be locked and read back.
    if (!device || FAILED(device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &texture))) {
        ADD_FAILURE() << "no texture";
        return nullptr;
    }
    return texture;
}

std::vector<std::uint32_t> Pixels(IDirect3DTexture8* texture)
{
    std::vector<std::uint32_t> out;
    IDirect3DSurface8* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    // Row by row, so pixel (x, y) is at y * Width + x.
    for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < desc.Width; ++x) out.push_back(d3dx_test::ReadRaw(surface, x, y));
    surface->Release();
    return out;
}

void Fill(IDirect3DTexture8* texture, std::uint32_t value)
{
    IDirect3DSurface8* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    d3dx_test::FillRaw(surface, value);
    surface->Release();
}

}  // namespace videotest
