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
