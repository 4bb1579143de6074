#include "media/full_scr_anim.h"

#include "media/sound/sound_track.h"
#include "media/subtitles.h"
#include "media/video/avi_class.h"

QFullScrAnimStruct::~QFullScrAnimStruct() { Release(); }

void QFullScrAnimStruct::InitRect(int screenWidth)
{
    Rect = RECT{0, 0, 640, 400};
    ScaleX = ScaleY = float(screenWidth) / 640.0f;
}

void QFullScrAnimStruct::ReleaseSubTitres()
{
    delete SubTitres;
    SubTitres = nullptr;
}

void QFullScrAnimStruct::Release()
{
    ReleaseSubTitres();
    delete AVI;
    AVI = nullptr;
    delete SoundTrack;
    SoundTrack = nullptr;
    isSoundStart = 1;
    isLoop = 0;
}
