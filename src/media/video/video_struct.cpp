/*
 * Gives a video source its zeroed start state and the check that a derived class runs after
 * opening.
 */
#include "media/video/video_struct.h"

#include "core/log.h"

#include <cmath>

QVideoStruct::QVideoStruct()
    : FileName{}, VideoType(0), isError(0), NumFrames(0), LastFrame(0), Width(0), Height(0), VideoRect{}, FPS(0.0f)
{
}

QVideoStruct::~QVideoStruct() = default;

bool QVideoStruct::CheckFramesAndRate(const char* who)
{
    // FPS > 0 already rejects NaN; isfinite is needed for infinity.
    if (NumFrames > 0 && std::isfinite(FPS) && FPS > 0.0f) return true;
    WriteLog("%s(%s): Error: NumFrames=%u FPS=%f: nothing to play!\n", who, FileName, NumFrames, double(FPS));
    isError = 1;
    return false;
}
