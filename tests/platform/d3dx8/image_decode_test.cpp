#include "fixture_files.h"

#include "platform/d3dx8/dds_format.h"
#include "platform/d3dx8/image_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

using namespace d3dx_test;

namespace {

constexpr UINT kWidth = 37, kHeight = 19;

// ffmpeg's decoding of a fixture as A8R8G8B8 words. The 16-bit references are widened here
// with exact rounding, independently of the code under test.
std::vector<std::uint32_t> Reference(const std::string& file, const std::string& format)
{
    const std::vector<BYTE> raw = ReadFixture(file + ".ref");
    std::vector<std::uint32_t> out;
    auto widen = [](std::uint32_t v, unsigned bits) {
        const std::uint32_t max = (1u << bits) - 1;
        return (v * 255 + max / 2) / max;
    };
    if (format == "bgra") {
        for (std::size_t i = 0; i + 3 < raw.size(); i += 4)
            out.push_back((std::uint32_t(raw[i + 3]) << 24) | (raw[i + 2] << 16) | (raw[i + 1] << 8) | raw[i]);
        return out;
    }
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const std::uint32_t v = raw[i] | (raw[i + 1] << 8);
        std::uint32_t r, g, b;
        if (format == "rgb565le") {
            r = widen(v >> 11, 5); g = widen((v >> 5) & 63, 6); b = widen(v & 31, 5);
        } else if (format == "rgb555le") {
            r = widen((v >> 10) & 31, 5); g = widen((v >> 5) & 31, 5); b = widen(v & 31, 5);
        } else {
            r = widen((v >> 8) & 15, 4); g = widen((v >> 4) & 15, 4); b = widen(v & 15, 4);
        }
        out.push_back(0xFF000000u | (r << 16) | (g << 8) | b);
    }
    return out;
}

int ChannelDifference(std::uint32_t a, std::uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

d3dx::Image Decode(const std::vector<BYTE>& bytes, D3DXIMAGE_INFO* info = nullptr, HRESULT* result = nullptr)
{
    const ExactBytes exact = Exact(bytes);
    d3dx::Image image;
    D3DXIMAGE_INFO local{};
    const HRESULT hr = d3dx::ReadImage(exact.data.get(), exact.size, info ? info : &local, &image);
    if (result) *result = hr;
    return image;
}

std::vector<BYTE> Flip(const std::vector<BYTE>& file, std::size_t offset, std::size_t stride, std::size_t rows)
{
    std::vector<BYTE> out = file;
    for (std::size_t y = 0; y < rows; ++y)
        std::copy_n(&file[offset + y * stride], stride, &out[offset + (rows - 1 - y) * stride]);
    return out;
}

}  // namespace

