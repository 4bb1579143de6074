// The frame of an alpha puzzle screen at 1024 x 768 with eight animations running (the
// layer's update, their sprites, the present) beside the same frame with none, and the
// film handler's whole frame beside the film's step-and-copy alone.
#include "core/globals.h"
#include "media/video/avi_class.h"
#include "platform/host/test_controls.h"
#include "script/cube_func.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <unistd.h>

// Builds a throwaway game folder from generated videos and a one-scene script, starts the engine
// inside it and times its frames. WriteYuv makes raw pictures, the external tools turn them into
// films and a scene pack, and main drives the global Quest_3D through both measurements. Two
// clocks are at work: the engine sees a test clock moved by hand, while the figures come from
// steady_clock. The order matters: the folder must be complete and current before the engine
// starts, and the frames without animations are timed before PlayAVI starts any.
QDX9_Cube_func Quest_3D;

namespace {

// The animation outlasts its measurement: 120 frames at 25 a second last 4.8 s, while the one
// settling frame and the 100 measured ones move the clock by 101 * 0.04 = 4.04 s.
constexpr int kAnimations = 8, kAnimFrames = 120, kMeasured = 100, kFilmFrames = 100;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// True only when the command exits with 0. Its normal output is dropped so that it does not mix
// with the figures, but its errors still reach stderr.
bool Run(const std::string& command) { return std::system((command + " >/dev/null").c_str()) == 0; }

// Frames of planar YUV 4:2:0 with a moving pattern, so that the video is not all flat blocks.
bool WriteYuv(const std::string& path, int w, int h, int frames)
{
    std::ofstream out(path, std::ios::binary);
    std::string plane;
    for (int f = 0; f < frames; ++f) {
        plane.resize(std::size_t(w * h));
        // The brightness stays within 16 to 234, since the remainder by 219 is at most 218. The 3
        // * f term shifts the pattern from frame to frame.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) plane[std::size_t(y * w + x)] = char(16 + ((x + y + 3 * f) * 7 + (x * y) / 5) % 219);
        out << plane;
        // Both colour planes at once, at the neutral value 128, so the picture is grey. Each has
        // half the width and height, rounded up: 128x128 gives 64 * 64 * 2 = 8192 bytes.
        out << std::string(std::size_t(((w + 1) / 2) * ((h + 1) / 2) * 2), char(128));
    }
    return bool(out);
}

// Milliseconds a frame over that many frames of Render, the clock one frame period on each.
double FramesOfRender(int frames)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        // The clock moves before the frame, by 0.04 s, one period of a 25 fps video, so each
        // Render finds a new video frame due.
        host::test::AdvanceClock(0.04);
        Quest_3D.Render();
    }
    return Seconds(start, std::chrono::steady_clock::now()) * 1e3 / frames;
}

}  // namespace

