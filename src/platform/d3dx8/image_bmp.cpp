// Windows bitmaps: a BMP file (file header, then a DIB) or a bare DIB (info header,
// masks, palette, pixels), uncompressed or run-length compressed (RLE8, RLE4).
#include "platform/d3dx8/image_codec.h"

namespace d3dx {

namespace {

constexpr DWORD kBiRgb = 0;
constexpr DWORD kBiRle8 = 1;
constexpr DWORD kBiRle4 = 2;
constexpr DWORD kBiBitfields = 3;
constexpr DWORD kBiAlphaBitfields = 6;
constexpr D3DFORMAT kFormatP8 = static_cast<D3DFORMAT>(41);

struct DibHeader {
    std::uint32_t headerSize = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;
    unsigned bitCount = 0;
    DWORD compression = kBiRgb;
    std::uint32_t masks[4] = {0, 0, 0, 0};  // r, g, b, a
    std::size_t paletteOffset = 0;          // from the start of the DIB
    std::size_t paletteEntries = 0;         // stored
    std::size_t paletteEntrySize = 4;
    std::size_t paletteEnd = 0;             // where a bare DIB's pixels start
};

bool IsDibHeaderSize(std::uint32_t size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

HRESULT ParseDibHeader(const BYTE* dib, std::size_t size, DibHeader* h)
{
    if (size < 4) return D3DXERR_INVALIDDATA;
    h->headerSize = Get32(dib);
    if (!IsDibHeaderSize(h->headerSize) || h->headerSize > size) return D3DXERR_INVALIDDATA;
    DWORD compression = kBiRgb;
    std::size_t colorsUsed = 0;
    std::size_t masksEnd = h->headerSize;
    if (h->headerSize == 12) {
        h->width = Get16(dib + 4);
        h->height = Get16(dib + 6);
        if (Get16(dib + 8) != 1) return D3DXERR_INVALIDDATA;
        h->bitCount = Get16(dib + 10);
        if (h->bitCount != 1 && h->bitCount != 4 && h->bitCount != 8 && h->bitCount != 24)
            return D3DXERR_INVALIDDATA;
        h->paletteEntrySize = 3;
    } else {
        const std::int32_t width = static_cast<std::int32_t>(Get32(dib + 4));
        const std::int32_t height = static_cast<std::int32_t>(Get32(dib + 8));
        if (width <= 0 || height == 0 || height == INT32_MIN) return D3DXERR_INVALIDDATA;
        h->width = static_cast<std::uint32_t>(width);
        h->topDown = height < 0;
        h->height = static_cast<std::uint32_t>(height < 0 ? -height : height);
        if (Get16(dib + 12) != 1) return D3DXERR_INVALIDDATA;
        h->bitCount = Get16(dib + 14);
        compression = Get32(dib + 16);
        colorsUsed = Get32(dib + 32);
        switch (h->bitCount) {
        case 4: case 8:
            // Run-length data is stored bottom-up only.
            if (compression == (h->bitCount == 8 ? kBiRle8 : kBiRle4) && !h->topDown) break;
            if (compression != kBiRgb) return D3DXERR_INVALIDDATA;
            break;
        case 1: case 24:
            if (compression != kBiRgb) return D3DXERR_INVALIDDATA;
            break;
        case 16: case 32:
            if (compression != kBiRgb && compression != kBiBitfields && compression != kBiAlphaBitfields)
                return D3DXERR_INVALIDDATA;
            break;
        default:
            return D3DXERR_INVALIDDATA;
        }
        if (compression == kBiRgb) {
            if (h->bitCount == 16) {
                h->masks[0] = 0x7C00; h->masks[1] = 0x03E0; h->masks[2] = 0x001F;
            } else if (h->bitCount == 32) {
                h->masks[0] = 0xFF0000; h->masks[1] = 0xFF00; h->masks[2] = 0xFF;
            }
        } else if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
            const std::size_t count = compression == kBiAlphaBitfields ? 4 : 3;
            if (h->headerSize >= 52) {
                for (std::size_t i = 0; i < 3; ++i) h->masks[i] = Get32(dib + 40 + 4 * i);
                if (h->headerSize >= 56) h->masks[3] = Get32(dib + 52);
            } else {
                // The masks follow a 40-byte header.
                if (size < 40 + 4 * count) return D3DXERR_INVALIDDATA;
                for (std::size_t i = 0; i < count; ++i) h->masks[i] = Get32(dib + 40 + 4 * i);
                masksEnd = 40 + 4 * count;
            }
            if (h->masks[0] == 0 && h->masks[1] == 0 && h->masks[2] == 0) return D3DXERR_INVALIDDATA;
        }
    }
    h->compression = compression;
    if (!SizeAllowed(h->width, h->height)) return D3DXERR_INVALIDDATA;
    if (h->bitCount <= 8) {
        const std::size_t full = std::size_t(1) << h->bitCount;
        h->paletteEntries = colorsUsed == 0 ? full : colorsUsed;
    } else {
        h->paletteEntries = colorsUsed;  // an optional palette, skipped
    }
    if (h->paletteEntries > 256) return D3DXERR_INVALIDDATA;
    h->paletteOffset = masksEnd;
    h->paletteEnd = masksEnd + h->paletteEntries * h->paletteEntrySize;
    if (h->paletteEnd > size) return D3DXERR_INVALIDDATA;
    return D3D_OK;
}

void FillInfo(const DibHeader& h, D3DXIMAGE_FILEFORMAT fileFormat, D3DXIMAGE_INFO* info)
{
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    if (h.bitCount <= 8)
        format = kFormatP8;
    else if (h.bitCount == 24)
        format = D3DFMT_R8G8B8;
    else if (h.bitCount == 16)
        format = h.masks[3] ? D3DFMT_A1R5G5B5 : (h.masks[1] == 0x07E0 ? D3DFMT_R5G6B5 : D3DFMT_X1R5G5B5);
    else if (h.masks[3])
        format = D3DFMT_A8R8G8B8;
    *info = D3DXIMAGE_INFO{h.width, h.height, 1, 1, format, D3DRTYPE_TEXTURE, fileFormat};
}

// Run-length pixels, bottom-up: pairs of a count and a colour index (two alternating
// indices for RLE4), or an escape: 0 ends a row, 1 ends the picture, 2 moves by (dx, dy),
// 3 and more give that many indices as they are, padded to an even byte count. Runs past
// the right edge are cut off; pixels never painted keep the first palette colour. The data
// may end without the final escape once every row is done; ending earlier is an error.
HRESULT DecodeRunLength(const DibHeader& h, const std::uint32_t* palette, const BYTE* data, std::size_t size,
                        Image* image)
{
    const bool rle4 = h.compression == kBiRle4;
    image->Resize(h.width, h.height);
    for (std::uint32_t row = 0; row < h.height; ++row) {
        std::uint32_t* out = image->Row(row);
        for (std::uint32_t x = 0; x < h.width; ++x) out[x] = palette[0];
    }
    std::size_t x = 0, y = 0;  // y counts stored rows, from the bottom
    auto put = [&](unsigned index) {
        if (x < h.width && y < h.height) image->Row(h.height - 1 - y)[x] = palette[index];
        ++x;
    };
    std::size_t p = 0;
    while (p + 2 <= size) {
        const unsigned count = data[p], value = data[p + 1];
        p += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count && x < h.width; ++i) put(rle4 ? (i & 1 ? value & 0xF : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return D3D_OK;
        } else if (value == 2) {
            if (p + 2 > size) return D3DXERR_INVALIDDATA;
            x += data[p];
            y += data[p + 1];
            p += 2;
        } else {
            const std::size_t bytes = rle4 ? (value + 1) / 2 : value;
            if (p + bytes > size) return D3DXERR_INVALIDDATA;
            for (unsigned i = 0; i < value; ++i) {
                const unsigned b = data[p + (rle4 ? i / 2 : i)];
                put(rle4 ? (i & 1 ? b & 0xF : b >> 4) : b);
            }
            p += bytes + (bytes & 1);
        }
    }
    return y >= h.height ? D3D_OK : D3DXERR_INVALIDDATA;
}

// pixels: the first stored row; available: the bytes from there to the end of the data.
HRESULT DecodePixels(const DibHeader& h, const BYTE* dib, const BYTE* pixels, std::size_t available,
                     Image* image)
{
    std::uint32_t palette[256];
    for (std::size_t i = 0; i < 256; ++i) palette[i] = 0xFF000000;
    for (std::size_t i = 0; i < h.paletteEntries && h.bitCount <= 8; ++i) {
        const BYTE* e = dib + h.paletteOffset + i * h.paletteEntrySize;
        palette[i] = 0xFF000000u | (std::uint32_t(e[2]) << 16) | (std::uint32_t(e[1]) << 8) | e[0];
    }
    if (h.compression == kBiRle8 || h.compression == kBiRle4)
        return DecodeRunLength(h, palette, pixels, available, image);

    const std::size_t stride = (static_cast<std::size_t>(h.width) * h.bitCount + 31) / 32 * 4;
    if (stride * h.height > available) return D3DXERR_INVALIDDATA;
    const MaskChannel r(h.masks[0]), g(h.masks[1]), b(h.masks[2]), a(h.masks[3]);

    image->Resize(h.width, h.height);
    for (std::uint32_t row = 0; row < h.height; ++row) {
        const BYTE* src = pixels + row * stride;
        std::uint32_t* out = image->Row(h.topDown ? row : h.height - 1 - row);
        for (std::uint32_t x = 0; x < h.width; ++x) {
            std::uint32_t v;
            switch (h.bitCount) {
            case 1: out[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: out[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
            case 8: out[x] = palette[src[x]]; break;
            case 24:
                out[x] = 0xFF000000u | (std::uint32_t(src[3 * x + 2]) << 16) | (std::uint32_t(src[3 * x + 1]) << 8) |
                         src[3 * x];
                break;
            default:
                v = h.bitCount == 16 ? Get16(src + 2 * x) : Get32(src + 4 * x);
                out[x] = ((a.bits ? a.Extract(v) : 0xFFu) << 24) | (r.Extract(v) << 16) | (g.Extract(v) << 8) |
                         b.Extract(v);
                break;
            }
        }
    }
    return D3D_OK;
}

}  // namespace

HRESULT ReadBmp(const BYTE* data, std::size_t size, D3DXIMAGE_INFO* info, Image* image)
{
    constexpr std::size_t kFileHeader = 14;
    if (size < kFileHeader || data[0] != 'B' || data[1] != 'M') return D3DXERR_INVALIDDATA;
    const std::uint32_t offBits = Get32(data + 10);
    const BYTE* dib = data + kFileHeader;
    DibHeader h;
    HRESULT hr = ParseDibHeader(dib, size - kFileHeader, &h);
    if (FAILED(hr)) return hr;
    if (offBits < kFileHeader + h.headerSize || offBits > size) return D3DXERR_INVALIDDATA;
    FillInfo(h, D3DXIFF_BMP, info);
    if (!image) return D3D_OK;
    return DecodePixels(h, dib, data + offBits, size - offBits, image);
}

HRESULT ReadDib(const BYTE* data, std::size_t size, D3DXIMAGE_INFO* info, Image* image)
{
    DibHeader h;
    HRESULT hr = ParseDibHeader(data, size, &h);
    if (FAILED(hr)) return hr;
    FillInfo(h, D3DXIFF_DIB, info);
    if (!image) return D3D_OK;
    return DecodePixels(h, data, data + h.paletteEnd, size - h.paletteEnd, image);
}

}  // namespace d3dx
