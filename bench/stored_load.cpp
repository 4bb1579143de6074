// Resuming a stored scene at 1024x768: from Load (the scene left with Escape) to the Present
// of the resumed scene's first frame, beside what no resume can avoid: the scene switch
// itself (LoadScene of the same scene and its first frame). Prints both and their ratio.
#include "bare_gl_cube.h"
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "script/cube_func.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

QDX9_Cube_func Quest_3D;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 15;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The scene stored as Escape stores it, then left for the main menu.
void StoreAndLeave(const char* scene)
{
    Quest_3D.LoadScene(scene, 480, 360, nullptr);
    Quest_3D.RunScript = nullptr;
    Quest_3D.ESCInfo.StrESC_Stored_Scena = scene;
    Quest_3D.ESCInfo.ESC_X_x = 480;
    Quest_3D.ESCInfo.ESC_Y_y = 360;
    Quest_3D.Store_Scene_2_ESC(1);
    Quest_3D.LoadPuzzle(".\\Puzzle_Menu");
    Quest_3D.RunScript = nullptr;
    Quest_3D.Render();
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/velm-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return 1;
    const std::string game = dir;
    std::string make = std::string(VELM_BINARY_DIR) + "/tools/velm-demo-gen global " + game + " && cp -r " +
                       VELM_BINARY_DIR + "/game/Scenes " + VELM_SOURCE_DIR + "/tests/fixtures/game/GlobalSettings.def " +
                       game + "/ && cd " + game + "/Global && for c in Menu512 Menu256 Menu128 Menu64 Menu32 Menu16; do "
                       "[ -f $c.jpg ] || cp TEMPTex.jpg $c.jpg; done";
    if (std::system(make.c_str()) != 0 || chdir(dir) != 0) {
        std::fprintf(stderr, "cannot prepare %s\n", dir);
        return 1;
    }
    std::snprintf(Glb::LogFileName, sizeof Glb::LogFileName, "%s/dump.log", dir);
    Quest_3D.~QDX9_Cube_func();
    new (&Quest_3D) QDX9_Cube_func();
    host::test::UseManualClock(true);
    host::test::SetLockFolder(dir);
    Glb::ResolutionNum = 2;
    Glb::ScreenBitsNum = 1;
    if (!Quest_3D.CreateAppWindow(2) || !Quest_3D.CreateDirect3D() || !Quest_3D.InitDirect3DDevice(2, 1)) return 1;
    Quest_3D.Init();
    Quest_3D.QDX9_Cube_Core::WarmUpRender();
    if (!Quest_3D.InitScriptManager()) return 1;
    Quest_3D.Render();

    std::printf("resume of a stored scene at 1024x768: Load(TRUE) to the resumed scene's first Present\n");
    std::printf("  %-6s %10s %10s %8s\n", "scene", "resume ms", "switch ms", "ratio");
    for (const char* scene : {".\\001", ".\\002"}) {
        std::vector<double> resumes, switches;
        for (int round = 0; round < kRounds; ++round) {
            StoreAndLeave(scene);
            Clock::time_point t = Clock::now();
            Quest_3D.Load(TRUE);
            Quest_3D.Render();
            resumes.push_back(bench::Seconds(t, Clock::now()));

            StoreAndLeave(scene);
            t = Clock::now();
            Quest_3D.LoadScene(scene, 480, 360, nullptr);
            Quest_3D.RunScript = nullptr;
            Quest_3D.Render();
            switches.push_back(bench::Seconds(t, Clock::now()));
        }
        const double r = Median(resumes), s = Median(switches);
        std::printf("  %-6s %10.2f %10.2f %8.2f\n", scene + 2, r * 1e3, s * 1e3, s > 0 ? r / s : 0.0);
    }
    Quest_3D.Release();
    DestroyWindow(Glb::hWnd);
    std::snprintf(Glb::LogFileName, sizeof Glb::LogFileName, "/dev/null");
    std::string clean = std::string("rm -rf ") + dir;
    return std::system(clean.c_str()) == 0 ? 0 : 1;
}
