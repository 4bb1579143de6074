// A scene switch at 1024x768: from a door click (after its pause) to the Present of the new
// scene's first frame, through the engine: the cross-fade's screen copy, the scene's packs
// and description, the six faces from the face film, the warm-up drawing and the frame.
// Beside it the sum of what no switch can avoid, each timed alone: mapping the scene's packs,
// decoding the six face frames, uploading the six face textures. For 1024- and 512-wide
// face films; prints both, and their ratio.
#include "bare_gl_cube.h"
#include "engine_start.h"
#include "core/globals.h"
#include "core/pack/pack_scene_files.h"
#include "core/pack/pack_scene_scripts.h"
#include "media/video/avi_class.h"
#include "media/video/bink_struct.h"
#include "platform/d3dx8/d3dx8.h"
#include "script/cube_func.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

QDX9_Cube_func Quest_3D;

namespace {

using bench::Median;
using Clock = std::chrono::steady_clock;
constexpr int kRounds = 15;

// The door script of a scene that loads the other one with a cross-fade, run as a click runs
// it, then the frame that presents the new scene.
double TimedSwitch(const char* target)
{
    QScriptBlockClass door;
    door.Name = "bench.txt";
    door.StrList.Lines = {std::string("LoadSceneTransfuse(") + target + ",F)"};
    door.nLinesCount = 1;
    const Clock::time_point start = Clock::now();
    Quest_3D.RunScript = &door;
    door.nCurrLine = 0;
    door.pReturnScript = nullptr;
    Quest_3D.Run_Script();
    Quest_3D.Render();
    const double seconds = bench::Seconds(start, Clock::now());
    Quest_3D.RunScript = nullptr;
    // The cross-fade runs out before the next switch.
    Quest_3D.isTransfuse = 0;
    Quest_3D.StepTimer.Counter = 0;
    return seconds;
}

// Where a switch's time goes: the cross-fade's screen copy, the load, the first frame.
struct Split {
    double copy = 0, load = 0, frame = 0, warmUp = 0;
};

Split TimedSplit(const char* target)
{
    Split split;
    Clock::time_point t = Clock::now();
    Quest_3D.StartTransfuse(0);
    split.copy = bench::Seconds(t, Clock::now());
    t = Clock::now();
    Quest_3D.LoadScene(target, 480, 360, nullptr);
    split.load = bench::Seconds(t, Clock::now());
    Quest_3D.Run_Script();
    t = Clock::now();
    Quest_3D.Render();
    split.frame = bench::Seconds(t, Clock::now());
    Quest_3D.RunScript = nullptr;
    // The warm-up drawing that LoadScene does after the faces, alone.
    t = Clock::now();
    Glb::g_d3d_device->BeginScene();
    Quest_3D.WarmUpFace_FRONT();
    Quest_3D.WarmUpFace_LEFTT();
    Quest_3D.WarmUpFace_RIGHT();
    Quest_3D.WarmUpFace_DOWNN();
    Quest_3D.WarmUpFace_UPPPP();
    Quest_3D.WarmUpFace_BACKK();
    const double diagonals[8][2] = {{1200, 436}, {1200, 1000}, {720, 436}, {720, 1000},
                                    {1680, 436}, {1680, 1000}, {240, 436}, {240, 1000}};
    for (const auto& d : diagonals) Quest_3D.RenderCubeAt(d[0], d[1]);
    Glb::g_d3d_device->EndScene();
    split.warmUp = bench::Seconds(t, Clock::now());
    return split;
}

// Face-sized textures for the uploads timed alone; released before the device goes.
IDirect3DTexture8* targets[6] = {};

struct Parts {
    double map = 0, decode = 0, upload = 0;
};

// The unavoidable work of loading the scene, each part alone.
Parts TimedParts(const std::string& scenesDir, const std::string& name, int number)
{
    Parts parts;
    const std::string base = scenesDir + "/" + name + "/" + name;
    Clock::time_point t = Clock::now();
    QPackSceneFiles video;
    video.Load((base + ".pvd").c_str());
    QPackSceneScripts scripts;
    scripts.Load((base + ".psc").c_str());
    parts.map = bench::Seconds(t, Clock::now());

    char film[16];
    std::snprintf(film, sizeof film, "%03d.bik", number);
    const BYTE* data = video.GetMemPtr4File(film);
    if (!data) return parts;
    // The open of the film belongs to the decode.
    t = Clock::now();
    QMemPlay_BINK_External_Class face(0, data, "", 0, 0, -1, nullptr, 0, 0, film);
    parts.decode = bench::Seconds(t, Clock::now());
    auto* bink = dynamic_cast<QBINKStruct*>(face.Video);
    if (!bink || !bink->hBink) return parts;
    // Uploads go into textures like the faces that the GPU never wrote: a scene's faces drawn
    // by the last switch would be read back on the lock, which is no part of an upload.
    for (int i = 0; i < 6; ++i) {
        D3DSURFACE_DESC desc{};
        IDirect3DTexture8* faceTexture = Quest_3D.Env_Cube.textures[i].Get_Texture();
        if (!targets[i] && faceTexture && SUCCEEDED(faceTexture->GetLevelDesc(0, &desc)))
            D3DXCreateTexture(Glb::g_d3d_device, desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_MANAGED,
                              &targets[i]);
    }
    for (int i = 0; i < 6; ++i) {
        const Clock::time_point d = Clock::now();
        BinkDoFrame(bink->hBink);
        if (i != 5) BinkNextFrame(bink->hBink);
        parts.decode += bench::Seconds(d, Clock::now());
        // The copy of the decoded frame into a face-sized texture and on to the GPU is the upload.
        IDirect3DTexture8* target = targets[i];
        IDirect3DSurface8* surface = nullptr;
        if (!target || FAILED(target->GetSurfaceLevel(0, &surface))) continue;
        RECT rect = bink->VideoRect;
        const Clock::time_point u = Clock::now();
        bink->PutCurrFrame2Surface(surface, unsigned(i), rect);
        target->PreLoad();
        parts.upload += bench::Seconds(u, Clock::now());
        surface->Release();
    }
    return parts;
}

}  // namespace