// Each variant that ffmpeg (or ImageMagick) writes decodes to the pixels it decodes from it.
TEST(ImageDecode, EveryFixtureMatchesFfmpegsPixels)
{
    struct Case { const char* file; const char* reference; int tolerance; D3DXIMAGE_FILEFORMAT kind; D3DFORMAT format; };
    const D3DFORMAT P8 = static_cast<D3DFORMAT>(41), L8 = static_cast<D3DFORMAT>(50);
    const Case cases[] = {
        {"png_rgb24.png", "bgra", 0, D3DXIFF_PNG, D3DFMT_X8R8G8B8},
        {"png_rgba.png", "bgra", 0, D3DXIFF_PNG, D3DFMT_A8R8G8B8},
        {"png_gray.png", "bgra", 0, D3DXIFF_PNG, D3DFMT_X8R8G8B8},
        {"png_pal8.png", "bgra", 0, D3DXIFF_PNG, D3DFMT_X8R8G8B8},
        {"png_rgb48.png", "bgra", 1, D3DXIFF_PNG, D3DFMT_X8R8G8B8},
        {"bmp_bgr24.bmp", "bgra", 0, D3DXIFF_BMP, D3DFMT_R8G8B8},
        {"bmp_bgra.bmp", "bgra", 0, D3DXIFF_BMP, D3DFMT_X8R8G8B8},
        {"bmp_rgb565.bmp", "rgb565le", 0, D3DXIFF_BMP, D3DFMT_R5G6B5},
        {"bmp_rgb555.bmp", "rgb555le", 0, D3DXIFF_BMP, D3DFMT_X1R5G5B5},
        {"bmp_rgb444.bmp", "rgb444le", 0, D3DXIFF_BMP, D3DFMT_X1R5G5B5},
        {"bmp_pal8.bmp", "bgra", 0, D3DXIFF_BMP, P8},
        {"bmp_rgb8.bmp", "bgra", 0, D3DXIFF_BMP, P8},
        {"bmp_gray.bmp", "bgra", 0, D3DXIFF_BMP, P8},
        {"bmp_monob.bmp", "bgra", 0, D3DXIFF_BMP, P8},
        {"bmp_rle8.bmp", "bgra", 0, D3DXIFF_BMP, P8},  // ImageMagick's run-length palette file
        {"tga_bgr24.tga", "bgra", 0, D3DXIFF_TGA, D3DFMT_R8G8B8},
        {"tga_bgr24_rle.tga", "bgra", 0, D3DXIFF_TGA, D3DFMT_R8G8B8},
        {"tga_bgra.tga", "bgra", 0, D3DXIFF_TGA, D3DFMT_A8R8G8B8},
        {"tga_rgb555_rle.tga", "rgb555le", 0, D3DXIFF_TGA, D3DFMT_X1R5G5B5},
        {"tga_gray_rle.tga", "bgra", 0, D3DXIFF_TGA, L8},
        {"tga_pal8_rle.tga", "bgra", 0, D3DXIFF_TGA, P8},
        {"ppm_rgb24.ppm", "bgra", 0, D3DXIFF_PPM, D3DFMT_X8R8G8B8},
        {"ppm_rgb48.ppm", "bgra", 1, D3DXIFF_PPM, D3DFMT_X8R8G8B8},
        {"pgm_gray.pgm", "bgra", 0, D3DXIFF_PPM, L8},
        // Two JPEG decoders agree only up to their rounding and chroma upsampling.
        {"jpg_yuv420.jpg", "bgra", 3, D3DXIFF_JPG, D3DFMT_X8R8G8B8},
        {"jpg_gray.jpg", "bgra", 3, D3DXIFF_JPG, D3DFMT_X8R8G8B8},  // ffmpeg writes three channels
        // ImageMagick's CMYK file against ImageMagick's own RGB of it.
        {"jpg_cmyk.jpg", "bgra", 3, D3DXIFF_JPG, D3DFMT_X8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        D3DXIMAGE_INFO info{};
        HRESULT hr = E_FAIL;
        const d3dx::Image image = Decode(ReadFixture(c.file), &info, &hr);
        ASSERT_EQ(hr, D3D_OK);
        EXPECT_EQ(info.Width, kWidth);
        EXPECT_EQ(info.Height, kHeight);
        EXPECT_EQ(info.Depth, 1u);
        EXPECT_EQ(info.MipLevels, 1u);
        EXPECT_EQ(info.ImageFileFormat, c.kind);
        EXPECT_EQ(info.Format, c.format);
        EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
        const std::vector<std::uint32_t> expected = Reference(c.file, c.reference);
        ASSERT_EQ(image.width, kWidth);
        ASSERT_EQ(image.height, kHeight);
        ASSERT_EQ(expected.size(), image.pixels.size());
        int worst = 0;
        std::size_t where = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const int d = ChannelDifference(image.pixels[i], expected[i]);
            if (d > worst) {
                worst = d;
                where = i;
            }
        }
        EXPECT_LE(worst, c.tolerance) << "at (" << where % kWidth << ", " << where / kWidth << "): " << std::hex
                                      << image.pixels[where] << " vs " << expected[where];
    }
}

// The header-only read answers the same information as the full read, without the pixels.
TEST(ImageDecode, InformationAloneNeedsNoPixels)
{
    for (const char* file : {"png_rgba.png", "bmp_bgr24.bmp", "tga_bgr24_rle.tga", "pgm_gray.pgm", "jpg_yuv420.jpg"}) {
        std::vector<BYTE> bytes = ReadFixture(file);
        D3DXIMAGE_INFO info{};
        const ExactBytes exact = Exact(bytes);
        EXPECT_EQ(d3dx::ReadImage(exact.data.get(), exact.size, &info, nullptr), D3D_OK) << file;
        EXPECT_EQ(info.Width, kWidth) << file;
        EXPECT_EQ(info.Height, kHeight) << file;
    }
}

