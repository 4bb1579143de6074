#include "pictures.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <png.h>

#include "platform/bink/bink_file.h"

namespace velm_bink {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t U16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t U32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

bool Fail(std::string& error, const std::string& path, const std::string& what)
{
    error = path + ": " + what;
    return false;
}

// Pictures beyond the largest Bink picture are refused before any memory is taken.
bool SizeOk(std::uint64_t w, std::uint64_t h)
{
    return w > 0 && h > 0 && w <= bink::kMaxWidth && h <= bink::kMaxHeight;
}

void Allocate(Picture& p, std::uint32_t w, std::uint32_t h, bool alpha)
{
    p.width = w;
    p.height = h;
    p.hasAlpha = alpha;
    p.rgba.assign(std::size_t(w) * h * 4, 255);
}

bool LoadPng(const Bytes& data, const std::string& path, Picture& picture, std::string& error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        return Fail(error, path, std::string("not a readable PNG: ") + image.message);
    bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    if (!SizeOk(image.width, image.height)) {
        png_image_free(&image);
        return Fail(error, path, "picture size outside 1x1 .. 7680x4800");
    }
    image.format = PNG_FORMAT_RGBA;
    Allocate(picture, image.width, image.height, alpha);
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr))
        return Fail(error, path, std::string("broken PNG: ") + image.message);
    return true;
}

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

