// The DirectMusic holder of the main object: the performance and the loader that the
// positional sound tracks play through, and the lookup tables that place them. The first
// level holds it as a member, so it is declared here; the sound code defines it.
#pragma once
#include "platform/dmusic/dmusici.h"

class QDXMusic {
public:
    QDXMusic() = default;
    ~QDXMusic();
    QDXMusic(const QDXMusic&) = delete;
    QDXMusic& operator=(const QDXMusic&) = delete;

    // Creates the loader and the performance and starts the performance's audio; on
    // failure nothing stays created. TRUE on success.
    BOOL Init();
    void InitDirectionTables();
    void Release();

    IDirectMusicPerformance8* pPerformance = nullptr;
    IDirectMusicLoader8* pLoader = nullptr;
    float SinTable[1920] = {};
    float CosTable[1920] = {};
    float VolumeTable[101][101] = {};
};
