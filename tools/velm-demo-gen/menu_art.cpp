#include "menu_art.h"

#include "picture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

const Rgba kClear{0, 0, 0, 0};
const Rgba kFrameBlue{20, 30, 80, 255};
const Rgba kFrameEdge{70, 100, 170, 255};
const Rgba kGold{230, 180, 40, 255};
const Rgba kWhite{255, 255, 255, 255};
const double kPi = 3.14159265358979323846;

// The frame code of the demo's films: frame i has a 16 x 16 block of grey 8 * (i mod 32)
// in its top-left corner.
void FrameCode(Picture& p, int frame, std::uint8_t alpha)
{
    const auto grey = std::uint8_t(8 * (frame % 32));
    p.FillRect(0, 0, 16, 16, {grey, grey, grey, alpha});
}

void CentredText(Picture& p, int y, const std::string& text, int scale, Rgba colour)
{
    p.Text((p.width() - Picture::TextWidth(text, scale)) / 2, y, text, scale, colour);
}

// The ring of radii r0..r1 around (cx, cy), from the top clockwise up to `degrees`.
void Ring(Picture& p, double cx, double cy, double r0, double r1, double degrees, Rgba colour)
{
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double r = std::hypot(dx, dy);
            if (r < r0 || r > r1) continue;
            double angle = std::atan2(dx, -dy) * 180.0 / kPi;
            if (angle < 0) angle += 360.0;
            if (angle <= degrees) p.at(x, y) = colour;
        }
}

// A straight line `width` pixels thick.
void Line(Picture& p, double x0, double y0, double x1, double y1, double width, Rgba colour)
{
    const double lx = x1 - x0, ly = y1 - y0, len2 = lx * lx + ly * ly;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            const double t = std::clamp((px * lx + py * ly) / len2, 0.0, 1.0);
            if (std::hypot(px - t * lx, py - t * ly) <= width / 2) p.at(x, y) = colour;
        }
}

void Outline(Picture& p, int x0, int y0, int x1, int y1, int width, Rgba colour)
{
    p.FillRect(x0, y0, x1, y0 + width, colour);
    p.FillRect(x0, y1 - width, x1, y1, colour);
    p.FillRect(x0, y0, x0 + width, y1, colour);
    p.FillRect(x1 - width, y0, x1, y1, colour);
}

// The frame over every menu screen: an opaque band at the top with the game's name, one at
// the bottom and 16-pixel margins, with a lighter inner edge; clear inside.
Picture MainMenuFrame()
{
    Picture p(1024, 768, kClear);
    p.FillRect(0, 0, 1024, 64, kFrameBlue);
    p.FillRect(0, 704, 1024, 768, kFrameBlue);
    p.FillRect(0, 64, 16, 704, kFrameBlue);
    p.FillRect(1008, 64, 1024, 704, kFrameBlue);
    p.FillRect(14, 62, 1010, 64, kFrameEdge);
    p.FillRect(14, 704, 1010, 706, kFrameEdge);
    p.FillRect(14, 62, 16, 706, kFrameEdge);
    p.FillRect(1008, 62, 1010, 706, kFrameEdge);
    CentredText(p, 21, "TEST CARD STATION", 3, {230, 220, 200, 255});
    return p;
}

// The preview shown while there is no save: the station in line drawing, "NO SAVE".
Picture House(bool bmp)
{
    Picture p(512, 512, {34, 44, 76, 255});
    p.FillRect(0, 330, 512, 512, {58, 66, 44, 255});
    const Rgba ink{220, 220, 210, 255};
    Outline(p, 176, 240, 336, 332, 4, ink);
    Outline(p, 240, 290, 272, 332, 3, ink);
    Outline(p, 192, 256, 224, 280, 3, ink);
    Outline(p, 288, 256, 320, 280, 3, ink);
    Line(p, 256, 70, 216, 240, 4, ink);
    Line(p, 256, 70, 296, 240, 4, ink);
    Line(p, 244, 122, 268, 122, 3, ink);
    Line(p, 232, 176, 280, 176, 3, ink);
    Line(p, 244, 122, 280, 176, 3, ink);
    Line(p, 268, 122, 232, 176, 3, ink);
    for (int y = 54; y < 78; ++y)
        for (int x = 244; x < 268; ++x)
            if (std::hypot(x + 0.5 - 256, y + 0.5 - 66) <= 6) p.at(x, y) = {220, 40, 40, 255};
    CentredText(p, 356, "NO SAVE", 4, kWhite);
    if (bmp) CentredText(p, 396, "BMP", 3, kWhite);
    return p;
}

// The vortex: twelve faint spokes, each frame turned a further 30/8 degrees, so that the
// eight frames loop without a jump.
Picture VortexFrame(int frame)
{
    Picture p(256, 256, kClear);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double dx = x + 0.5 - 128, dy = y + 0.5 - 128;
            const double r = std::hypot(dx, dy);
            if (r < 16 || r > 128) continue;
            const double angle = std::atan2(dy, dx) * 180.0 / kPi + 360.0;
            if (std::fmod(angle - frame * (30.0 / 8.0) + 3600.0, 30.0) < 8.0) p.at(x, y) = {170, 200, 255, 64};
        }
    FrameCode(p, frame, 64);
    return p;
}

