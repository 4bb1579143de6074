#include "engine_start.h"

#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "script/cube_func.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <system_error>
#include <unistd.h>

namespace bench {

namespace {

// The shell command that fills the folder with the game.
std::string CopyGameInto(Game game, const std::string& dir)
{
    const std::string built = VELM_BINARY_DIR;
    if (game == Game::Demo) return "cp -r " + built + "/demo/. " + dir + "/";
    // The menu screens' carrier pictures the generator leaves out are the frame picture.
    return built + "/tools/velm-demo-gen global " + dir + " && cp -r " + built + "/game/Scenes " + VELM_SOURCE_DIR +
           "/tests/fixtures/game/GlobalSettings.def " + dir + "/ && cd " + dir +
           "/Global && for c in Menu512 Menu256 Menu128 Menu64 Menu32 Menu16; do [ -f $c.jpg ] || cp TEMPTex.jpg $c.jpg; "
           "done";
}

}  // namespace

std::string StartEngine(Game game, bool manualClock)
{
    char pattern[] = "/tmp/velm-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::fprintf(stderr, "cannot make a folder in /tmp\n");
        return "";
    }
    const std::string dir = made;
    if (std::system(CopyGameInto(game, dir).c_str()) != 0 || chdir(made) != 0) {
        std::fprintf(stderr, "cannot prepare the game in %s\n", made);
        return "";
    }
    std::snprintf(Glb::LogFileName, sizeof Glb::LogFileName, "%s/dump.log", made);
    Quest_3D.~QDX9_Cube_func();
    new (&Quest_3D) QDX9_Cube_func();
    // Present paces to the display by sleeping; under the test clock it does not.
    if (manualClock) host::test::UseManualClock(true);
    // A game running meanwhile must not count as this program's other instance.
    host::test::SetLockFolder(made);
    Glb::ResolutionNum = 2;
    Glb::ScreenBitsNum = 1;
    if (!Quest_3D.CreateAppWindow(2) || !Quest_3D.CreateDirect3D() || !Quest_3D.InitDirect3DDevice(2, 1)) {
        std::fprintf(stderr, "cannot open the 1024x768 display (log: %s/dump.log)\n", made);
        return "";
    }
    Quest_3D.Init();
    Quest_3D.QDX9_Cube_Core::WarmUpRender();
    if (!Quest_3D.InitScriptManager()) {
        std::fprintf(stderr, "the game in %s does not start (log: %s/dump.log)\n", made, made);
        return "";
    }
    return dir;
}

int StopEngine(const std::string& dir)
{
    Quest_3D.Release();
    DestroyWindow(Glb::hWnd);
    // The exit still writes log lines: not into the folder about to go.
    std::snprintf(Glb::LogFileName, sizeof Glb::LogFileName, "/dev/null");
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    return error ? 1 : 0;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace bench