int main()
{
    const std::string game = bench::StartEngine(bench::Game::Fixture, true);
    if (game.empty()) return 1;
    Quest_3D.Render();

    std::printf("scene switch at 1024x768: click (after its pause) to the new scene's first Present\n");
    std::printf("  %-6s %10s %10s %10s %10s %10s %8s\n", "faces", "switch ms", "map ms", "decode ms", "upload ms",
                "parts ms", "ratio");
    struct Film {
        const char* scene;
        const char* name;
        int number;
        const char* width;
    };
    for (const Film& f : {Film{".\\001", "001", 1, "1024"}, Film{".\\002", "002", 2, "512"}}) {
        std::vector<double> switches, parts, maps, decodes, uploads, copies, loads, frames, warmUps;
        for (int round = 0; round < kRounds; ++round) {
            // From the other scene each time, so that every switch really changes the scene.
            TimedSwitch(f.number == 1 ? ".\\002" : ".\\001");
            switches.push_back(TimedSwitch(f.scene));
            const Parts p = TimedParts(game + "/Scenes", f.name, f.number);
            maps.push_back(p.map);
            decodes.push_back(p.decode);
            uploads.push_back(p.upload);
            parts.push_back(p.map + p.decode + p.upload);
            TimedSwitch(f.number == 1 ? ".\\002" : ".\\001");
            const Split split = TimedSplit(f.scene);
            copies.push_back(split.copy);
            loads.push_back(split.load);
            frames.push_back(split.frame);
            warmUps.push_back(split.warmUp);
        }
        const double s = Median(switches), u = Median(parts);
        std::printf("  %-6s %10.2f %10.2f %10.2f %10.2f %10.2f %8.2f\n", f.width, s * 1e3, Median(maps) * 1e3,
                    Median(decodes) * 1e3, Median(uploads) * 1e3, u * 1e3, u > 0 ? s / u : 0.0);
        std::printf("         of the switch: screen copy %.2f ms, LoadScene %.2f ms (its warm-up drawing %.2f ms), "
                    "first frame %.2f ms\n",
                    Median(copies) * 1e3, Median(loads) * 1e3, Median(warmUps) * 1e3, Median(frames) * 1e3);
    }
    for (IDirect3DTexture8*& t : targets)
        if (t) t->Release();
    return bench::StopEngine(game);
}
