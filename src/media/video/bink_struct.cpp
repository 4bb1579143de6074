/*
 * Opens Bink videos from files or from memory, copies their header into the common video fields,
 * decodes single frames and writes them into locked Direct3D surfaces. The derived constructors
 * differ mainly in the flags and video type they pass to OpenFile or OpenMemory, which both finish
 * in TakeHeader. A failed open sets isError and leaves hBink null, which the frame methods check.
 * The film classes leave the stepping of frames to the animation that owns them.
 */
#include "media/video/bink_struct.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/util/file_utils.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// The "a_" mark of alpha videos, in the name as the game sees it: only the part below the
// game directory counts, so where the game is installed cannot make a video alpha.
bool HasAlphaMark(const char* fileName)
{
    // Lowered first, so "A_" counts as well. The caller has already ruled out a null name.
    std::string lower = PathBelowGameDir(fileName);
    for (char& c : lower) c = char(std::tolower((unsigned char)c));
    return lower.find("a_") != std::string::npos;
}

void CopyName(char (&to)[260], const char* from)
{
    std::strncpy(to, from ? from : "", sizeof to - 1);
    to[sizeof to - 1] = 0;
}

}  // namespace

QBINKStruct::QBINKStruct(const char* fileName)
{
    bool alpha = fileName && HasAlphaMark(fileName);
    hBink = BinkOpen(fileName, alpha ? BINKALPHA | BINKNOTHREADEDIO : BINKNOTHREADEDIO);
    if (!hBink) {
        if (alpha)
            WriteLog("QBINKStruct::QBINKStruct(): Error BinkOpen(%s,BINKALPHA|BINKNOTHREADEDIO)\n", fileName);
        else
            WriteLog("QBINKStruct::QBINKStruct(): Error BinkOpen(%s,BINKNOTHREADEDIO)\n", fileName);
        isError = 1;
        return;
    }
    VideoType = alpha ? VIDEO_TYPE_BINK_ALPHA : VIDEO_TYPE_BINK;
    CopyName(FileName, fileName);
    TakeHeader();
}

QBINKStruct::~QBINKStruct()
{
    if (hBink) BinkClose(hBink);
    hBink = nullptr;
}

bool QBINKStruct::TakeHeader()
{
    if (!hBink) {
        isError = 1;
        return false;
    }
    NumFrames = hBink->Frames;
    LastFrame = NumFrames - 1;
    // The rate is a fraction, divided in floating point to keep its decimals: 30000 over 1001
    // gives 29.97, where integers would give 29.
    FPS = float(double(hBink->FrameRate) / double(hBink->FrameRateDiv));
    Width = hBink->Width;
    Height = hBink->Height;
    VideoRect = RECT{0, 0, LONG(Width), LONG(Height)};
    return CheckFramesAndRate("QBINKStruct");
}

void QBINKStruct::OpenFile(const char* fileName, U32 flags, int videoType, const char* failFormat)
{
    hBink = BinkOpen(fileName, flags);
    if (!hBink) {
        // failFormat must take two strings, the file name and then Bink's error text.
        WriteLog(failFormat, fileName, BinkGetError());
        isError = 1;
        return;
    }
    VideoType = videoType;
    CopyName(FileName, fileName);
    TakeHeader();
}

void QBINKStruct::OpenMemory(const void* data, U32 flags, int videoType, const char* failFormat)
{
    VideoType = videoType;
    // With BINKFROMMEMORY in the flags, BinkOpen takes the data pointer in place of a file name,
    // so each caller must pass that flag. Bink reads from this memory during playback, so it has
    // to stay mapped until BinkClose.
    hBink = data ? BinkOpen(static_cast<const char*>(data), flags) : nullptr;
    if (!hBink) {
        WriteLog(failFormat, data, data ? BinkGetError() : "no data");
        isError = 1;
        return;
    }
    TakeHeader();
}

int QBINKStruct::SetCurrFrame(unsigned int n)
{
    if (!hBink) return -1;
    // Bink counts frames from 1, so frame 0 here is Bink's frame 1. BinkGoto only moves to the
    // frame; BinkDoFrame decodes it into the pixels copied later.
    BinkGoto(hBink, n + 1, 0);
    BinkDoFrame(hBink);
    return 1;
}

HRESULT QBINKStruct::PutCurrFrame2Surface(IDirect3DSurface8* surface, unsigned int, RECT rect)
{
    if (!hBink) return -1;
    // The surface's own pixel format selects Bink's conversion; -1 means Bink has none for it.
    S32 type = BinkDX8SurfaceType(surface);
    if (type == -1) {
        WriteLog("QBINKStruct::PutCurrFrame2Surface(): Error BinkDX*SurfaceType(BinkDX8SurfaceType)!!!\n");
        return -1;
    }
    D3DLOCKED_RECT locked{};
    HRESULT hr = surface->LockRect(&locked, &rect, 0);
    if (SUCCEEDED(hr)) {
        // Locking with rect makes pBits point at its top left corner, so the offsets are 0, 0. The
        // whole video is written whatever the size of rect, so rect must be at least Width by
        // Height.
        BinkCopyToBuffer(hBink, locked.pBits, locked.Pitch, Height, 0, 0, U32(type));
        surface->UnlockRect();
    }
    return hr;
}

QBINKPRELOADStruct::QBINKPRELOADStruct(const char* fileName)
{
    // BINKPRELOADALL reads the whole file at open, so playback needs no further disk reads.
    OpenFile(fileName, BINKPRELOADALL | BINKNOTHREADEDIO, VIDEO_TYPE_BINK,
             "QBINKPRELOADStruct::QBINKPRELOADStruct(): Error BinkOpen(%s,BINKPRELOADALL|BINKNOTHREADEDIO): Err=%s\n");
}

