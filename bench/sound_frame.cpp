// The sound work of a frame at its heaviest: one placement pass of the positional sounds
// over 64 playing tracks, and one poll of 8 music players that all fade. Prints the time of
// each in microseconds beside the frame budget of 60 frames a second.
#include "core/globals.h"
#include "media/sound/mp3_player.h"
#include "platform/host/test_controls.h"
#include "script/cube_func.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

QDX9_Cube_func Quest_3D;

namespace {

constexpr int kTracks = 64, kPlayers = 8, kRounds = 2000;

// One second of a 441 Hz tone, 16-bit mono at 22050 Hz.
bool WriteTone(const std::string& path)
{
    const int rate = 22050, frames = rate;
    std::vector<unsigned char> bytes;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint32_t v) {
        for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    put32(36 + frames * 2);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put32(frames * 2);
    for (int i = 0; i < frames; ++i) put16(std::uint32_t(std::uint16_t(std::int16_t((i % 50) * 400 - 10000))));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

template <class F>
double MicrosecondsPerRound(F round)
{
    for (int i = 0; i < 50; ++i) round();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) round();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / kRounds;
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/velm-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir || chdir(dir) != 0) return 1;
    std::snprintf(Glb::LogFileName, sizeof Glb::LogFileName, "%s/dump.log", dir);
    const std::string music = std::string(VELM_BINARY_DIR) + "/fixtures/sound/tone_3s.mp3";
    host::test::UseLoopbackAudio();
    host::test::UseManualClock(true);
    // A game running beside the benchmark is not another instance of it.
    host::test::SetLockFolder(dir);
    if (!Quest_3D.CreateAppWindow(2) || !Quest_3D.InitDirectSound()) {
        std::fprintf(stderr, "no sound devices\n");
        return 1;
    }
    for (int i = 0; i < kTracks; ++i) {
        const std::string name = std::string(dir) + "/tone" + std::to_string(i) + ".wav";
        if (!WriteTone(name)) return 1;
        Quest_3D.StartSound(name.c_str(), 15.0 * i, -i, 1);
    }
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderCubeScene;
    Quest_3D.PostRender();  // starts them all
    for (int i = 0; i < kPlayers; ++i) {
        auto* mp3 = new QMP3PlayerClass;
        if (!mp3->PlayClip(music.c_str(), 100 * (i + 1))) return 1;
        Quest_3D.Sound.MP3Players.Add(mp3);
    }

    int yaw = 0;
    const double placement = MicrosecondsPerRound([&] {
        yaw = (yaw + 7) % 1920;
        for (int i = 0; i < Quest_3D.Sound.Sounds.Size(); ++i) Quest_3D.Sound.Sounds[i]->SetVolume_FromDirection(yaw);
    });
    bool flip = false;
    const double poll = MicrosecondsPerRound([&] {
        // Every player fades, in and out by turns, so that each poll steps all of them.
        flip = !flip;
        for (int i = 0; i < Quest_3D.Sound.MP3Players.Size(); ++i) {
            QMP3PlayerClass* mp3 = Quest_3D.Sound.MP3Players[i];
            mp3->Growing = flip ? 1 : -1;
            mp3->StartdbVol = 0.4f;
            mp3->FadeStartTime = -1.0f;
            mp3->FadeRate = float(mp3->Growing) * 0.12f;
        }
        Quest_3D.OnHandleEventMP3();
    });
    const int playing = Quest_3D.Sound.Sounds.Size();
    const int players = Quest_3D.Sound.MP3Players.Size();
    std::printf("sound work of a frame (%d rounds each; frame budget 16.7 ms = 16700 us)\n", kRounds);
    std::printf("  placement of %d playing positional tracks: %10.2f us\n", playing, placement);
    std::printf("  poll of %d fading music players:          %10.2f us\n", players, poll);
    Quest_3D.Sound.Release();
    Quest_3D.ReleaseDirectSound();
    DestroyWindow(Glb::hWnd);
    // The main object's last lines at exit go nowhere: its directory is gone by then.
    std::snprintf(Glb::LogFileName, sizeof Glb::LogFileName, "/dev/null");
    std::string clean = std::string("rm -rf ") + dir;
    return std::system(clean.c_str()) == 0 && playing == kTracks && players == kPlayers ? 0 : 1;
}
