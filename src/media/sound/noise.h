// The ambient noise: a block of MP3 files under "Music\Noises\<block>", one picked at
// random and played once, then a random pause, then another, until the block is stopped.
#pragma once
#include "media/sound/mp3_player.h"
#include "platform/win32/win_types.h"

#include <string>
#include <vector>

struct QNoiseStruct {
    QNoiseStruct();
    ~QNoiseStruct() { Stop(); }
    QNoiseStruct(const QNoiseStruct&) = delete;
    QNoiseStruct& operator=(const QNoiseStruct&) = delete;

    // 1 when the block runs (or MP3 sound is off), 0 when it has no directory or no files.
    int Start(const char* block, int volume, HWND window);
    void Stop();
    // The noise of a frame: a finished noise ends, a due one starts.
    void OnHandleEventMP3(HWND window);
    void PlayNextRandomNoise(int volume, HWND window);
    // A film holds the block: no new noise starts until Resume, which starts it afresh.
    void Suspend();
    void Resume();

    std::string NoiseDir;
    char NoiseBlockName[100] = {};
    std::vector<std::string> NoiseFiles;
    std::string OldNoiseMP3Namestr;
    QMP3PlayerClass* pNoiseMP3 = nullptr;
    float NextNoiseTime = 0.0f;
    int isOn = 0;
    int isSuspended = 0;
    int Noise_MP3Volume = 0;
    char SuspendedBlockName[100] = {};
    int SuspendedMP3Volume = 0;
};