QBINKALPHAPRELOADStruct::QBINKALPHAPRELOADStruct(const char* fileName)
{
    OpenFile(fileName, BINKALPHA | BINKPRELOADALL | BINKNOTHREADEDIO, VIDEO_TYPE_BINK_ALPHA,
             "QBINKALPHAPRELOADStruct::QBINKALPHAPRELOADStruct(): Error "
             "BinkOpen(%s,BINKALPHA|BINKPRELOADALL|BINKNOTHREADEDIO): Err=%s\n");
}

QMemBINKStruct::QMemBINKStruct(const void* data)
{
    // A placeholder for log lines, set before the open; QAVIClass::InitFromMemory replaces it with
    // the pack entry's name once the source has opened.
    CopyName(FileName, "QMemBINKStruct!!!");
    OpenMemory(data, BINKFROMMEMORY | BINKNOTHREADEDIO, VIDEO_TYPE_BINK,
               "QMemBINKStruct::QMemBINKStruct(): Error BinkOpen(%p,BINKFROMMEMORY|BINKNOTHREADEDIO): Err=%s\n");
}

QMemBINKALPHAStruct::QMemBINKALPHAStruct(const void* data)
{
    CopyName(FileName, "QMemBINKALPHAStruct!!!");
    OpenMemory(data, BINKFROMMEMORY | BINKALPHA | BINKNOTHREADEDIO, VIDEO_TYPE_BINK_ALPHA,
               "QMemBINKALPHAStruct::QMemBINKALPHAStruct(): Error "
               "BinkOpen(%p,BINKFROMMEMORY|BINKALPHA|BINKNOTHREADEDIO): Err=%s\n");
}

QMemBINKPRELOADStruct::QMemBINKPRELOADStruct(const void* data)
{
    OpenMemory(data, BINKFROMMEMORY | BINKPRELOADALL | BINKNOTHREADEDIO, VIDEO_TYPE_BINK,
               "QMemBINKPRELOADStruct::QMemBINKPRELOADStruct(): Error "
               "BinkOpen(%p,BINKFROMMEMORY|BINKPRELOADALL|BINKNOTHREADEDIO): Err=%s\n");
}

QMemBINKALPHAPRELOADStruct::QMemBINKALPHAPRELOADStruct(const void* data)
{
    OpenMemory(data, BINKFROMMEMORY | BINKALPHA | BINKPRELOADALL | BINKNOTHREADEDIO, VIDEO_TYPE_BINK_ALPHA,
               "QMemBINKALPHAPRELOADStruct::QMemBINKALPHAPRELOADStruct(): Error "
               "BinkOpen(%p,BINKFROMMEMORY|BINKALPHA|BINKPRELOADALL|BINKNOTHREADEDIO): Err=%s\n");
}

QBINKCINEMAStruct::QBINKCINEMAStruct(const char* fileName)
{
    OpenFile(fileName, BINKNOTHREADEDIO, VIDEO_TYPE_BINK,
             "QBINKCINEMAStruct::QBINKCINEMAStruct(): Error BinkOpen(%s,BINKNOTHREADEDIO): Err=%s\n");
}

// Does nothing, as QFullAnim_AVIClass advances the handle with BinkDoFrame and BinkNextFrame, and
// a seek would disturb that pacing. A copy made after this call shows the frame decoded last.
int QBINKCINEMAStruct::SetCurrFrame(unsigned int) { return 1; }

QBINKCINEMASNDStruct::QBINKCINEMASNDStruct(const char* fileName)
{
    OpenFile(fileName, BINKSNDTRACK, VIDEO_TYPE_BINK,
             "QBINKCINEMASNDStruct::QBINKCINEMASNDStruct(): Error BinkOpen(%s,BINKSNDTRACK): Err=%s\n");
    // Needs the handle, so it follows the open; after a failed open it does nothing.
    SetTrackVolume();
}

void QBINKCINEMASNDStruct::SetTrackVolume()
{
    // Scales Sound_Volume to Bink's range, where 32768 is full volume: a setting of 100 gives
    // 32700. It applies to track 0.
    if (hBink) BinkSetVolume(hBink, 0, S32(Glb::Sound_Volume * 327));
}

QMemBINKCINEMAStruct::QMemBINKCINEMAStruct(const void* data)
{
    CopyName(FileName, "QMemBINKCINEMAStruct!!!");
    OpenMemory(data, BINKFROMMEMORY | BINKNOTHREADEDIO, VIDEO_TYPE_BINK,
               "QMemBINKCINEMAStruct::QMemBINKCINEMAStruct(): Error "
               "BinkOpen(%p,BINKFROMMEMORY|BINKNOTHREADEDIO): Err=%s\n");
}

QMemBINKCINEMASNDStruct::QMemBINKCINEMASNDStruct(const void* data)
{
    CopyName(FileName, "QMemBINKCINEMASNDStruct!!!");
    OpenMemory(data, BINKFROMMEMORY | BINKSNDTRACK, VIDEO_TYPE_BINK,
               "QMemBINKCINEMASNDStruct::QMemBINKCINEMASNDStruct(): Error "
               "BinkOpen(%p,BINKFROMMEMORY|BINKSNDTRACK): Err=%s\n");
    // As for the file version, the volume is set once the handle exists.
    SetTrackVolume();
}
