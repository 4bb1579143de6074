// The films and sprites of a scene: a 640 x 400 film stepped and copied into the FRONT face
// texture at 1024 x 768 (the step-and-copy figure, beside the film's frame period), and an
// "&Sprites" section of 20 alpha-Bink sprites read, each opening its video for frame 0.
#include "core/globals.h"
#include "media/video/avi_class.h"
#include "platform/host/test_controls.h"
#include "script/cube_func.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

QDX9_Cube_func Quest_3D;

namespace {

constexpr int kFilmFrames = 100, kSprites = 20;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

bool Run(const std::string& command) { return std::system((command + " >/dev/null").c_str()) == 0; }

// Frames of planar YUV 4:2:0 with a moving pattern, so that the video is not all flat blocks.
bool WriteYuv(const std::string& path, int w, int h, int frames, bool alpha)
{
    std::ofstream out(path, std::ios::binary);
    std::string plane;
    for (int f = 0; f < frames; ++f) {
        plane.resize(std::size_t(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) plane[std::size_t(y * w + x)] = char(16 + ((x + y + 3 * f) * 7 + (x * y) / 5) % 219);
        out << plane;
        out << std::string(std::size_t(((w + 1) / 2) * ((h + 1) / 2) * 2), char(128));
        if (alpha) out << std::string(std::size_t(w * h), char(255));
    }
    return bool(out);
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/velm-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return 1;
    const std::string d = dir, bin = VELM_BINARY_DIR;
    const std::string scene = d + "/src-Bench";
    bool ready = Run(bin + "/tools/velm-demo-gen global " + d) && Run("mkdir -p " + d + "/Fullanim " + scene) &&
                 WriteYuv(d + "/film.yuv", 640, 400, kFilmFrames, false) &&
                 Run(bin + "/tools/velm-bink " + d + "/Fullanim/film.bik --yuv 640x400 --fps 25 " + d + "/film.yuv") &&
                 WriteYuv(d + "/sprite.yuv", 128, 128, 1, true) &&
                 Run(bin + "/tools/velm-bink " + scene + "/a_sprite.bik --yuv 128x128:alpha " + d + "/sprite.yuv");
    {
        std::ofstream description(scene + "/Bench.scc");
        description << "&Sprites\n{\n";
        for (int i = 0; i < kSprites; ++i) description << i << "=AlphaBINKSprite(a_sprite.bik," << i << ",0,FRONT);\n";
        description << "}\n";
    }
    ready = ready && Run("mkdir -p " + d + "/Scenes") && Run(bin + "/tools/velm-scene " + scene + " " + d + "/Scenes/Bench");
    ready = ready && Run("cp -r " + std::string(VELM_BINARY_DIR) + "/game/. " + d + "/") && chdir(dir) == 0;
    if (!ready) {
        std::fprintf(stderr, "cannot prepare %s\n", dir);
        return 1;
    }
    std::snprintf(Glb::LogFileName, sizeof Glb::LogFileName, "%s/dump.log", dir);
    Quest_3D.ScriptManager.BaseDir = d;
    host::test::UseManualClock(true);
    Glb::ResolutionNum = 2;
    Glb::ScreenBitsNum = 1;
    if (!Quest_3D.CreateAppWindow(2) || !Quest_3D.CreateDirect3D() || !Quest_3D.InitDirect3DDevice(2, 1)) return 1;
    Quest_3D.Init();

    // The film: each frame due one period later on the test clock, so the figure is the
    // decode and the copy alone.
    if (Quest_3D.StartFullScreenAnimate("$\\film.bik", "", "", "") != 2) return 1;
    QFullAnim_AVIClass* film = Quest_3D.FullScrAnim.AVI;
    IDirect3DTexture8* front = Quest_3D.Env_Cube.textures[FRONT].Get_Texture();
    const RECT rect{0, 0, 640, 400};
    int shown = 0;
    const auto filmStart = std::chrono::steady_clock::now();
    while (!film->isLooped) {
        if (film->UpdateCurrFrame(0.0f) == 1) {
            film->PutCurrFrame2Tex(front, film->CurrFrame, &rect);
            ++shown;
        }
        host::test::AdvanceClock(0.04);
    }
    const double perFrame = Seconds(filmStart, std::chrono::steady_clock::now()) / shown;
    Quest_3D.FullScrAnim.Release();

    // The sprite section, through the scene load; the same scene without sprites aside.
    const auto loadStart = std::chrono::steady_clock::now();
    const int loaded = Quest_3D.ScriptManager.LoadScene(".\\Bench");
    const double load = Seconds(loadStart, std::chrono::steady_clock::now());
    const int sprites = Quest_3D.SceneMedia.Sprites.Size();

    std::printf("film 640x400 at 1024x768: %d frames stepped and copied into FRONT\n", shown);
    std::printf("  %.3f ms a frame (the film's frame period: 40.000 ms)\n", perFrame * 1e3);
    std::printf("\"&Sprites\" of %d AlphaBINKSprites 128x128 (scene %s, %d sprites made)\n", kSprites,
                loaded ? "loaded" : "NOT loaded", sprites);
    std::printf("  %.3f ms a sprite (%.3f ms the whole scene load)\n", load * 1e3 / kSprites, load * 1e3);

    Quest_3D.Release();
    DestroyWindow(Glb::hWnd);
    // The exit still writes log lines: not into the folder about to go.
    std::snprintf(Glb::LogFileName, sizeof Glb::LogFileName, "/dev/null");
    return Run("rm -rf " + d) && loaded && sprites == kSprites ? 0 : 1;
}
