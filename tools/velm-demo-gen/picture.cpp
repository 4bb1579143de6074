/*
 * Draws on an RGBA canvas in memory and encodes it as JPEG, PNG, BMP or DDS. Grid and Text draw
 * through FillRect, which clips, so they may run over the edges; at() does no bounds check. Each
 * writer puts its bytes into an OutFile, and only a successful Commit gives the file its final
 * name; any earlier return drops the temporary one. JPEG and PNG go out row by row through their
 * libraries, while BMP and DDS are first built whole in a byte vector with PutLE and then written
 * in one call.
 */
#include "picture.h"

#include "glyphs_5x7.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>

// Each side is widened before the multiplication, so the pixel count is not computed in int.
// Pixels lie row by row from the top, the order that at() and the PNG writer rely on.
Picture::Picture(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), fill)
{
}

// Pixels are replaced, alpha included, not blended. A rectangle wholly outside draws nothing: on a
// canvas 100 wide, x from 120 to 130 is clipped to 120 to 100 and the loop does not run.
void Picture::FillRect(int x0, int y0, int x1, int y1, Rgba colour)
{
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > width_) x1 = width_;
    if (y1 > height_) y1 = height_;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) at(x, y) = colour;
}

// The step must be positive, or the loops would not advance. Lines are 2 pixels thick and start at
// 0: a step of 32 on a width of 64 fills columns 0, 1, 32 and 33.
void Picture::Grid(int step, Rgba colour)
{
    for (int x = 0; x < width_; x += step) FillRect(x, 0, x + 2, height_, colour);
    for (int y = 0; y < height_; y += step) FillRect(0, y, width_, y + 2, colour);
}

// The position is the top left corner of the first letter. Unset font pixels are skipped, so the
// background shows through.
void Picture::Text(int x, int y, const std::string& text, int scale, Rgba colour)
{
    int cx = x;
    for (unsigned char c : text) {
        for (int gy = 0; gy < 7; ++gy)
            for (int gx = 0; gx < 5; ++gx)
                if (GlyphPixel(c, gx, gy))
                    FillRect(cx + gx * scale, y + gy * scale, cx + (gx + 1) * scale, y + (gy + 1) * scale, colour);
        // Five font columns and one blank. TextWidth leaves out the blank after the last letter:
        // three letters at scale 2 advance 36 pixels but measure 34.
        cx += 6 * scale;
    }
}

namespace {

// Writes to a temporary name and renames, so an interrupted build leaves no broken file.
struct OutFile {
    // The file is null when it cannot be opened, so callers must check it before writing or
    // calling Commit.
    explicit OutFile(const std::string& path) : path_(path), temp_(path + ".part") { file = std::fopen(temp_.c_str(), "wb"); }
    ~OutFile()
    {
        // Still open here means that Commit was not reached, so the partial file is closed and
        // removed.
        if (file) {
            std::fclose(file);
            std::remove(temp_.c_str());
        }
    }
    bool Commit()
    {
        // The stream's error flag stays set once a write fails, so this also catches failures that
        // the writers did not check for themselves.
        bool ok = std::fflush(file) == 0 && !std::ferror(file);
        // The close stands first in the condition so that it runs even after a failed flush.
        ok = std::fclose(file) == 0 && ok;
        // Keeps the destructor from closing the stream a second time.
        file = nullptr;
        if (ok) ok = std::rename(temp_.c_str(), path_.c_str()) == 0;
        if (!ok) std::remove(temp_.c_str());
        return ok;
    }
    FILE* file = nullptr;

private:
    std::string path_, temp_;
};

// Appends the low bytes of the value, lowest first: 54 in 4 bytes becomes 36 00 00 00.
void PutLE(std::vector<unsigned char>& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}

}  // namespace