int main()
{
    // A writable array, because mkdtemp puts the new name over the X's in place; dir points into
    // it.
    char pattern[] = "/tmp/velm-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return 1;
    const std::string d = dir, bin = VELM_BINARY_DIR;
    const std::string scene = d + "/src-Puzzle_Bench_Alpha";
    // The chain stops at the first failure, and each tool finds the files that the steps before it
    // wrote.
    bool ready = Run(bin + "/tools/velm-demo-gen global " + d) && Run("mkdir -p " + d + "/Fullanim " + scene) &&
                 WriteYuv(d + "/anim.yuv", 128, 128, kAnimFrames) &&
                 Run(bin + "/tools/velm-bink " + scene + "/anim.bik --yuv 128x128 --fps 25 " + d + "/anim.yuv") &&
                 WriteYuv(d + "/film.yuv", 640, 400, kFilmFrames) &&
                 Run(bin + "/tools/velm-bink " + d + "/Fullanim/film.bik --yuv 640x400 --fps 25 " + d + "/film.yuv");
    {
        // The inner block closes the stream, so the whole text is on disk before velm-scene reads
        // it.
        std::ofstream description(scene + "/Puzzle_Bench_Alpha.scc");
        description << "&Animate\n{\n";
        // Four to a row, 190 apart, with rows 240 apart: i = 5 writes entry 6 at 190,240. The
        // entries count from 1, which is why PlayAVI is later given i + 1.
        for (int i = 0; i < kAnimations; ++i)
            description << i + 1 << "=PlayAVI(anim.bik,," << (i % 4) * 190 << "," << (i / 4) * 240 << ",FRONT);\n";
        description << "}\n";
    }
    ready = ready && Run("mkdir -p " + d + "/Scenes") &&
            Run(bin + "/tools/velm-scene " + scene + " " + d + "/Scenes/Puzzle_Bench_Alpha");
    ready = ready && Run("cp -r " + std::string(VELM_BINARY_DIR) + "/game/. " + d + "/") && chdir(dir) == 0;
    // The carrier textures of the puzzle screens are read from these pictures.
    for (const char* carrier : {"Menu512", "Menu256", "Menu128", "Menu64", "Menu32", "Menu16"})
        ready = ready && Run("cp " + d + "/Global/TEMPTex.jpg " + d + "/Global/" + carrier + ".jpg");
    if (!ready) {
        std::fprintf(stderr, "cannot prepare %s\n", dir);
        return 1;
    }
    std::snprintf(Glb::LogFileName, sizeof Glb::LogFileName, "%s/dump.log", dir);
    // The main object built again in the game directory, as a start there builds it.
    Quest_3D.~QDX9_Cube_func();
    // Built in the same storage, so the global name and the destruction at exit both apply to the
    // new object.
    new (&Quest_3D) QDX9_Cube_func();
    // Without this, Present would sleep to pace itself to the display and the figures would
    // include that wait.
    host::test::UseManualClock(true);
    Glb::ResolutionNum = 2;
    Glb::ScreenBitsNum = 1;
    if (!Quest_3D.CreateAppWindow(2) || !Quest_3D.CreateDirect3D() || !Quest_3D.InitDirect3DDevice(2, 1)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    Quest_3D.Init();
    Quest_3D.QDX9_Cube_Core::WarmUpRender();
    const int loaded = Quest_3D.ScriptManager.LoadScene(".\\Puzzle_Bench_Alpha");
    // The puzzle state is set directly, flags and handlers together, so Render goes through the
    // alpha puzzle handler.
    Quest_3D.isPuzzleScreen = 1;
    Quest_3D.isAlphaPuzzle = 1;
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderAlphaPuzzleScreen;
    Quest_3D.pOnMouseMove = &QDX9_Cube::OnMouseMove_Puzzle;

    // Unmeasured frames, so that the cost of the first ones after the load stays out of the
    // baseline.
    FramesOfRender(5);
    const double none = FramesOfRender(kMeasured);
    // Sums the results of PlayAVI; the exit status is 0 only if the sum equals kAnimations.
    int started = 0;
    for (int i = 0; i < kAnimations; ++i) started += Quest_3D.PlayAVI(i + 1);
    FramesOfRender(1);
    const double eight = FramesOfRender(kMeasured);
    const int running = Quest_3D.SceneMedia.Play_AVIs.Size();

    // The film: its whole frame through Render, then its step and copy alone.
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderPuzzleScreen;
    if (Quest_3D.StartFullScreenAnimate("$\\film.bik", "", "", "") != 2) {
        std::fprintf(stderr, "the film did not start\n");
        return 1;
    }
    int filmFrames = 0;
    const auto filmStart = std::chrono::steady_clock::now();
    // The film is over when AVI becomes null. The bound, 1000 frames, keeps a film that never ends
    // from hanging the run.
    while (Quest_3D.FullScrAnim.AVI && filmFrames < 10 * kFilmFrames) {
        host::test::AdvanceClock(0.04);
        Quest_3D.Render();
        ++filmFrames;
    }
    const double filmWhole = Seconds(filmStart, std::chrono::steady_clock::now()) * 1e3 / filmFrames;
    // Started anew, because the loop above played the first run out through Render.
    if (Quest_3D.StartFullScreenAnimate("$\\film.bik", "", "", "") != 2) {
        std::fprintf(stderr, "the film did not start\n");
        return 1;
    }
    // Borrowed from FullScrAnim: not to be used after the Release below.
    QFullAnim_AVIClass* film = Quest_3D.FullScrAnim.AVI;
    IDirect3DTexture8* front = Quest_3D.Env_Cube.textures[FRONT].Get_Texture();
    const RECT rect{0, 0, 640, 400};
    int shown = 0;
    const auto stepStart = std::chrono::steady_clock::now();
    // No Render here, so the handler's other work stays out of the figure; the loop itself watches
    // isLooped for the end.
    for (int i = 0; !film->isLooped && i < 10 * kFilmFrames; ++i) {
        // Only a result of 1 is copied and counted, so the time is divided by frames copied, not
        // by clock steps.
        if (film->UpdateCurrFrame(0.0f) == 1) {
            film->PutCurrFrame2Tex(front, film->CurrFrame, &rect);
            ++shown;
        }
        host::test::AdvanceClock(0.04);
    }
    const double step = Seconds(stepStart, std::chrono::steady_clock::now()) * 1e3 / (shown ? shown : 1);
    Quest_3D.FullScrAnim.Release();

    std::printf("alpha puzzle frame at 1024x768 (scene %s, %d of %d animations 128x128 started, %d running at the end)\n",
                loaded ? "loaded" : "NOT loaded", started, kAnimations, running);
    std::printf("  no animation:     %.3f ms a frame\n", none);
    std::printf("  eight animations: %.3f ms a frame (%.2f x)\n", eight, none > 0 ? eight / none : 0.0);
    std::printf("film 640x400 at 1024x768: %d frames through the film handler, %d stepped alone\n", filmFrames, shown);
    std::printf("  whole frame:      %.3f ms a frame\n", filmWhole);
    std::printf("  step and copy:    %.3f ms a frame (the whole frame is %.2f x)\n", step, step > 0 ? filmWhole / step : 0.0);

    Quest_3D.Release();
    DestroyWindow(Glb::hWnd);
    // The removal stands first in the condition, so it runs even when the scene or an animation
    // failed to start.
    return Run("rm -rf " + d) && loaded && started == kAnimations ? 0 : 1;
}
