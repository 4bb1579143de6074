// The full-screen film record: where the film's picture lies in the FRONT face texture and
// how it is scaled onto the screen. The cross-fades place the old screen's picture with the
// same rectangle and scale.
#pragma once
#include "platform/win32/win_types.h"

class QFullAnim_AVIClass;

struct QFullScrAnimStruct {
    // The picture rectangle (0, 0, 640, 400), scaled by screenWidth / 640 in both directions.
    void InitRect(int screenWidth);
    // Closes the film; the rectangle and the scale stay. Can be called again.
    void Release();

    QFullAnim_AVIClass* AVI = nullptr;  // the playing film, or null; owned
    int isLoop = 0;
    int isSoundStart = 0;
    RECT Rect{};
    float ScaleX = 0.0f;
    float ScaleY = 0.0f;
};
