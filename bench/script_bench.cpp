// The interpreter on scripts of variable statements and conditions: prints the lines run per
// second for a block of the size of a cell's script with few and with many globals, and for
// one long block of many ifs. A line's cost should not grow with the block or the variables:
// the three figures are compared at the end.
#include "core/globals.h"
#include "platform/win32/crt_files.h"
#include "script/cube_func.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

QDX9_Cube_func Quest_3D;

namespace {

// The lines one section runs: two statements, the if, one line of its body, the else line
// (passed over), a statement and a label.
constexpr int kLinesPerSection = 7;
// How far apart the three figures may be.
constexpr double kMaxSpread = 1.2;
// Each case keeps the best of this many timings.
constexpr int kRounds = 9;

const char* const kSection =
    "Global.Count++\n"
    "Global.Total+=3\n"
    "if(Global.Count>0&&Global.Flag==TRUE)\n"
    "{\n"
    "Global.Hits++\n"
    "}\n"
    "else\n"
    "{\n"
    "Global.Miss++\n"
    "}\n"
    "Global.Total-=1\n"
    ":mark\n";

// The five globals the section uses.
const char* const kUsedGlobals = "%Count=0;\n%Total=0;\n%Hits=0;\n%Miss=0;\n%Flag=TRUE;\n";

bool Write(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    std::fputs(text.c_str(), file);
    return std::fclose(file) == 0;
}

struct Case {
    const char* name;
    int sections;   // of the block
    int globals;    // declared, the five used among them, the others before them
    int runs;       // of the block in one timing
    std::unique_ptr<QScriptBlockClass> block;
    double best = 0;  // lines per second
};

// Declares the case's globals (the others first, so that a search from the front pays for
// them) and reads its block.
bool Prepare(Case& c)
{
    std::string globals = "%isLoadListEmpty=TRUE;\n";
    for (int i = 0; i < c.globals - 5; ++i) globals += "%Other" + std::to_string(i) + "=" + std::to_string(i) + ";\n";
    globals += kUsedGlobals;
    if (!Write("GlobalSettings.def", globals)) return false;
    Quest_3D.ScriptManager.Globals.Init("GlobalSettings.def");

    std::string script = "{\n";
    for (int i = 0; i < c.sections; ++i) script += kSection;
    script += "}\n";
    if (!Write("script.txt", script)) return false;
    c.block = std::make_unique<QScriptBlockClass>();
    FILE* file = crt::fopen("script.txt", "rt");
    if (!file) return false;
    c.block->CreateFromFile("script.txt", file, 0);
    std::fclose(file);
    return true;
}

// Runs the case's block `runs` times; lines per second, or 0 when the script did not run as
// written.
// Kept apart (and out of line) so that a profiler can be told to look at this part only.
[[gnu::noinline]] double RunBlock(Case& c)
{
    const auto start = std::chrono::steady_clock::now();
    for (int run = 0; run < c.runs; ++run) {
        Quest_3D.RunScript = c.block.get();
        c.block->nCurrLine = 0;
        c.block->pReturnScript = nullptr;
        Quest_3D.Run_Script();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Time(Case& c)
{
    if (!Prepare(c)) return 0;
    QVariableClass* hits = Quest_3D.ScriptManager.Globals.Variables.GetVariableByName("Hits");
    if (!hits) return 0;
    const double seconds = RunBlock(c);
    if (hits->Value != c.sections * c.runs) return 0;
    return double(c.runs) * c.sections * kLinesPerSection / seconds;
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/velm-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir || chdir(dir) != 0) return 1;
    std::snprintf(Glb::LogFileName, sizeof Glb::LogFileName, "%s/dump.log", dir);

    Case cases[] = {
        {"cell-sized block, 5 globals", 4, 5, 25000, nullptr},
        {"cell-sized block, 1000 globals", 4, 1000, 25000, nullptr},
        {"2000 ifs in one block, 5 globals", 2000, 5, 50, nullptr},
    };
    // VELM_BENCH_CASE=n runs only the n-th case (from 0), for a profiler.
    const char* onlyText = std::getenv("VELM_BENCH_CASE");
    const long only = onlyText ? std::strtol(onlyText, nullptr, 10) : -1;
    // The cases take turns, and each keeps its best of the rounds, so that a slow moment of
    // the machine does not fall on one case only.
    bool ok = true;
    for (int round = 0; round < kRounds && ok; ++round) {
        for (Case& c : cases) {
            if (only >= 0 && &c - cases != only) continue;
            const double rate = Time(c);
            ok = ok && rate > 0;
            if (rate <= 0) std::printf("  %s: the script did not run as written\n", c.name);
            c.best = std::max(c.best, rate);
        }
    }

    std::printf("script interpreter: statements, if/else and labels, %d lines a section\n", kLinesPerSection);
    std::printf("  %-34s %14s %12s\n", "block", "lines/second", "ns a line");
    double low = 0, high = 0;
    for (const Case& c : cases) {
        std::printf("  %-34s %14.0f %12.1f\n", c.name, c.best, c.best > 0 ? 1e9 / c.best : 0.0);
        if (c.best == 0) continue;
        low = low == 0 ? c.best : std::min(low, c.best);
        high = std::max(high, c.best);
    }
    const double spread = low > 0 ? high / low : 0;
    std::printf("  fastest / slowest: %.2f (at most %.2f wanted)\n", spread, kMaxSpread);

    // What the main object logs as it goes at exit has nowhere else to go once the folder is removed.
    std::snprintf(Glb::LogFileName, sizeof Glb::LogFileName, "/dev/null");
    std::string clean = std::string("rm -rf ") + dir;
    return std::system(clean.c_str()) == 0 && ok ? 0 : 1;
}