// The start animation: the ring drawn from the top clockwise, a thirtieth more each frame,
// at half the size of CircleFull.dds (the menu draws it twice as large).
Picture StartFrame(int frame)
{
    Picture p(256, 256, kClear);
    Ring(p, 128, 128, 100, 125, 360.0 * (frame + 1) / 30.0, kGold);
    FrameCode(p, frame, 255);
    return p;
}

// Slider frame k: the bar filled to 5k %, labelled "VOL 5k", with "-" and "+" at its ends.
Picture SliderFrame(int k)
{
    Picture p(320, 48, {36, 44, 64, 255});
    Outline(p, 0, 0, 320, 48, 2, {110, 130, 170, 255});
    FrameCode(p, k, 255);
    p.Text(24, 20, "-", 3, kWhite);
    p.Text(320 - 24 - 15, 20, "+", 3, kWhite);
    const int left = 52, width = 216;
    p.FillRect(left, 30, left + width, 40, {20, 24, 36, 255});
    p.FillRect(left, 30, left + width * k / 20, 40, {80, 200, 120, 255});
    CentredText(p, 8, "VOL " + std::to_string(5 * k), 2, kWhite);
    return p;
}

// The confirmation dialog: the question, a YES box at (40, 120)-(160, 170) and a NO box at
// (224, 120)-(344, 170), which the Yes and No cells of the menus cover.
Picture Dialog()
{
    Picture p(384, 192, {36, 48, 92, 255});
    Outline(p, 0, 0, 384, 192, 4, {200, 200, 220, 255});
    CentredText(p, 48, "ARE YOU SURE?", 3, kWhite);
    const struct {
        int left;
        Rgba fill;
        const char* label;
    } boxes[2] = {{40, {40, 140, 60, 255}, "YES"}, {224, {160, 50, 40, 255}, "NO"}};
    for (const auto& b : boxes) {
        p.FillRect(b.left, 120, b.left + 120, 170, b.fill);
        Outline(p, b.left, 120, b.left + 120, 170, 2, kWhite);
        p.Text(b.left + (120 - Picture::TextWidth(b.label, 3)) / 2, 135, b.label, 3, kWhite);
    }
    return p;
}

bool WriteFrames(const std::string& dir, const char* name, int count, Picture (*frame)(int))
{
    for (int i = 0; i < count; ++i)
        if (!WritePng(frame(i), dir + "/" + name + std::to_string(i) + ".png")) return false;
    return true;
}

}  // namespace

bool WriteMenuArt(const std::string& gameDir, const std::string& stageDir)
{
    const std::string g = gameDir + "/Global";
    std::error_code error;
    fs::create_directories(g, error);
    fs::create_directories(stageDir, error);
    if (error) return false;

    Picture circle(512, 512, kClear);
    Ring(circle, 256, 256, 200, 250, 360.0, kGold);
    return WriteDdsA8R8G8B8(MainMenuFrame(), g + "/MainMenu.dds") && WriteDdsDxt5(circle, g + "/CircleFull.dds") &&
           WriteDdsA8R8G8B8(CarrierPicture(384, 192), g + "/ConfrmDlg.dds") &&
           WriteJpeg(CarrierPicture(320, 48), g + "/Polzunok.jpg") && WriteJpeg(House(false), g + "/House.jpg") &&
           WriteBmp24(House(true), g + "/House.bmp") && WriteFrames(stageDir, "vortex", 8, VortexFrame) &&
           WriteFrames(stageDir, "start", 30, StartFrame) && WriteFrames(stageDir, "slider", 21, SliderFrame) &&
           WritePng(Dialog(), stageDir + "/dialog.png");
}

bool WriteButtonPicture(const std::string& path, int width, int height, const std::string& label, bool active)
{
    Picture p(width, height, active ? Rgba{40, 64, 120, 255} : Rgba{28, 44, 84, 255});
    Outline(p, 0, 0, width, height, 4, active ? Rgba{255, 210, 40, 255} : Rgba{110, 130, 170, 255});
    // Large letters when they fit in the middle half, so that a label stays clear of the
    // ring that crosses the left end of the middle buttons; smaller ones otherwise.
    int scale = Picture::TextWidth(label, 3) <= width / 2 ? 3 : 2;
    while (scale > 1 && Picture::TextWidth(label, scale) > width - 16) --scale;
    p.Text((width - Picture::TextWidth(label, scale)) / 2, (height - 7 * scale) / 2, label, scale,
           active ? Rgba{255, 220, 0, 255} : kWhite);
    return WritePng(p, path);
}

bool WriteCardPicture(const std::string& path, int width, int height, unsigned rgb, const std::vector<std::string>& lines)
{
    Picture p(width, height, {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255});
    std::size_t longest = 1;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    const int count = int(lines.size());
    int scale = 4;
    while (scale > 1 && (Picture::TextWidth(std::string(longest, 'M'), scale) > width - 8 ||
                         count * 10 * scale - 3 * scale > height - 4))
        --scale;
    int y = (height - (count * 10 * scale - 3 * scale)) / 2;
    for (const std::string& line : lines) {
        CentredText(p, y, line, scale, kWhite);
        y += 10 * scale;
    }
    return WritePng(p, path);
}