// Layouts ffmpeg does not write, made from its files or by hand.
TEST(ImageDecode, BitmapLayouts)
{
    const std::vector<BYTE> bmp = ReadFixture("bmp_bgr24.bmp");
    const d3dx::Image reference = Decode(bmp);
    const std::size_t offBits = bmp[10] | (bmp[11] << 8);
    const std::size_t stride = (kWidth * 3 + 3) / 4 * 4;

    // Top-down: a negative height and the rows in the other order.
    std::vector<BYTE> topDown = Flip(bmp, offBits, stride, kHeight);
    Put32(topDown, 22, static_cast<std::uint32_t>(-static_cast<std::int32_t>(kHeight)));
    HRESULT hr;
    EXPECT_EQ(Decode(topDown, nullptr, &hr).pixels, reference.pixels);
    EXPECT_EQ(hr, D3D_OK);

    // A DIB is the file without its 14-byte file header.
    const std::vector<BYTE> dib(bmp.begin() + 14, bmp.end());
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(Decode(dib, &info, &hr).pixels, reference.pixels);
    EXPECT_EQ(hr, D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DIB);

    // 4 bits a pixel, 3 x 2, a 3-entry palette; rows padded to 4 bytes, bottom row first.
    std::vector<BYTE> four;
    AppendText(four, "BM");
    Append32(four, 0); Append32(four, 0); Append32(four, 14 + 40 + 12);
    Append32(four, 40); Append32(four, 3); Append32(four, 2); Append16(four, 1); Append16(four, 4);
    Append32(four, 0); Append32(four, 0); Append32(four, 0); Append32(four, 0); Append32(four, 3); Append32(four, 0);
    for (std::uint32_t rgb : {0x00000000u, 0x00FF0000u, 0x0000FF00u}) Append32(four, rgb);  // black, red, green
    for (BYTE b : {0x12, 0x00, 0x00, 0x00, 0x21, 0x10, 0x00, 0x00}) four.push_back(b);  // bottom: 1 2 0, top: 2 1 1
    const d3dx::Image fourBit = Decode(four, nullptr, &hr);
    EXPECT_EQ(hr, D3D_OK);
    EXPECT_EQ(fourBit.pixels, (std::vector<std::uint32_t>{0xFF00FF00, 0xFFFF0000, 0xFFFF0000,  // top row
                                                          0xFFFF0000, 0xFF00FF00, 0xFF000000}));

    // 32 bits with an alpha mask (a 56-byte header), 2 x 1, A B G R in the word.
    std::vector<BYTE> alpha;
    AppendText(alpha, "BM");
    Append32(alpha, 0); Append32(alpha, 0); Append32(alpha, 14 + 56);
    Append32(alpha, 56); Append32(alpha, 2); Append32(alpha, 1); Append16(alpha, 1); Append16(alpha, 32);
    Append32(alpha, 3); Append32(alpha, 8); Append32(alpha, 0); Append32(alpha, 0); Append32(alpha, 0); Append32(alpha, 0);
    Append32(alpha, 0x000000FF); Append32(alpha, 0x0000FF00); Append32(alpha, 0x00FF0000); Append32(alpha, 0xFF000000);
    Append32(alpha, 0x80302010); Append32(alpha, 0x00FFFFFF);
    EXPECT_EQ(Decode(alpha, &info, &hr).pixels, (std::vector<std::uint32_t>{0x80102030, 0x00FFFFFF}));
    EXPECT_EQ(hr, D3D_OK);
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);

    // The old 12-byte header: 24 bits, 1 x 1.
    std::vector<BYTE> core;
    AppendText(core, "BM");
    Append32(core, 0); Append32(core, 0); Append32(core, 14 + 12);
    Append32(core, 12); Append16(core, 1); Append16(core, 1); Append16(core, 1); Append16(core, 24);
    for (BYTE b : {0x01, 0x02, 0x03, 0x00}) core.push_back(b);
    EXPECT_EQ(Decode(core, nullptr, &hr).pixels, (std::vector<std::uint32_t>{0xFF030201}));
    EXPECT_EQ(hr, D3D_OK);
}

