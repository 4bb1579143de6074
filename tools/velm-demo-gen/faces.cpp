#include "faces.h"

#include "picture.h"

#include <filesystem>

namespace {

const char* const kFaceNames[6] = {"FRONT", "RIGHT", "BACKK", "LEFTT", "DOWNN", "UPPPP"};
const std::uint32_t kFaceColours[6] = {0xC03030, 0x30A030, 0x3040C0, 0xB0A020, 0xA030A0, 0x20A0A0};

}  // namespace

std::uint32_t FaceColour(int face) { return face >= 0 && face < 6 ? kFaceColours[face] : 0; }

bool WriteFacePictures(const std::string& dir, int size, const std::string& label)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    for (int face = 0; face < 6; ++face) {
        const std::uint32_t c = kFaceColours[face];
        Picture p(size, size, Rgba{std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 255});
        const int mark = size / 16;
        p.FillRect(0, 0, mark, mark, Rgba{255, 255, 255, 255});
        const std::string text = label.empty() ? kFaceNames[face] : label + " " + kFaceNames[face];
        const int scale = size / 128 > 0 ? size / 128 : 1;
        p.Text((size - Picture::TextWidth(text, scale)) / 2, size / 2 - 4 * scale, text, scale,
               Rgba{255, 255, 255, 255});
        if (!WritePng(p, dir + "/face" + std::to_string(face) + ".png")) return false;
    }
    return true;
}

namespace {

// FRONT (1,0,0), RIGHT (0,1,0), BACKK (0,0,1), LEFTT (1,1,0), DOWNN (1,0,1), UPPPP (0,1,1).
const int kHues[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};

Rgba ToRgba(std::uint32_t c) { return Rgba{std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 255}; }

}  // namespace

std::uint32_t DemoFaceColour(int face, int k)
{
    if (face < 0 || face > 5) return 0;
    std::uint32_t c = 0;
    for (int ch = 0; ch < 3; ++ch) c = (c << 8) | std::uint32_t(kHues[face][ch] ? 255 - 32 * k : 32 * k);
    return c;
}

bool WriteDemoFacePictures(const std::string& dir, int size, const std::string& label, int k)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    for (int face = 0; face < 6; ++face) {
        const Rgba colour = ToRgba(DemoFaceColour(face, k));
        Picture p(size, size, colour);
        // A grid line darker than the face, a solid centre and the label in the upper third.
        const Rgba line{std::uint8_t(colour.r / 2), std::uint8_t(colour.g / 2), std::uint8_t(colour.b / 2), 255};
        p.Grid(size / 8, line);
        const int half = size * 3 / 16;
        p.FillRect(size / 2 - half, size / 2 - half, size / 2 + half, size / 2 + half, colour);
        const std::string text = label + " " + kFaceNames[face];
        const int scale = size / 128 > 0 ? size / 128 : 1;
        p.Text((size - Picture::TextWidth(text, scale)) / 2, size / 6, text, scale, Rgba{255, 255, 255, 255});
        if (!WritePng(p, dir + "/face" + std::to_string(face) + ".png")) return false;
    }
    return true;
}

bool WriteLabelledPicture(const std::string& path, int width, int height, std::uint32_t rgb, const std::string& label)
{
    Picture p(width, height, ToRgba(rgb));
    int scale = width / (Picture::TextWidth(label, 1) + 4);
    if (scale < 1) scale = 1;
    if (scale > 4) scale = 4;
    p.Text((width - Picture::TextWidth(label, scale)) / 2, (height - 7 * scale) / 2, label, scale,
           Rgba{255, 255, 255, 255});
    const bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    return jpeg ? WriteJpeg(p, path) : WritePng(p, path);
}
