// MP3 players: one file each, music looping with fades, a noise played once; and the list
// of the music players, which owns them.
#pragma once
#include "core/util/ptr_array.h"
#include "platform/miles/mss.h"

#include <cstdint>

class QMP3PlayerClass {
public:
    QMP3PlayerClass() = default;
    ~QMP3PlayerClass() { CloseClip(); }
    QMP3PlayerClass(const QMP3PlayerClass&) = delete;
    QMP3PlayerClass& operator=(const QMP3PlayerClass&) = delete;

    // Music, looping, from the position (ms) when it lies inside the file, else from 0.
    int PlayClip(const char* file, std::int64_t position);
    // Music, looping, from a random point in the first third of the file.
    int PlayClip_RandomPos(const char* file);
    // A noise, played once.
    int PlayNoise(const char* file);
    void CloseClip();
    // The offset -100..0 (outside it: 0) and the music target from it.
    void SetVolume(int volume);
    void SetNoiseVolume(int volume);
    // 1 fade in, -1 fade out, anything else: no fade.
    void SetGrowing(int growing);
    std::int64_t GetPosition();
    // One fade step: 0 when the player has ended (a fade-out finished, or not playing).
    int HandleEventMP3();
    // 1 while the clip plays; 0 once it is done, and then it is closed.
    int HandleEventMP3_4Stop();

    // The targets of a music and of a noise player for the offset.
    float MusicTarget() const;
    float NoiseTarget() const;

    HAUDIO Audio = nullptr;
    int Volume = 0;
    float dbVol = 0.0f;
    float StartdbVol = 0.0f;
    float currdbVol = 0.0f;
    float SilencedbVol = 0.1f;
    float FadeStartTime = -1.0f;
    float FadeRate = 0.0f;
    float MusicFactor = 0.7f;
    float NoiseFactor = 0.7f;
    int g_psCurrent = 0;
    int Growing = 0;
    char theFileName[260] = {};

private:
    // The load and volume steps shared by the two music starts; false when the file did not
    // load (or its name does not fit).
    bool LoadMusic(const char* file, const char* loadErrorFormat, std::int64_t position, bool withPosition);
};

class QMP3PlayerArrayClass : public QPtrArrayClass<QMP3PlayerClass> {
public:
    // Fades every player down in five passes, then closes and deletes them all.
    void Clear() override;
    // The first player of that file (without regard to case), or -1.
    int GetIndexByName(const char* file) const;
};

// Names longer than a player's file field are refused; the caller logs them.
bool QMP3_FitsFileName(const char* file);

// A log line written only while Glb::isDEBUG_MP3_SOUND is set.
void WriteMP3DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
