// The full-screen film record: the playing film, where its picture lies in the FRONT face
// texture and how it is scaled onto the screen, and the subtitles of the film or of a scene
// animation. The cross-fades place the old screen's picture with the same rectangle and scale.
#pragma once
#include "platform/win32/win_types.h"

class QFullAnim_AVIClass;
class QSoundTrackClass;
class QSubTitres;

struct QFullScrAnimStruct {
    QFullScrAnimStruct() = default;
    ~QFullScrAnimStruct();
    QFullScrAnimStruct(const QFullScrAnimStruct&) = delete;
    QFullScrAnimStruct& operator=(const QFullScrAnimStruct&) = delete;

    // The picture rectangle (0, 0, 640, 400), scaled by screenWidth / 640 in both directions.
    void InitRect(int screenWidth);
    // Closes the film, its separate sound track and the subtitles; the rectangle and the
    // scale stay. Can be called again.
    void Release();
    // Only the subtitles.
    void ReleaseSubTitres();

    QFullAnim_AVIClass* AVI = nullptr;  // the playing film, or null; owned
    QSoundTrackClass* SoundTrack = nullptr;  // a separate sound track; owned (none is ever attached)
    int isLoop = 0;
    int isSoundStart = 0;
    RECT Rect{};
    float ScaleX = 0.0f;
    float ScaleY = 0.0f;
    QSubTitres* SubTitres = nullptr;      // owned
};