bool LoadJpeg(const Bytes& data, const std::string& path, Picture& picture, std::string& error)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrorExit;
    // libjpeg only warns about a file cut short and fills the rest with grey; such a
    // picture is refused like any other broken one.
    errors.base.emit_message = [](j_common_ptr info, int level) {
        if (level < 0) JpegErrorExit(info);
    };
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return Fail(error, path, std::string("broken JPEG: ") + errors.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return Fail(error, path, "CMYK JPEGs are not supported");
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (!SizeOk(info.output_width, info.output_height)) {
        jpeg_destroy_decompress(&info);
        return Fail(error, path, "picture size outside 1x1 .. 7680x4800");
    }
    Allocate(picture, info.output_width, info.output_height, false);
    // The row comes from libjpeg's own pool, which jpeg_destroy_decompress frees also when a
    // broken file jumps back to the handler above (a vector here would leak).
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * 3, 1);
    while (info.output_scanline < info.output_height) {
        std::uint8_t* out = &picture.rgba[std::size_t(info.output_scanline) * info.output_width * 4];
        jpeg_read_scanlines(&info, rows, 1);
        for (std::size_t x = 0; x < info.output_width; ++x) std::memcpy(out + 4 * x, &rows[0][3 * x], 3);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// One channel of a packed pixel, by its mask, widened to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (m) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    std::uint8_t Get(std::uint32_t pixel, std::uint8_t missing) const
    {
        if (!mask) return missing;
        return std::uint8_t((std::uint64_t((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

bool MasksOk(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
    for (std::uint32_t m : {r, g, b, a})  // each mask one run of bits
        if (m && ((m >> std::countr_zero(m)) & ((m >> std::countr_zero(m)) + 1)) != 0) return false;
    return r || g || b;
}

// Rows of packed pixels (bytesPerPixel 2..4) by masks.
void UnpackRows(const Bytes& data, std::size_t at, std::size_t stride, bool bottomUp, int bytesPerPixel,
                const Channel (&c)[4], Picture& p)
{
    for (std::uint32_t y = 0; y < p.height; ++y) {
        std::size_t row = at + stride * (bottomUp ? p.height - 1 - y : y);
        for (std::uint32_t x = 0; x < p.width; ++x) {
            std::uint32_t pixel = 0;
            for (int i = 0; i < bytesPerPixel; ++i) pixel |= std::uint32_t(data[row + x * bytesPerPixel + i]) << (8 * i);
            std::uint8_t* out = &p.rgba[(std::size_t(y) * p.width + x) * 4];
            for (int k = 0; k < 4; ++k) out[k] = c[k].Get(pixel, 255);
        }
    }
}

bool LoadBmp(const Bytes& d, const std::string& path, Picture& p, std::string& error)
{
    if (d.size() < 54) return Fail(error, path, "truncated BMP header");
    std::uint32_t pixelsAt = U32(d, 10), headerSize = U32(d, 14);
    if (headerSize < 40 || 14 + std::uint64_t(headerSize) > d.size())
        return Fail(error, path, "unsupported BMP header");
    std::int32_t width = std::int32_t(U32(d, 18)), height = std::int32_t(U32(d, 22));
    std::uint32_t bits = U16(d, 28), compression = U32(d, 30), paletteSize = U32(d, 46);
    bool bottomUp = height > 0;
    std::int64_t h = height > 0 ? height : -std::int64_t(height);
    if (width <= 0 || !SizeOk(std::uint64_t(width), std::uint64_t(h)))
        return Fail(error, path, "picture size outside 1x1 .. 7680x4800");
    std::size_t stride = (std::size_t(width) * bits + 31) / 32 * 4;
    if (pixelsAt > d.size() || stride * std::size_t(h) > d.size() - pixelsAt)
        return Fail(error, path, "truncated BMP pixels");

    if (bits == 8 && compression == 0) {
        std::size_t colours = paletteSize ? paletteSize : 256;
        std::size_t paletteAt = 14 + headerSize;
        if (colours > 256 || paletteAt + 4 * colours > pixelsAt) return Fail(error, path, "broken BMP palette");
        Allocate(p, std::uint32_t(width), std::uint32_t(h), false);
        for (std::uint32_t y = 0; y < p.height; ++y) {
            std::size_t row = pixelsAt + stride * (bottomUp ? p.height - 1 - y : y);
            for (std::uint32_t x = 0; x < p.width; ++x) {
                std::size_t i = d[row + x];
                if (i >= colours) return Fail(error, path, "BMP pixel outside the palette");
                std::uint8_t* out = &p.rgba[(std::size_t(y) * p.width + x) * 4];
                out[0] = d[paletteAt + 4 * i + 2];
                out[1] = d[paletteAt + 4 * i + 1];
                out[2] = d[paletteAt + 4 * i];
            }
        }
        return true;
    }
    std::uint32_t r, g, b, a = 0;
    if (compression == 0 && (bits == 24 || bits == 32)) {
        r = 0xFF0000, g = 0xFF00, b = 0xFF;
        // Many writers keep alpha in the fourth byte of 32-bit BI_RGB; where every fourth
        // byte is 0 it is the unused byte of X8R8G8B8 and the picture is opaque.
        if (bits == 32) {
            for (std::uint32_t y = 0; y < std::uint32_t(h) && !a; ++y)
                for (std::uint32_t x = 0; x < std::uint32_t(width) && !a; ++x)
                    if (d[pixelsAt + stride * y + 4 * x + 3]) a = 0xFF000000;
        }
    } else if (compression == 0 && bits == 16) {
        r = 0x7C00, g = 0x3E0, b = 0x1F;
    } else if (compression == 3 && (bits == 16 || bits == 32)) {
        if (pixelsAt < 66) return Fail(error, path, "broken BMP masks");  // they follow the header
        r = U32(d, 54), g = U32(d, 58), b = U32(d, 62);
        if (headerSize >= 56) a = U32(d, 66);
        if (!MasksOk(r, g, b, a)) return Fail(error, path, "broken BMP masks");
    } else {
        return Fail(error, path, "unsupported BMP (only uncompressed 8, 16, 24 or 32 bits)");
    }
    Allocate(p, std::uint32_t(width), std::uint32_t(h), a != 0);
    const Channel channels[4] = {Channel(r), Channel(g), Channel(b), Channel(a)};
    UnpackRows(d, pixelsAt, stride, bottomUp, int(bits / 8), channels, p);
    return true;
}

bool LoadTga(const Bytes& d, const std::string& path, Picture& p, std::string& error)
{
    if (d.size() < 18) return Fail(error, path, "truncated TGA header");
    std::uint32_t idLength = d[0], mapType = d[1], type = d[2];
    std::uint32_t mapLength = U16(d, 5), mapBits = d[7];
    std::uint32_t width = U16(d, 12), height = U16(d, 14), bits = d[16], descriptor = d[17];
    bool gray = type == 3 || type == 11;
    bool rle = type == 10 || type == 11;
    if (!(type == 2 || type == 3 || type == 10 || type == 11) ||
        !(gray ? bits == 8 : (bits == 24 || bits == 32)))
        return Fail(error, path, "unsupported TGA (only true-colour or gray, raw or RLE)");
    if (!SizeOk(width, height)) return Fail(error, path, "picture size outside 1x1 .. 7680x4800");
    std::size_t at = 18 + idLength + (mapType ? mapLength * ((mapBits + 7) / 8) : 0);
    const std::size_t pixelBytes = bits / 8, count = std::size_t(width) * height;
    Bytes pixels;
    pixels.reserve(count * pixelBytes);
    if (!rle) {
        if (at > d.size() || d.size() - at < count * pixelBytes) return Fail(error, path, "truncated TGA pixels");
        pixels.assign(d.begin() + at, d.begin() + at + count * pixelBytes);
    } else {
        while (pixels.size() < count * pixelBytes) {
            if (at >= d.size()) return Fail(error, path, "truncated TGA pixels");
            std::size_t n = (d[at] & 0x7F) + 1;
            bool run = d[at++] & 0x80;
            std::size_t take = run ? pixelBytes : n * pixelBytes;
            if (d.size() - at < take) return Fail(error, path, "truncated TGA pixels");
            for (std::size_t i = 0; i < (run ? n : 1); ++i) pixels.insert(pixels.end(), d.begin() + at, d.begin() + at + take);
            at += take;
        }
        pixels.resize(count * pixelBytes);
    }
    Allocate(p, width, height, bits == 32);
    bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t sy = topDown ? y : height - 1 - y, sx = rightToLeft ? width - 1 - x : x;
            const std::uint8_t* s = &pixels[(std::size_t(sy) * width + sx) * pixelBytes];
            std::uint8_t* out = &p.rgba[(std::size_t(y) * width + x) * 4];
            if (gray) {
                out[0] = out[1] = out[2] = s[0];
            } else {
                out[0] = s[2], out[1] = s[1], out[2] = s[0];
                if (bits == 32) out[3] = s[3];
            }
        }
    }
    return true;
}

// DXT colour block: two 5:6:5 end points and 2-bit indices.
void DecodeColourBlock(const std::uint8_t* b, bool allowTransparent, std::uint8_t (&out)[16][4])
{
    std::uint32_t c[2] = {std::uint32_t(b[0] | b[1] << 8), std::uint32_t(b[2] | b[3] << 8)};
    std::uint8_t palette[4][4];
    for (int i = 0; i < 2; ++i) {
        std::uint32_t r = c[i] >> 11, g = (c[i] >> 5) & 63, bl = c[i] & 31;
        palette[i][0] = std::uint8_t(r << 3 | r >> 2);
        palette[i][1] = std::uint8_t(g << 2 | g >> 4);
        palette[i][2] = std::uint8_t(bl << 3 | bl >> 2);
        palette[i][3] = 255;
    }
    bool four = c[0] > c[1] || !allowTransparent;
    for (int k = 0; k < 3; ++k) {
        if (four) {
            palette[2][k] = std::uint8_t((2 * palette[0][k] + palette[1][k] + 1) / 3);
            palette[3][k] = std::uint8_t((palette[0][k] + 2 * palette[1][k] + 1) / 3);
        } else {
            palette[2][k] = std::uint8_t((palette[0][k] + palette[1][k]) / 2);
            palette[3][k] = 0;
        }
    }
    palette[2][3] = 255;
    palette[3][3] = four ? 255 : 0;
    std::uint32_t indices = b[4] | b[5] << 8 | b[6] << 16 | std::uint32_t(b[7]) << 24;
    for (int i = 0; i < 16; ++i) std::memcpy(out[i], palette[(indices >> (2 * i)) & 3], 4);
}

bool LoadDds(const Bytes& d, const std::string& path, Picture& p, std::string& error)
{
    if (d.size() < 128 || U32(d, 4) != 124) return Fail(error, path, "truncated DDS header");
    std::uint32_t height = U32(d, 12), width = U32(d, 16);
    std::uint32_t pfFlags = U32(d, 80), fourCC = U32(d, 84), bits = U32(d, 88);
    if (!SizeOk(width, height)) return Fail(error, path, "picture size outside 1x1 .. 7680x4800");
    const std::size_t at = 128;
    if (pfFlags & 0x4) {  // DDPF_FOURCC
        int kind = fourCC == 0x31545844 ? 1 : fourCC == 0x33545844 ? 3 : fourCC == 0x35545844 ? 5 : 0;
        if (!kind) return Fail(error, path, "unsupported DDS compression (only DXT1, DXT3, DXT5)");
        std::size_t blockBytes = kind == 1 ? 8 : 16;
        std::size_t bw = (width + 3) / 4, bh = (height + 3) / 4;
        if ((d.size() - at) / blockBytes < bw * bh) return Fail(error, path, "truncated DDS pixels");
        Allocate(p, width, height, true);
        for (std::size_t by = 0; by < bh; ++by) {
            for (std::size_t bx = 0; bx < bw; ++bx) {
                const std::uint8_t* b = &d[at + (by * bw + bx) * blockBytes];
                std::uint8_t texels[16][4];
                DecodeColourBlock(kind == 1 ? b : b + 8, kind == 1, texels);
                if (kind == 3) {
                    for (int i = 0; i < 16; ++i) texels[i][3] = std::uint8_t(((b[i / 2] >> (4 * (i & 1))) & 15) * 17);
                } else if (kind == 5) {
                    std::uint32_t a[8] = {b[0], b[1]};
                    for (int i = 2; i < 8; ++i)
                        a[i] = a[0] > a[1] ? ((8 - i) * a[0] + (i - 1) * a[1] + 3) / 7
                               : i < 6    ? ((6 - i) * a[0] + (i - 1) * a[1] + 2) / 5
                               : i == 6   ? 0
                                          : 255;
                    std::uint64_t bitsA = 0;
                    for (int i = 0; i < 6; ++i) bitsA |= std::uint64_t(b[2 + i]) << (8 * i);
                    for (int i = 0; i < 16; ++i) texels[i][3] = std::uint8_t(a[(bitsA >> (3 * i)) & 7]);
                }
                for (int i = 0; i < 16; ++i) {
                    std::size_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    if (x < width && y < height) std::memcpy(&p.rgba[(y * width + x) * 4], texels[i], 4);
                }
            }
        }
        return true;
    }
    if (!(pfFlags & 0x40) || !(bits == 16 || bits == 24 || bits == 32))  // DDPF_RGB
        return Fail(error, path, "unsupported DDS pixel format");
    std::uint32_t a = (pfFlags & 0x1) ? U32(d, 104) : 0;
    if (!MasksOk(U32(d, 92), U32(d, 96), U32(d, 100), a)) return Fail(error, path, "broken DDS masks");
    std::size_t stride = std::size_t(width) * (bits / 8);
    if ((d.size() - at) / stride < height) return Fail(error, path, "truncated DDS pixels");
    Allocate(p, width, height, a != 0);
    const Channel channels[4] = {Channel(U32(d, 92)), Channel(U32(d, 96)), Channel(U32(d, 100)), Channel(a)};
    UnpackRows(d, at, stride, false, int(bits / 8), channels, p);
    return true;
}

bool EndsWithTga(const std::string& path)
{
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = char(std::tolower(static_cast<unsigned char>(c)));
    return end == ".tga";
}

}  // namespace

bool LoadPicture(const std::string& path, Picture& picture, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, path, std::string("cannot open: ") + std::strerror(errno));
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Fail(error, path, "cannot read");
    auto starts = [&](const char* magic, std::size_t n) {
        return data.size() >= n && std::memcmp(data.data(), magic, n) == 0;
    };
    if (starts("\x89PNG", 4)) return LoadPng(data, path, picture, error);
    if (starts("\xFF\xD8", 2)) return LoadJpeg(data, path, picture, error);
    if (starts("BM", 2)) return LoadBmp(data, path, picture, error);
    if (starts("DDS ", 4)) return LoadDds(data, path, picture, error);
    if (EndsWithTga(path)) return LoadTga(data, path, picture, error);
    return Fail(error, path, "not a JPEG, PNG, BMP, TGA or DDS picture");
}

YuvFrame PictureToYuv(const Picture& p, bool alpha)
{
    const std::size_t w = p.width, h = p.height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    auto clamp = [](double v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
    auto luma = [](double r, double g, double b) { return 16 + 219.0 / 255 * (0.299 * r + 0.587 * g + 0.114 * b); };
    YuvFrame f;
    f.y.resize(w * h);
    f.u.resize(cw * ch);
    f.v.resize(cw * ch);
    if (alpha) f.a.resize(w * h);
    for (std::size_t i = 0; i < w * h; ++i) {
        const std::uint8_t* px = &p.rgba[4 * i];
        f.y[i] = clamp(luma(px[0], px[1], px[2]));
        if (alpha) f.a[i] = px[3];
    }
    for (std::size_t cy = 0; cy < ch; ++cy) {
        for (std::size_t cx = 0; cx < cw; ++cx) {
            double r = 0, g = 0, b = 0;
            int n = 0;
            for (std::size_t y = 2 * cy; y < std::min(h, 2 * cy + 2); ++y)
                for (std::size_t x = 2 * cx; x < std::min(w, 2 * cx + 2); ++x, ++n) {
                    const std::uint8_t* px = &p.rgba[4 * (y * w + x)];
                    r += px[0], g += px[1], b += px[2];
                }
            r /= n, g /= n, b /= n;
            f.u[cy * cw + cx] = clamp(128 + 224.0 / 255 * (-0.168736 * r - 0.331264 * g + 0.5 * b));
            f.v[cy * cw + cx] = clamp(128 + 224.0 / 255 * (0.5 * r - 0.418688 * g - 0.081312 * b));
        }
    }
    return f;
}

}  // namespace velm_bink