// Alpha is dropped, so transparent pixels appear in their plain colour.
bool WriteJpeg(const Picture& picture, const std::string& path, int quality)
{
    OutFile out(path);
    if (!out.file) return false;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // Must be set before the compressor is created, which already reports errors through it. The
    // standard handler ends the process on a fatal error, which is why the calls below have no
    // checks.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out.file);
    cinfo.image_width = JDIMENSION(picture.width());
    cinfo.image_height = JDIMENSION(picture.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality follows
    // because this call would reset it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(picture.width()) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        int y = int(cinfo.next_scanline);
        for (int x = 0; x < picture.width(); ++x) {
            const Rgba& p = picture.at(x, y);
            row[size_t(x) * 3] = p.r;
            row[size_t(x) * 3 + 1] = p.g;
            row[size_t(x) * 3 + 2] = p.b;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return out.Commit();
}

bool WritePng(const Picture& picture, const std::string& path)
{
    OutFile out(path);
    if (!out.file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) return false;
    // libpng reports an error by jumping back here. The return then runs the destructor of the
    // OutFile, which removes the partial file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out.file);
    png_set_IHDR(png, info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are handed over without a copy, which works because Rgba is exactly four bytes in the
    // order r, g, b, a. Reordering or adding fields there would break the picture.
    for (int y = 0; y < picture.height(); ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&picture.at(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.Commit();
}

bool WriteBmp24(const Picture& picture, const std::string& path)
{
    int w = picture.width(), h = picture.height();
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15, and (15 + 3) & ~3 gives
    // 16.
    int rowBytes = (w * 3 + 3) & ~3;
    std::vector<unsigned char> data;
    data.push_back('B');
    data.push_back('M');
    // The 54 bytes are the file header of 14 and the info header of 40; the pixels start right
    // after them.
    PutLE(data, std::uint32_t(54 + rowBytes * h), 4);
    PutLE(data, 0, 4);
    PutLE(data, 54, 4);
    PutLE(data, 40, 4);
    PutLE(data, std::uint32_t(w), 4);
    PutLE(data, std::uint32_t(h), 4);
    PutLE(data, 1, 2);
    PutLE(data, 24, 2);
    PutLE(data, 0, 4);
    PutLE(data, std::uint32_t(rowBytes * h), 4);
    PutLE(data, 2835, 4);
    PutLE(data, 2835, 4);
    PutLE(data, 0, 4);
    PutLE(data, 0, 4);
    for (int y = h - 1; y >= 0; --y) {  // bottom-up
        for (int x = 0; x < w; ++x) {
            const Rgba& p = picture.at(x, y);
            data.push_back(p.b);
            data.push_back(p.g);
            data.push_back(p.r);
        }
        for (int pad = w * 3; pad < rowBytes; ++pad) data.push_back(0);
    }
    OutFile out(path);
    return out.file && std::fwrite(data.data(), 1, data.size(), out.file) == data.size() && out.Commit();
}

namespace {

// The 128-byte DDS header of one level: uncompressed A8R8G8B8 when fourCC is 0, else the
// block format of that code with its linear size.
void PutDdsHeader(std::vector<unsigned char>& data, int width, int height, std::uint32_t fourCC, std::uint32_t levelBytes)
{
    PutLE(data, 0x20534444, 4);  // "DDS "
    PutLE(data, 124, 4);
    // caps, height, width, pixel format, then the pitch or the linear size
    PutLE(data, 0x1 | 0x2 | 0x4 | 0x1000 | (fourCC ? 0x80000 : 0x8), 4);
    PutLE(data, std::uint32_t(height), 4);
    PutLE(data, std::uint32_t(width), 4);
    // Uncompressed data gives the bytes of one row here, 4096 for a width of 1024; block data
    // gives the size of the whole level.
    PutLE(data, fourCC ? levelBytes : std::uint32_t(width * 4), 4);
    PutLE(data, 0, 4);  // depth
    PutLE(data, 0, 4);  // mip levels
    for (int i = 0; i < 11; ++i) PutLE(data, 0, 4);
    PutLE(data, 32, 4);  // pixel format size
    if (fourCC) {
        PutLE(data, 0x4, 4);  // four-character code
        PutLE(data, fourCC, 4);
        // The bit count and the four masks mean nothing for a block format but must be present, so
        // that both branches fill the same 32 bytes.
        for (int i = 0; i < 5; ++i) PutLE(data, 0, 4);
    } else {
        PutLE(data, 0x41, 4);         // RGB with alpha
        PutLE(data, 0, 4);            // FourCC
        PutLE(data, 32, 4);           // bits
        // The masks apply to a little-endian 32-bit value, so the bytes in the file run B, G, R,
        // A, the order in which WriteDdsA8R8G8B8 adds them.
        PutLE(data, 0x00FF0000, 4);   // R
        PutLE(data, 0x0000FF00, 4);   // G
        PutLE(data, 0x000000FF, 4);   // B
        PutLE(data, 0xFF000000, 4);   // A
    }
    PutLE(data, 0x1000, 4);  // texture
    for (int i = 0; i < 4; ++i) PutLE(data, 0, 4);
}

// Keeps the top 5, 6 and 5 bits: {230, 180, 40} becomes 28, 45 and 5, packed as 0xE5A5.
std::uint32_t Rgb565(const Rgba& p) { return std::uint32_t(((p.r >> 3) << 11) | ((p.g >> 2) << 5) | (p.b >> 3)); }

}  // namespace

bool WriteDdsA8R8G8B8(const Picture& picture, const std::string& path)
{
    std::vector<unsigned char> data;
    PutDdsHeader(data, picture.width(), picture.height(), 0, 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const Rgba& p = picture.at(x, y);
            data.push_back(p.b);
            data.push_back(p.g);
            data.push_back(p.r);
            data.push_back(p.a);
        }
    OutFile out(path);
    return out.file && std::fwrite(data.data(), 1, data.size(), out.file) == data.size() && out.Commit();
}

bool WriteDdsDxt5(const Picture& picture, const std::string& path)
{
    const int w = picture.width(), h = picture.height();
    if (w % 4 != 0 || h % 4 != 0) return false;
    std::vector<unsigned char> data;
    PutDdsHeader(data, w, h, 0x35545844, std::uint32_t((w / 4) * (h / 4) * 16));  // "DXT5"
    for (int by = 0; by < h; by += 4)
        for (int bx = 0; bx < w; bx += 4) {
            // The block's colour is that of its first visible pixel; each pixel's alpha is
            // 255 or 0, whichever is nearer.
            const Rgba* colour = nullptr;
            // Sixteen 3-bit indices, one per pixel, fill the low 48 bits, which go out as six
            // bytes. Index 0 selects alpha0, so opaque pixels need no bits set; a transparent
            // pixel 5 sets bit 15.
            std::uint64_t alphaBits = 0;
            for (int i = 0; i < 16; ++i) {
                const Rgba& p = picture.at(bx + i % 4, by + i / 4);
                const bool opaque = p.a >= 128;
                if (opaque && !colour) colour = &p;
                if (!opaque) alphaBits |= std::uint64_t(1) << (3 * i);  // index 1: alpha1 = 0
            }
            data.push_back(255);  // alpha0
            data.push_back(0);    // alpha1
            for (int k = 0; k < 6; ++k) data.push_back((alphaBits >> (8 * k)) & 0xFF);
            // A block with no visible pixel gets black, which its zero alpha hides.
            const std::uint32_t c = colour ? Rgb565(*colour) : 0;
            PutLE(data, c, 2);
            PutLE(data, c, 2);
            PutLE(data, 0, 4);  // every pixel colour 0
        }
    OutFile out(path);
    return out.file && std::fwrite(data.data(), 1, data.size(), out.file) == data.size() && out.Commit();
}

Picture CarrierPicture(int width, int height)
{
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.at(x, y) = ((x / 32 + y / 32) % 2) ? Rgba{0, 200, 0, 255} : Rgba{220, 0, 220, 255};
    std::string label = std::to_string(width) + "X" + std::to_string(height);
    // Sizes the label to about half the width: "384X192" measures 41 at scale 1, so 384 / 45 / 2
    // gives 4. The next line reduces it for low pictures: 512 x 16 starts at 6 and drops to 1.
    int scale = std::max(1, width / (Picture::TextWidth(label, 1) + 4) / 2);
    if (7 * scale + 4 > height) scale = std::max(1, (height - 4) / 7);
    p.Text(2, 2, label, scale, {255, 255, 255, 255});
    return p;
}
