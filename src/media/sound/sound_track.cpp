/*
 * Supplies fallback bodies, so that a derived track which leaves an operation out still builds,
 * and the log names the operation that was called.
 */
#include "media/sound/sound_track.h"

#include "core/log.h"

QSoundTrackClass::QSoundTrackClass() = default;
QSoundTrackClass::~QSoundTrackClass() = default;

// The 0 makes a caller such as StartSound treat the track as failed and delete it.
int QSoundTrackClass::isSoundOk()
{
    WriteLog("QSoundTrackClass::isSoundOk(): Abstract!!!\n");
    return 0;
}

int QSoundTrackClass::PlayTheSound(int, int)
{
    WriteLog("QSoundTrackClass::PlayTheSound(): Abstract!!!\n");
    return 0;
}

int QSoundTrackClass::StopTheSound()
{
    WriteLog("QSoundTrackClass::StopTheSound(): Abstract!!!\n");
    return 0;
}

// With 0 here, DeleteNoFonFinished keeps such a track only while isFon is set.
int QSoundTrackClass::isPlaing()
{
    WriteLog("QSoundTrackClass::isPlaing(): Abstract!!!\n");
    return 0;
}

void QSoundTrackClass::SetVolume(int)
{
    WriteLog("QSoundTrackClass::::SetVolume(): Abstract!!!\n");
}

void QSoundTrackClass::Set_Direction(double)
{
    WriteLog("QSoundTrackClass::::Set_Direction(): Abstract!!!\n");
}

void QSoundTrackClass::SetVolume_FromDirection(int)
{
    WriteLog("QSoundTrackClass::::SetVolume_FromDirection(): Abstract!!!\n");
}
