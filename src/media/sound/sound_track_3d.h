// The positional sound track: a WAV loaded as a DirectMusic segment and played on its own
// 3-D audio path; its distance gives its loudness and its side follows the view.
#pragma once
#include "core/dx_music.h"
#include "media/sound/sound_track.h"
#include "platform/dsound8/dsound.h"

class Q3DSoundTrackClass : public QSoundTrackClass {
public:
    // direction in script units (960 a turn, 1000 none).
    Q3DSoundTrackClass(QDXMusic* music, const char* fileName, double direction);
    ~Q3DSoundTrackClass() override;

    int isSoundOk() override;
    int PlayTheSound(int position, int loop) override;
    int StopTheSound() override;
    int isPlaing() override;
    void SetVolume(int volume) override;
    void Set_Direction(double direction) override;
    void SetVolume_FromDirection(int yaw) override;

    QDXMusic* pDXMusic = nullptr;
    IDirectSound3DBuffer* pDSB = nullptr;
    IDirectMusicSegment8* pSegment = nullptr;
    int isStarted = 0;
    IDirectMusicAudioPath8* p3DAudioPath = nullptr;

private:
    // The path's buffer, whose own volume silences the track when its offset or the global
    // sound volume is at the bottom (the distance law alone never reaches silence).
    void SetSilenced(bool silenced);
    IDirectSoundBuffer8* pPathBuffer = nullptr;
    int isSilenced = 0;
};