// Run-length bitmaps written by hand, 4 x 3 with a palette of black, red, green, blue:
// runs, absolute runs with their padding, row ends, a move, runs cut at the right edge.
TEST(ImageDecode, RunLengthBitmaps)
{
    auto file = [](unsigned bits, DWORD compression, std::vector<BYTE> data, std::int32_t height = 3) {
        std::vector<BYTE> bmp;
        AppendText(bmp, "BM");
        Append32(bmp, 0); Append32(bmp, 0); Append32(bmp, 14 + 40 + 16);
        Append32(bmp, 40); Append32(bmp, 4); Append32(bmp, static_cast<std::uint32_t>(height));
        Append16(bmp, 1); Append16(bmp, bits);
        Append32(bmp, compression); Append32(bmp, std::uint32_t(data.size())); Append32(bmp, 0); Append32(bmp, 0);
        Append32(bmp, 4); Append32(bmp, 0);
        for (std::uint32_t rgb : {0x000000u, 0xFF0000u, 0x00FF00u, 0x0000FFu}) Append32(bmp, rgb);
        bmp.insert(bmp.end(), data.begin(), data.end());
        return bmp;
    };
    const std::uint32_t K = 0xFF000000, R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;
    struct Case { const char* label; unsigned bits; DWORD compression; std::vector<BYTE> data; HRESULT result;
                  std::vector<std::uint32_t> pixels; };  // top row first
    const Case cases[] = {
        {"RLE8 runs and an absolute run", 8, 1,
         {2, 1, 2, 2, 0, 0,  0, 4, 3, 2, 1, 0, 0, 0,  4, 3, 0, 1}, D3D_OK,
         {B, B, B, B,  B, G, R, K,  R, R, G, G}},
        {"RLE8 odd absolute run padded, then a move", 8, 1,
         {0, 3, 1, 2, 3, 0, 0, 0,  0, 2, 1, 1, 2, 2, 0, 1}, D3D_OK,
         {K, G, G, K,  K, K, K, K,  R, G, B, K}},
        {"RLE8 run past the right edge is cut", 8, 1,
         {9, 1, 0, 0, 9, 2, 0, 0, 9, 3, 0, 1}, D3D_OK,
         {B, B, B, B,  G, G, G, G,  R, R, R, R}},
        {"RLE8 without the final escape once the rows are done", 8, 1,
         {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0}, D3D_OK,
         {B, B, B, B,  G, G, G, G,  R, R, R, R}},
        {"RLE4 runs alternate two indices", 4, 2,
         {4, 0x12, 0, 0,  3, 0x30, 0, 0,  4, 0x11, 0, 1}, D3D_OK,
         {R, R, R, R,  B, K, B, K,  R, G, R, G}},
        {"RLE4 absolute run of five indices in three bytes, padded and cut", 4, 2,
         {0, 5, 0x12, 0x30, 0x20, 0xEE,  0, 1}, D3D_OK,
         {K, K, K, K,  K, K, K, K,  R, G, B, K}},
        {"RLE8 data ending inside an absolute run", 8, 1, {0, 4, 3, 2}, D3DXERR_INVALIDDATA, {}},
        {"RLE8 data ending inside a move", 8, 1, {0, 2, 1}, D3DXERR_INVALIDDATA, {}},
        {"RLE8 data ending before the last row", 8, 1, {4, 1, 0, 0}, D3DXERR_INVALIDDATA, {}},
        {"RLE8 on a 4-bit bitmap", 4, 1, {0, 1}, D3DXERR_INVALIDDATA, {}},
        {"RLE4 on an 8-bit bitmap", 8, 2, {0, 1}, D3DXERR_INVALIDDATA, {}},
    };
    for (const Case& c : cases) {
        HRESULT hr = E_FAIL;
        D3DXIMAGE_INFO info{};
        const d3dx::Image image = Decode(file(c.bits, c.compression, c.data), &info, &hr);
        EXPECT_EQ(hr, c.result) << c.label;
        if (c.result == D3D_OK) {
            EXPECT_EQ(image.pixels, c.pixels) << c.label;
            EXPECT_EQ(info.Format, static_cast<D3DFORMAT>(41)) << c.label;
        }
    }
    // Run-length rows are stored bottom-up only.
    HRESULT hr = E_FAIL;
    Decode(file(8, 1, {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 1}, -3), nullptr, &hr);
    EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
}

