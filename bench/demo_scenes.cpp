// The demo game's scenes on the real clock at 1024x768, through the engine.
//   soak:  200 scene switches along the demo's doors (101 -> 102 -> 103 -> 102 -> 101 ...),
//          each with its cross-fade played out; resident memory after 10 and after 200
//          switches, and the time per switch by blocks of 10, which must not grow.
//   still: a cube scene with nothing playing, rendered for a few seconds: frames presented
//          per display refresh (at most 1.0) and the process's CPU time per wall second.
// With no argument both run; "soak" or "still" runs one.
#include "bare_gl_cube.h"
#include "engine_start.h"
#include "core/globals.h"
#include "platform/host/host.h"
#include "script/cube_func.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

QDX9_Cube_func Quest_3D;

namespace {

using Clock = std::chrono::steady_clock;

double ResidentMiB()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One door's script, run as a click runs it; then frames until the cross-fade is over.
// Returns the seconds from the script's start to the first frame of the new scene.
double WalkThrough(const char* line, double& withFade)
{
    QScriptBlockClass door;
    door.Name = "bench_door.txt";
    door.StrList.Lines = {line};
    door.nLinesCount = 1;
    const Clock::time_point start = Clock::now();
    Quest_3D.RunScript = &door;
    door.nCurrLine = 0;
    door.pReturnScript = nullptr;
    Quest_3D.Run_Script();
    Quest_3D.Render();
    const double first = bench::Seconds(start, Clock::now());
    if (Quest_3D.RunScript == &door) Quest_3D.RunScript = nullptr;
    // A cross-fade runs well under two seconds; the bound only keeps a fault from hanging.
    for (int frame = 0; frame < 240 && (Quest_3D.isTransfuse || Quest_3D.RunScript); ++frame) Quest_3D.Render();
    withFade = bench::Seconds(start, Clock::now());
    return first;
}

void Soak()
{
    // The road of the walkthrough's doors, round and round.
    const char* road[] = {"LoadSceneTransfuse(.\\102,480,360)", "LoadSceneTransfuse(.\\103,F)",
                          "LoadSceneTransfuse(.\\102,B)", "LoadScene(.\\101,U)"};
    constexpr int kSwitches = 200, kBlock = 10;
    std::vector<double> firsts, fades;
    double after10 = 0;
    std::printf("soak: %d scene switches through the demo's doors at 1024x768, real clock\n", kSwitches);
    std::printf("  %-10s %14s %16s %12s\n", "switches", "to 1st frame", "with cross-fade", "resident");
    for (int i = 0; i < kSwitches; ++i) {
        double fade = 0;
        firsts.push_back(WalkThrough(road[i % 4], fade));
        fades.push_back(fade);
        if ((i + 1) % kBlock == 0) {
            const auto from = firsts.end() - kBlock;
            const auto fadeFrom = fades.end() - kBlock;
            std::vector<double> a(from, firsts.end()), b(fadeFrom, fades.end());
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            const double rss = ResidentMiB();
            if (i + 1 == kBlock) after10 = rss;
            std::printf("  %4d-%-5d %11.2f ms %13.2f ms %8.1f MiB\n", i + 2 - kBlock, i + 1, a[kBlock / 2] * 1e3,
                        b[kBlock / 2] * 1e3, rss);
        }
    }
    const double after200 = ResidentMiB();
    std::printf("  resident after 10: %.1f MiB, after %d: %.1f MiB, ratio %.3f (aim: at most 1.05)\n", after10,
                kSwitches, after200, after10 > 0 ? after200 / after10 : 0.0);
}

void Still()
{
    Quest_3D.LoadScene(".\\103", 480, 360, nullptr);
    Quest_3D.Run_Script();
    // The load script and anything it started settle first.
    for (int frame = 0; frame < 120; ++frame) Quest_3D.Render();
    constexpr double kSeconds = 4.0;
    int frames = 0;
    const double cpu0 = CpuSeconds();
    const Clock::time_point start = Clock::now();
    double wall = 0;
    while ((wall = bench::Seconds(start, Clock::now())) < kSeconds) {
        Quest_3D.Render();
        ++frames;
    }
    wall = bench::Seconds(start, Clock::now());
    const double cpu = CpuSeconds() - cpu0;
    const double refresh = 1e9 / double(host::RefreshPeriodNanoseconds());
    const double perRefresh = double(frames) / (wall * refresh);
    std::printf("still scene 103 at 1024x768, real clock, %.1f s\n", wall);
    std::printf("  %d frames presented, display refresh %.1f Hz: %.3f frames per refresh (aim: at most 1.0)\n",
                frames, refresh, perRefresh);
    std::printf("  CPU time %.3f s per wall second (all the process's threads)\n", cpu / wall);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string which = argc > 1 ? argv[1] : "";
    // On the real clock: Present paces to the display.
    const std::string game = bench::StartEngine(bench::Game::Demo, false);
    if (game.empty()) return 1;
    Quest_3D.LoadScene(".\\101", 480, 360, nullptr);
    Quest_3D.Run_Script();
    Quest_3D.Render();

    if (which.empty() || which == "soak") Soak();
    if (which.empty() || which == "still") Still();

    return bench::StopEngine(game);
}
