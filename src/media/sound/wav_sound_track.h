// The background sound track: a whole WAV in one DirectSound buffer, at the environment
// volume, without direction.
#pragma once
#include "media/sound/sound_track.h"
#include "platform/dsound8/dsound.h"

class QWavSoundTrackClass : public QSoundTrackClass {
public:
    explicit QWavSoundTrackClass(const char* fileName);
    ~QWavSoundTrackClass() override;

    int isSoundOk() override;
    int PlayTheSound(int position, int loop) override;
    int StopTheSound() override;
    int isPlaing() override { return isPlaing_OR_Looping(); }
    void SetVolume(int volume) override;
    void Set_Direction(double) override {}
    void SetVolume_FromDirection(int) override {}

    int isPlaing_OR_Looping();

    IDirectSoundBuffer* SoundTrack = nullptr;
    DWORD DataSize = 0;
};