TEST(ImageDecode, TargaAndNetpbmLayouts)
{
    // The fixture is stored top row first; the same rows bottom first with the origin bit
    // cleared are the same picture.
    const std::vector<BYTE> tga = ReadFixture("tga_bgr24.tga");
    ASSERT_TRUE(tga[17] & 0x20);
    const d3dx::Image reference = Decode(tga);
    std::vector<BYTE> bottomUp = Flip(tga, 18 + tga[0], kWidth * 3, kHeight);
    bottomUp[17] &= ~0x20;
    HRESULT hr;
    EXPECT_EQ(Decode(bottomUp, nullptr, &hr).pixels, reference.pixels);
    EXPECT_EQ(hr, D3D_OK);

    // A run that crosses a row boundary, then a raw packet: 3 x 2 grey, top-left origin.
    std::vector<BYTE> rle = {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 8, 0x20};
    for (BYTE b : {0x83, 0x40, 0x01, 0x10, 0x20}) rle.push_back(b);  // 4 x 0x40, then 0x10 0x20
    EXPECT_EQ(Decode(rle, nullptr, &hr).pixels,
              (std::vector<std::uint32_t>{0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040, 0xFF101010, 0xFF202020}));
    EXPECT_EQ(hr, D3D_OK);

    // Text forms, with comments, and a maximum other than 255.
    struct Case { const char* text; std::vector<std::uint32_t> pixels; };
    const Case cases[] = {
        {"P3\n# comment\n2 1\n255\n255 0 0  0 128 255\n", {0xFFFF0000, 0xFF0080FF}},
        {"P2 2 1 15 0 15", {0xFF000000, 0xFFFFFFFF}},
        {"P5 2 1 100\n\x00\x32", {0xFF000000, 0xFF808080}},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> bytes;
        AppendText(bytes, std::string(c.text, c.text[1] == '5' ? 14 : std::strlen(c.text)));
        EXPECT_EQ(Decode(bytes, nullptr, &hr).pixels, c.pixels) << c.text;
        EXPECT_EQ(hr, D3D_OK) << c.text;
    }
}

