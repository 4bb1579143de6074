#include "global_dir.h"

#include "glyphs_5x7.h"
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

bool WriteText(const std::string& path, const std::string& text)
{
    std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary);
        out << text;
        if (!out) return false;
    }
    std::error_code error;
    fs::rename(temp, path, error);
    return !error;
}

// The picture every cube face shows until a scene is loaded: a grid with marks, so that
// turning the view can be seen.
bool WriteTempTex(const std::string& path)
{
    Picture p(1024, 1024, {128, 128, 128, 255});
    p.Grid(64, {96, 96, 96, 255});
    p.FillRect(0, 508, 1024, 516, {200, 200, 200, 255});
    p.FillRect(508, 0, 516, 1024, {200, 200, 200, 255});
    std::string label = "TEMPTEX";
    p.Text((1024 - Picture::TextWidth(label, 12)) / 2, 400, label, 12, {255, 255, 255, 255});
    for (int i = 0; i < 4; ++i) p.FillRect(32 + i * 256, 900, 96 + i * 256, 964, {255, 255, 255, 255});
    return WriteJpeg(p, path);
}

// The panorama cube, seen from inside: face i is vertices 4i..4i+3 (top-left, top-right,
// bottom-right, bottom-left as seen from the centre) and indices 6i..6i+5, clockwise on
// screen so that D3D's default culling keeps the inside. The half size of 5000 keeps every
// visible point between the projection's near (1000) and far (15000) planes.
std::string CubeMesh()
{
    const double s = 5000.0;
    struct Face {
        double c[3], r[3], u[3];
    };
    // FRONT +Z, RIGHT +X, BACKK -Z, LEFTT -X, DOWNN -Y, UPPPP +Y; r and u are the screen's
    // right and up when the view looks at the face.
    const Face faces[6] = {
        {{0, 0, s}, {s, 0, 0}, {0, s, 0}},
        {{s, 0, 0}, {0, 0, -s}, {0, s, 0}},
        {{0, 0, -s}, {-s, 0, 0}, {0, s, 0}},
        {{-s, 0, 0}, {0, 0, s}, {0, s, 0}},
        {{0, -s, 0}, {s, 0, 0}, {0, 0, s}},
        {{0, s, 0}, {s, 0, 0}, {0, 0, -s}},
    };
    const double corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::ostringstream x;
    x.setf(std::ios::fixed);
    x.precision(6);
    x << "xof 0302txt 0064\n\nMesh EnvCube {\n 24;\n";
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k) {
            const Face& F = faces[f];
            double p[3];
            for (int a = 0; a < 3; ++a) p[a] = F.c[a] + corner[k][0] * F.r[a] + corner[k][1] * F.u[a];
            x << " " << p[0] << ";" << p[1] << ";" << p[2] << ";" << (f == 5 && k == 3 ? ";" : ",") << "\n";
        }
    x << " 12;\n";
    for (int f = 0; f < 6; ++f) {
        int b = 4 * f;
        x << " 3;" << b << "," << b + 1 << "," << b + 2 << ";,\n";
        x << " 3;" << b << "," << b + 2 << "," << b + 3 << ";" << (f == 5 ? ";" : ",") << "\n";
    }
    x << "\n MeshNormals {\n  24;\n";
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k) {
            const Face& F = faces[f];
            x << "  " << -F.c[0] / s << ";" << -F.c[1] / s << ";" << -F.c[2] / s << ";"
              << (f == 5 && k == 3 ? ";" : ",") << "\n";
        }
    x << "  12;\n";
    for (int f = 0; f < 6; ++f) {
        int b = 4 * f;
        x << "  3;" << b << "," << b + 1 << "," << b + 2 << ";,\n";
        x << "  3;" << b << "," << b + 2 << "," << b + 3 << ";" << (f == 5 ? ";" : ",") << "\n";
    }
    x << " }\n\n MeshTextureCoords {\n  24;\n";
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k)
            x << "  " << uv[k][0] << ";" << uv[k][1] << ";" << (f == 5 && k == 3 ? ";" : ",") << "\n";
    x << " }\n}\n";
    return x.str();
}

bool WriteCarrier(const std::string& path, int width, int height)
{
    return WriteJpeg(CarrierPicture(width, height), path);
}

// The quad whose vertices the quad animations rewrite.
std::string ScreenMesh()
{
    return "xof 0302txt 0064\n\nMesh Screen {\n 4;\n"
           " -1.000000;1.000000;0.000000;,\n 1.000000;1.000000;0.000000;,\n"
           " 1.000000;-1.000000;0.000000;,\n -1.000000;-1.000000;0.000000;;\n"
           " 2;\n 3;0,1,2;,\n 3;0,2,3;;\n\n"
           " MeshNormals {\n  1;\n  0.000000;0.000000;-1.000000;;\n  2;\n  3;0,0,0;,\n  3;0,0,0;;\n }\n\n"
           " MeshTextureCoords {\n  4;\n  0.000000;0.000000;,\n  1.000000;0.000000;,\n"
           "  1.000000;1.000000;,\n  0.000000;1.000000;;\n }\n}\n";
}

