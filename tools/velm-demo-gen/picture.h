// Generated pictures: an RGBA canvas with the drawing the demo needs, and writers for
// the file formats the game reads (JPEG, PNG, BMP, uncompressed DDS).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Picture {
public:
    Picture(int width, int height, Rgba fill = {});
    int width() const { return width_; }
    int height() const { return height_; }
    Rgba& at(int x, int y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    const Rgba& at(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }

    void FillRect(int x0, int y0, int x1, int y1, Rgba colour);  // x1, y1 exclusive, clipped
    void Grid(int step, Rgba colour);
    // Text in the built-in 5x7 font, each font pixel a square of `scale` pixels.
    void Text(int x, int y, const std::string& text, int scale, Rgba colour);
    static int TextWidth(const std::string& text, int scale) { return int(text.size()) * 6 * scale - scale; }

private:
    int width_, height_;
    std::vector<Rgba> pixels_;
};

bool WriteJpeg(const Picture& picture, const std::string& path, int quality = 92);
bool WritePng(const Picture& picture, const std::string& path);
bool WriteBmp24(const Picture& picture, const std::string& path);
bool WriteDdsA8R8G8B8(const Picture& picture, const std::string& path);
// DXT5 for pictures of one colour on a transparent ground (sides a multiple of 4): every
// block takes the colour of its first visible pixel, every pixel alpha 255 or 0.
bool WriteDdsDxt5(const Picture& picture, const std::string& path);

// A picture that only gives a texture its size: a magenta-green checkerboard of 32-pixel
// squares labelled with the size, so that it shows where a video frame belonged.
Picture CarrierPicture(int width, int height);