// Hand-made blocks with colours chosen so that every interpolation is exact.
TEST(ImageDecode, DxtBlocks)
{
    const std::uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
    // 0xF800 red and 0x001F blue; indices 0 1 2 3 across the top row, then all 0, 1, 2.
    const BYTE colours[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x55, 0xAA};
    const std::uint32_t third = 0xFFAA0055, twoThirds = 0xFF5500AA;

    struct Case { D3DFORMAT format; std::vector<BYTE> block; std::vector<std::uint32_t> expected; };
    std::vector<Case> cases;
    {
        Case c{D3DFMT_DXT1, std::vector<BYTE>(colours, colours + 8), {}};
        c.expected = {red, blue, third, twoThirds, red, red, red, red, blue, blue, blue, blue, third, third, third, third};
        cases.push_back(c);
    }
    {
        // c0 <= c1: three colours, index 3 is transparent black.
        Case c{D3DFMT_DXT1, {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xFF, 0x00, 0x00}, {}};
        const std::uint32_t mean = 0xFF7F007F;
        c.expected = {blue, red, mean, 0, 0, 0, 0, 0, blue, blue, blue, blue, blue, blue, blue, blue};
        cases.push_back(c);
    }
    {
        // Explicit 4-bit alpha: 0, 1, 2 ... 15 in pixel order.
        Case c{D3DFMT_DXT3, {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}, {}};
        c.block.insert(c.block.end(), colours, colours + 8);
        const std::uint32_t rgb[16] = {red, blue, third, twoThirds, red, red, red, red,
                                       blue, blue, blue, blue, third, third, third, third};
        for (int i = 0; i < 16; ++i) c.expected.push_back((rgb[i] & 0xFFFFFF) | (std::uint32_t(i * 17) << 24));
        cases.push_back(c);
    }
    {
        // Interpolated alpha between 255 and 0 (seven steps of 255/7 rounded); the
        // indices 0..7 for the first eight pixels, then 1 for the rest.
        std::vector<BYTE> block = {0xFF, 0x00};
        std::uint64_t bits = 0;
        for (int i = 0; i < 16; ++i) bits |= std::uint64_t(i < 8 ? i : 1) << (3 * i);
        for (int n = 0; n < 6; ++n) block.push_back(static_cast<BYTE>(bits >> (8 * n)));
        block.insert(block.end(), colours, colours + 8);
        Case c{D3DFMT_DXT5, block, {}};
        const std::uint32_t alphas[8] = {255, 0, 219, 182, 146, 109, 73, 36};
        const std::uint32_t rgb[16] = {red, blue, third, twoThirds, red, red, red, red,
                                       blue, blue, blue, blue, third, third, third, third};
        for (int i = 0; i < 16; ++i) c.expected.push_back((rgb[i] & 0xFFFFFF) | (alphas[i < 8 ? i : 1] << 24));
        cases.push_back(c);
    }
    {
        // a0 <= a1: four steps between, then 0 and 255.
        std::vector<BYTE> block = {0x00, 0xFF};
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= std::uint64_t(i) << (3 * i);
        for (int n = 0; n < 6; ++n) block.push_back(static_cast<BYTE>(bits >> (8 * n)));
        block.insert(block.end(), colours, colours + 8);
        Case c{D3DFMT_DXT5, block, {}};
        const std::uint32_t alphas[8] = {0, 255, 51, 102, 153, 204, 0, 255};
        const std::uint32_t rgb[16] = {red, blue, third, twoThirds, red, red, red, red,
                                       blue, blue, blue, blue, third, third, third, third};
        for (int i = 0; i < 16; ++i) c.expected.push_back((rgb[i] & 0xFFFFFF) | (alphas[i < 8 ? i : 0] << 24));
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        std::uint32_t out[16];
        d3dx::dds::DecodeDxtBlock(c.format, c.block.data(), out);
        EXPECT_EQ(std::vector<std::uint32_t>(out, out + 16), c.expected) << "format " << std::hex << c.format;
    }

    // A 6 x 5 DXT1 file: partial blocks at the edges are cut to the picture.
    std::vector<BYTE> dds(d3dx::dds::kDataOffset, 0);
    std::memcpy(dds.data(), "DDS ", 4);
    Put32(dds, 4, 124);
    Put32(dds, 8, 0x1007);
    Put32(dds, 12, 5);
    Put32(dds, 16, 6);
    Put32(dds, 76, 32);
    Put32(dds, 80, 0x4);
    std::memcpy(&dds[84], "DXT1", 4);
    for (int b = 0; b < 4; ++b) dds.insert(dds.end(), colours, colours + 8);
    D3DXIMAGE_INFO info{};
    HRESULT hr;
    const d3dx::Image image = Decode(dds, &info, &hr);
    ASSERT_EQ(hr, D3D_OK);
    EXPECT_EQ(info.Format, D3DFMT_DXT1);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
    ASSERT_EQ(image.width, 6u);
    ASSERT_EQ(image.height, 5u);
    EXPECT_EQ(image.Row(0)[4], red);      // second block, first column
    EXPECT_EQ(image.Row(0)[5], blue);
    EXPECT_EQ(image.Row(4)[1], blue);     // the second row of blocks starts again
    EXPECT_EQ(image.Row(3)[3], third);
}

// A written DDS reads back exactly, in every format the writer knows.
TEST(ImageDecode, DdsWriterRoundTrip)
{
    const std::uint32_t pattern[6] = {0xFF102030, 0x80FF0000, 0x0000FF00, 0xFF0000FF, 0xFFFFFFFF, 0x40808080};
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                             D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4}) {
        SCOPED_TRACE(format);
        const UINT bpp = d3dx::BytesPerPixel(format);
        const INT pitch = static_cast<INT>(3 * bpp + 5);  // rows wider than the pixels
        std::vector<BYTE> bits(pitch * 2, 0xEE);
        d3dx::WriteRow(format, pattern, 3, bits.data());
        d3dx::WriteRow(format, pattern + 3, 3, bits.data() + pitch);
        std::vector<std::uint32_t> expected(6);
        d3dx::ReadRow(format, bits.data(), 3, expected.data());
        d3dx::ReadRow(format, bits.data() + pitch, 3, expected.data() + 3);

        const std::vector<BYTE> file = d3dx::dds::Write(bits.data(), pitch, format, 3, 2);
        ASSERT_EQ(file.size(), 128u + 6 * bpp);
        D3DXIMAGE_INFO info{};
        HRESULT hr;
        EXPECT_EQ(Decode(file, &info, &hr).pixels, expected);
        EXPECT_EQ(hr, D3D_OK);
        EXPECT_EQ(info.Format, format);
        EXPECT_EQ(info.Width, 3u);
        EXPECT_EQ(info.Height, 2u);
    }
    EXPECT_TRUE(d3dx::dds::Write(nullptr, 0, D3DFMT_DXT1, 4, 4).empty());
}