const char* const kVertexShader =
    "vs.1.1\n"
    "; c0..c3: the transposed world x view x projection; c4: the colour factor of the fades\n"
    "; v0 position, v3 normal, v7 texture coordinates\n"
    "m4x4 oPos, v0, c0\n"
    "mov oD0, c4\n"
    "mov oT0, v7\n";

// A 128x128 cursor picture whose hot spot is its centre.
Picture Cursor(int kind)
{
    Picture p(128, 128, {0, 0, 0, 0});
    const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255}, green{64, 255, 64, 255};
    auto disc = [&](double radius, Rgba colour) {
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                if (std::hypot(x + 0.5 - 64, y + 0.5 - 64) <= radius) p.at(x, y) = colour;
    };
    if (kind == 0 || kind == 1) {
        disc(kind == 0 ? 10 : 16, black);
        disc(kind == 0 ? 7 : 13, kind == 0 ? white : green);
        return p;
    }
    // Direction arrows: a triangle pointing away from the centre.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            int along = 0, across = 0;
            switch (kind) {
            case 2: along = 64 - y; across = x - 64; break;  // up
            case 3: along = y - 64; across = x - 64; break;  // down
            case 4: along = 64 - x; across = y - 64; break;  // left
            default: along = x - 64; across = y - 64; break; // right
            }
            if (along >= -20 && along <= 24 && std::abs(across) <= (24 - along) / 2 + 1)
                p.at(x, y) = std::abs(across) <= (24 - along) / 2 - 2 && along <= 21 && along >= -17 ? white : black;
        }
    return p;
}

// The glyph picture (512x256, glyphs in the alpha) and its 896-line coordinate file.
// The inventory panel of a 1024-wide screen: a dark strip with twelve framed item slots
// (35 + 64k, 17) - (99 + 64k, 81), the two arrows (below 30 and 820 to 840) and the notebook
// button (870 to 949).
bool WritePanel(const std::string& path)
{
    Picture p(1024, 100, {40, 30, 20, 255});
    for (int k = 0; k < 12; ++k) {
        const int left = 35 + 64 * k;
        p.FillRect(left, 17, left + 64, 81, {90, 70, 50, 255});
        p.FillRect(left + 2, 19, left + 62, 79, {60, 45, 30, 255});
    }
    p.FillRect(4, 30, 28, 70, {160, 140, 60, 255});
    p.FillRect(820, 30, 841, 70, {160, 140, 60, 255});
    p.FillRect(870, 12, 950, 88, {120, 60, 40, 255});
    p.Text(884, 44, "BOOK", 2, {230, 220, 200, 255});
    return WriteBmp24(p, path);
}

bool WriteFont(const std::string& base, int scale, int advance, int lineHeight)
{
    Picture p(512, 256, {255, 255, 255, 0});
    std::string coords;
    char line[32];
    for (int c = 32; c < 256; ++c) {
        int index = c - 32;
        int left = (index % 32) * 16, top = (index / 32) * 32;
        for (int gy = 0; gy < 7 * scale; ++gy)
            for (int gx = 0; gx < 5 * scale; ++gx) {
                if (GlyphPixel(static_cast<unsigned char>(c), gx / scale, gy / scale))
                    p.at(left + gx, top + 2 * scale + gy) = {255, 255, 255, 255};
            }
        const double edges[4] = {left / 512.0, top / 256.0, (left + advance) / 512.0, (top + lineHeight) / 256.0};
        for (double e : edges) {
            std::snprintf(line, sizeof line, "%f\n", e);
            coords += line;
        }
    }
    return WriteDdsA8R8G8B8(p, base + ".dds") && WriteText(base + ".cds", coords);
}

}  // namespace

bool WriteGlobalDirectory(const std::string& gameDir)
{
    const std::string g = gameDir + "/Global";
    std::error_code error;
    for (const char* sub : {"", "/Meshes", "/Shaders", "/Cursors", "/Font"}) fs::create_directories(g + sub, error);
    if (error) return false;
    bool ok = WriteTempTex(g + "/TEMPTex.jpg");
    // The work textures of the menu screens: Menu512 is black, the others only give a size.
    ok = ok && WriteJpeg(Picture(512, 512, {0, 0, 0, 255}), g + "/Menu512.jpg");
    for (int size : {256, 128, 64, 32, 16})
        ok = ok && WriteCarrier(g + "/Menu" + std::to_string(size) + ".jpg", size, size);
    ok = ok && WritePanel(g + "/PanelPredmets.bmp");
    ok = ok && WriteText(g + "/Meshes/env.x", CubeMesh());
    ok = ok && WriteText(g + "/Meshes/Screen.x", ScreenMesh());
    ok = ok && WriteText(g + "/Shaders/standart.vsh", kVertexShader);
    const char* cursors[6] = {"Cursor_Default.dds", "Cursor_Active.dds", "Up_Cursor.dds",
                              "Down_Cursor.dds", "Left_Cursor.dds", "Right_Cursor.dds"};
    for (int i = 0; i < 6 && ok; ++i) ok = WriteDdsA8R8G8B8(Cursor(i), g + "/Cursors/" + cursors[i]);
    ok = ok && WriteFont(g + "/Font/Font", 2, 12, 20);
    ok = ok && WriteFont(g + "/Font/Font_10", 2, 11, 18);
    ok = ok && WriteFont(g + "/Font/Font_8", 1, 6, 10);
    return ok;
}
