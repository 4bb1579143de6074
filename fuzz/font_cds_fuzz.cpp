// Any bytes as the font's coordinate file (.cds), beside a small valid glyph picture: the
// font loads, measures and draws every character on the memory device whatever the
// numbers read, and nothing is read or written outside its tables.
#include "fuzz_support.h"

#include "core/d3d_font.h"
#include "memory_device.h"

#include <cstring>
#include <vector>

namespace {

// A 4 x 4 A8R8G8B8 DDS: the 124-byte header, then the pixels.
std::vector<std::uint8_t> GlyphPicture()
{
    std::vector<std::uint8_t> dds(4 + 124 + 64, 0);
    auto put = [&](std::size_t at, std::uint32_t v) { std::memcpy(&dds[at], &v, 4); };
    std::memcpy(dds.data(), "DDS ", 4);
    put(4, 124);
    put(8, 0x100F);  // caps, height, width, pitch, pixel format
    put(12, 4);
    put(16, 4);
    put(20, 16);
    put(76, 32);
    put(80, 0x41);  // RGB with alpha
    put(88, 32);
    put(92, 0x00FF0000);
    put(96, 0x0000FF00);
    put(100, 0x000000FF);
    put(104, 0xFF000000);
    put(108, 0x1000);
    for (std::size_t i = 128; i < dds.size(); ++i) dds[i] = std::uint8_t(i * 37);
    return dds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Prepare();
    const std::vector<std::uint8_t> dds = GlyphPicture();
    fuzz::WriteInput("font.dds", dds.data(), dds.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static d3dx_test::MemoryDevice device;
    fuzz::WriteInput("font.cds", data, size);
    static char text[256 - 32 + 2];
    if (!text[0]) {
        for (int c = 32; c < 256; ++c) text[c - 32] = char(c);
        text[224] = '\n';
    }
    CD3DFont font("Arial", 12, D3DFONT_FILTERED);
    fuzz::Check(SUCCEEDED(font.InitDeviceObjects(&device, "/font")));
    font.RestoreDeviceObjects();
    SIZE extent{};
    fuzz::Check(SUCCEEDED(font.GetTextExtent(text, &extent)));
    font.DrawText(10.0f, 20.0f, 0xFFFFFFFF, text);
    font.Release();
    return 0;
}