// The fixture tool's files: the PNG's pixels, keyed, in the asked format.
TEST(ImageDecode, DdsFilesOfTheFixtureToolHoldThePicture)
{
    const std::vector<std::uint32_t> source = Reference("png_rgba.png", "bgra");
    for (const char* format : {"A8R8G8B8", "R5G6B5"}) {
        SCOPED_TRACE(format);
        D3DXIMAGE_INFO info{};
        HRESULT hr;
        const d3dx::Image image = Decode(ReadFixture(std::string("dds_") + format + ".dds"), &info, &hr);
        ASSERT_EQ(hr, D3D_OK);
        EXPECT_EQ(info.Width, kWidth);
        EXPECT_EQ(info.Height, kHeight);
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
        ASSERT_EQ(image.pixels.size(), source.size());
        for (std::size_t i = 0; i < source.size(); ++i) {
            std::uint32_t want = source[i] == 0xFF000000u ? 0 : source[i];
            int tolerance = 0;
            if (format[0] == 'R') {
                want |= 0xFF000000u;
                tolerance = 4;  // 5 and 6 bits a channel
            }
            ASSERT_LE(ChannelDifference(image.pixels[i], want), tolerance) << i;
        }
    }
}

TEST(ImageDecode, BrokenFilesFailWithoutReadingPastTheirBytes)
{
    // Every fixture cut short anywhere is refused.
    for (const char* file : {"png_rgb24.png", "png_pal8.png", "bmp_bgr24.bmp", "bmp_pal8.bmp", "bmp_rgb565.bmp",
                             "bmp_monob.bmp", "tga_bgr24.tga", "tga_bgr24_rle.tga", "tga_pal8_rle.tga",
                             "ppm_rgb24.ppm", "ppm_rgb48.ppm", "pgm_gray.pgm", "jpg_yuv420.jpg", "jpg_gray.jpg"}) {
        const std::vector<BYTE> bytes = ReadFixture(file);
        // A TGA footer is optional: cutting into it loses nothing.
        const std::string footer("TRUEVISION-XFILE.\0", 18);
        const bool hasFooter = bytes.size() > 26 && std::equal(footer.begin(), footer.end(), bytes.end() - 18);
        const std::size_t last = bytes.size() - (hasFooter ? 27 : 1);
        for (std::size_t cut : {std::size_t(1), std::size_t(2), std::size_t(8), std::size_t(17), std::size_t(30),
                                bytes.size() / 2, last}) {
            const ExactBytes exact = Exact(bytes, cut);
            d3dx::Image image;
            D3DXIMAGE_INFO info{};
            EXPECT_EQ(d3dx::ReadImage(exact.data.get(), exact.size, &info, &image), D3DXERR_INVALIDDATA)
                << file << " cut to " << cut;
        }
        // The first byte changed: no reader takes it.
        std::vector<BYTE> wrong = bytes;
        wrong[0] ^= 0x5A;
        if (std::string(file).find(".tga") != std::string::npos) wrong[2] = 7;  // no magic: an unknown type
        const ExactBytes exact = Exact(wrong);
        d3dx::Image image;
        EXPECT_EQ(d3dx::ReadImage(exact.data.get(), exact.size, nullptr, &image), D3DXERR_INVALIDDATA) << file;
    }

    // Headers that claim more than they hold.
    std::vector<std::pair<std::string, std::vector<BYTE>>> lies;
    {
        std::vector<BYTE> bmp = ReadFixture("bmp_bgr24.bmp");
        Put32(bmp, 18, 100000);
        Put32(bmp, 22, 100000);
        lies.push_back({"bmp 100000 x 100000", bmp});
        Put32(bmp, 18, 4000);
        Put32(bmp, 22, 4000);
        lies.push_back({"bmp 4000 x 4000 with 2 KB", bmp});
        Put32(bmp, 22, 0x80000000u);
        lies.push_back({"bmp height -2^31", bmp});
        bmp = ReadFixture("bmp_bgr24.bmp");
        Put16(bmp, 28, 7);
        lies.push_back({"bmp 7 bits", bmp});
        bmp = ReadFixture("bmp_bgr24.bmp");
        Put32(bmp, 10, 0x7FFFFFFF);
        lies.push_back({"bmp pixels beyond the end", bmp});
        bmp = ReadFixture("bmp_pal8.bmp");
        Put32(bmp, 46, 1000000);
        lies.push_back({"bmp palette of a million", bmp});
    }
    {
        std::vector<BYTE> tga = ReadFixture("tga_bgr24_rle.tga");
        Put16(tga, 12, 65535);
        Put16(tga, 14, 65535);
        lies.push_back({"tga 65535 x 65535", tga});
        Put16(tga, 12, 4000);
        Put16(tga, 14, 4000);
        lies.push_back({"tga rle 4000 x 4000 with 1 KB", tga});
        tga = ReadFixture("tga_pal8_rle.tga");
        Put16(tga, 5, 60000);
        lies.push_back({"tga colour map of 60000", tga});
    }
    for (const char* text : {"P6 100000 100000 255\n", "P6 4000 4000 255\nabc", "P6 2 2 0\n123456789012",
                             "P6 2 2 70000\n", "P3 4000 4000 255\n1 2 3", "P6 99999999999 1 255\n", "P6 -2 2 255\n",
                             "P5\n2 2\n255"}) {
        std::vector<BYTE> ppm;
        AppendText(ppm, text);
        lies.push_back({text, ppm});
    }
    {
        std::vector<BYTE> dds(d3dx::dds::kDataOffset + 64, 0);
        std::memcpy(dds.data(), "DDS ", 4);
        Put32(dds, 4, 124);
        Put32(dds, 8, 0x1007);
        Put32(dds, 12, 100000);
        Put32(dds, 16, 100000);
        Put32(dds, 76, 32);
        Put32(dds, 80, 0x4);
        std::memcpy(&dds[84], "DXT1", 4);
        lies.push_back({"dds 100000 x 100000", dds});
        Put32(dds, 12, 4096);
        Put32(dds, 16, 4096);
        lies.push_back({"dds dxt1 4096 x 4096 with 64 bytes", dds});
        std::memcpy(&dds[84], "DX10", 4);
        Put32(dds, 12, 4);
        Put32(dds, 16, 4);
        lies.push_back({"dds dx10", dds});
        Put32(dds, 80, 0x40);
        Put32(dds, 88, 32);
        lies.push_back({"dds rgb without masks", dds});
        Put32(dds, 92, 0xFF0000);
        Put32(dds, 88, 12);
        lies.push_back({"dds rgb 12 bits", dds});
        Put32(dds, 4, 100);
        lies.push_back({"dds header size 100", dds});
    }
    {
        // A PNG whose header says 20000 x 20000, with a correct checksum.
        std::vector<BYTE> png = ReadFixture("png_rgb24.png");
        Put32(png, 16, 0);
        png[16] = 0; png[17] = 0; png[18] = 0x4E; png[19] = 0x20;  // big-endian 20000
        png[20] = 0; png[21] = 0; png[22] = 0x4E; png[23] = 0x20;
        const uLong crc = crc32(0, &png[12], 17);
        png[29] = static_cast<BYTE>(crc >> 24); png[30] = static_cast<BYTE>(crc >> 16);
        png[31] = static_cast<BYTE>(crc >> 8); png[32] = static_cast<BYTE>(crc);
        lies.push_back({"png 20000 x 20000", png});
        png[40] ^= 0xFF;  // and a broken first data chunk
        lies.push_back({"png broken data", png});
    }
    {
        // A JPEG whose frame header says 60000 x 60000.
        std::vector<BYTE> jpg = ReadFixture("jpg_yuv420.jpg");
        for (std::size_t i = 2; i + 9 < jpg.size(); ++i)
            if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC2)) {
                jpg[i + 5] = 0xEA; jpg[i + 6] = 0x60; jpg[i + 7] = 0xEA; jpg[i + 8] = 0x60;
                break;
            }
        lies.push_back({"jpeg 60000 x 60000", jpg});
    }
    lies.push_back({"nothing known", std::vector<BYTE>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!',
                                                       '!', '!', '!', '!', '!', '!', '!', '!'}});
    for (const auto& [label, bytes] : lies) {
        const ExactBytes exact = Exact(bytes);
        d3dx::Image image;
        D3DXIMAGE_INFO info{};
        EXPECT_EQ(d3dx::ReadImage(exact.data.get(), exact.size, &info, &image), D3DXERR_INVALIDDATA) << label;
    }
    EXPECT_EQ(d3dx::ReadImage(nullptr, 10, nullptr, nullptr), D3DXERR_INVALIDDATA);
}
