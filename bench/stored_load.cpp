// Resuming a stored scene at 1024x768: from Load (the scene left with Escape) to the Present
// of the resumed scene's first frame, beside what no resume can avoid: the scene switch
// itself (LoadScene of the same scene and its first frame). Prints both and their ratio.
// Then the save side: Save of the stored scene alone, and from Load of that save to the
// loaded scene's first Present beside what no load of a save can avoid: reading the save
// and the same scene switch. Prints those, their sum and the ratio.
#include "bare_gl_cube.h"
#include "engine_start.h"
#include "core/globals.h"
#include "script/cube_func.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

QDX9_Cube_func Quest_3D;

namespace {

using bench::Median;
using Clock = std::chrono::steady_clock;
constexpr int kRounds = 15;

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

// The switch no resume or load can avoid: the scene loaded from the menu, without its load
// script, and its first frame.
double TimedSwitch(const char* scene)
{
    const Clock::time_point t = Clock::now();
    Quest_3D.LoadScene(scene, 480, 360, nullptr);
    Quest_3D.RunScript = nullptr;
    Quest_3D.Render();
    return bench::Seconds(t, Clock::now());
}

// Every save gone, so that each Save writes number 1 into a folder of the same content.
void RemoveSaves(const std::string& game)
{
    std::error_code error;
    for (const char* file : {"Saved/Stored001.str", "Saved/Stored001.dds"})
        std::filesystem::remove(std::filesystem::path(game) / file, error);
}

}  // namespace

int main()
{
    const std::string game = bench::StartEngine(bench::Game::Fixture, true);
    if (game.empty()) return 1;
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
            switches.push_back(TimedSwitch(scene));
        }
        const double r = Median(resumes), s = Median(switches);
        std::printf("  %-6s %10.2f %10.2f %8.2f\n", scene + 2, r * 1e3, s * 1e3, s > 0 ? r / s : 0.0);
    }

    std::printf("save game of the stored scene at 1024x768: Save alone; Load(FALSE) of that save to the loaded "
                "scene's first Present\n");
    std::printf("  %-6s %10s %10s %10s %10s %10s %8s\n", "scene", "save ms", "load ms", "read ms", "switch ms",
                "parts ms", "ratio");
    for (const char* scene : {".\\001", ".\\002"}) {
        std::vector<double> saves, loads, reads, switches, parts;
        for (int round = 0; round < kRounds; ++round) {
            StoreAndLeave(scene);
            RemoveSaves(game);
            Clock::time_point t = Clock::now();
            Quest_3D.ScriptManager.Save(Quest_3D.StoreLoadInfo);
            saves.push_back(bench::Seconds(t, Clock::now()));

            Quest_3D.StoreLoadInfo.StoredNum = 1;
            t = Clock::now();
            Quest_3D.Load(FALSE);
            Quest_3D.Render();
            loads.push_back(bench::Seconds(t, Clock::now()));

            // The reading alone, from the menu, into a record emptied as Load empties it.
            StoreAndLeave(scene);
            Quest_3D.StoreLoadInfo.Clear();
            Quest_3D.StoreLoadInfo.StoredNum = 1;
            t = Clock::now();
            Quest_3D.ScriptManager.Load(Quest_3D.StoreLoadInfo);
            const double read = bench::Seconds(t, Clock::now());
            reads.push_back(read);

            StoreAndLeave(scene);
            const double change = TimedSwitch(scene);
            switches.push_back(change);
            parts.push_back(read + change);
        }
        const double l = Median(loads), p = Median(parts);
        std::printf("  %-6s %10.2f %10.2f %10.2f %10.2f %10.2f %8.2f\n", scene + 2, Median(saves) * 1e3, l * 1e3,
                    Median(reads) * 1e3, Median(switches) * 1e3, p * 1e3, p > 0 ? l / p : 0.0);
    }
    return bench::StopEngine(game);
}
