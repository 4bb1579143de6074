// A WAV file read whole into memory: its format record and the samples of its "data"
// chunk, for a DirectSound buffer.
#pragma once
#include "platform/winmm/mmsystem.h"

class QWave {
public:
    explicit QWave(const char* fileName);
    virtual ~QWave();
    QWave(const QWave&) = delete;
    QWave& operator=(const QWave&) = delete;

    DWORD GetSize() const { return WaveSize; }
    WAVEFORMATEX* GetFormat() { return &WaveFormat; }
    BYTE* GetData() const { return pWaveData; }
    int isLoaded() const { return isWaveLoaded; }

    // The bytes of the "data" chunk of the file: 0 when it has none (or cannot be read),
    // -1 when the chunk is there but holds nothing.
    static long DataChunkSize(const char* fileName);

    DWORD WaveSize = 0;  // bytes read from the "data" chunk; 0 when not loaded
    int isWaveLoaded = 0;
    BYTE* pWaveData = nullptr;
    WAVEFORMATEX WaveFormat{};

private:
    int LoadWaveFile(const char* fileName);
};
