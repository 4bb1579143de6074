/*
 * Turns the time since StartTime into a frame number, has a frame source decode that frame, and
 * copies it into a Direct3D texture. Construction keeps a fixed order: InitParams clears the
 * state, a source is picked, and InitRectAndSound takes over its size and error flag.
 * ShowNextFrame2Texture then steps through the virtual UpdateCurrFrame and copies only on a result
 * of 1. The derived classes differ in the source they open and in what the end of a pass means to
 * them.
 */
#include "media/video/avi_class.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/util/file_utils.h"
#include "media/sound/sound_track.h"
#include "media/sound/sound_track_3d.h"
#include "media/video/avi_struct.h"
#include "media/video/bink_struct.h"
#include "media/video/dds_struct.h"
#include "scene/animate.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace {

std::string Lower(const char* text)
{
    std::string lower = text ? text : "";
    for (char& c : lower) c = char(std::tolower((unsigned char)c));
    return lower;
}

// Only the text is lowered, so part must be in lower case. It matches anywhere: "sea_01.bik"
// contains "a_".
bool Contains(const char* text, const char* part) { return Lower(text).find(part) != std::string::npos; }

// The alpha mark of a file: only the part of the name below the game directory counts.
bool FileHasAlphaMark(const char* fileName) { return fileName && Contains(PathBelowGameDir(fileName), "a_"); }

void CopyPackName(char (&to)[256], const char* from)
{
    std::strncpy(to, from ? from : "", sizeof to - 1);
    to[sizeof to - 1] = 0;
}

const char* SourceName(const QVideoStruct* video) { return video ? video->FileName : ""; }

}  // namespace

// ---- Sound direction ----

double GetSoundDirection4FacePoint(int face, int x, int y, int width, int height)
{
    // Angles are built in radians and scaled at the end, a full turn becoming 960. The middle of
    // the front face (pi) gives 480, left 240 and right 720; kNoDirection gives 1000, outside the
    // turn.
    constexpr double kPi = 3.1415927410125732;
    constexpr double kHalfPi = 1.5707963705062866;
    constexpr double kThreeHalfPi = 4.71238911151886;
    constexpr double kTwoPi = 6.2831854820251465;
    constexpr double kNoDirection = 6.544984877109528;
    constexpr double kToDirection = 152.78874111648545;
    // The viewer stands 512 pixels from the face, so an offset of 512 gives atan(1), an eighth of
    // a turn. The front face therefore spans 360 to 600.
    auto a = [](double v) { return std::atan(v / 512.0); };
    double cx = x + std::floor(width / 2.0 + 0.5);
    double cy = y + std::floor(height / 2.0 + 0.5);
    auto around = [&](double centre) { return cx <= 512 ? centre - a(512 - cx) : centre + a(cx - 512); };
    double angle = kNoDirection;
    switch (face) {
    case FACE_FRONT: angle = around(kPi); break;
    case FACE_LEFTT: angle = around(kHalfPi); break;
    case FACE_RIGHT: angle = around(kThreeHalfPi); break;
    // The zero direction runs through the middle of this face: the left half counts back from a
    // full turn, the right half up from 0.
    case FACE_BACKK: angle = cx <= 512 ? kTwoPi - a(512 - cx) : a(cx - 512); break;
    // On the floor the direction is the bearing around the texture's centre: down the texture is
    // 480, left 240, up 0, right 720. With dx = 100 and dy = 100, 3pi/2 - pi/4 gives 600.
    case FACE_DOWNN: {
        double dx = cx - 512, dy = cy - 512;
        // The centre itself has no bearing. A dx of 0 has its own results below because -dx is
        // then minus zero, and the infinite quotient would put the angle half a turn off.
        if (dx == 0 && dy == 0)
            angle = kNoDirection;
        else if (dx > 0 && dy > 0)
            angle = kThreeHalfPi - std::atan(dy / dx);
        else if (dx <= 0 && dy > 0)
            angle = dx == 0 ? kPi : std::atan(dy / -dx) + kHalfPi;
        else if (dx <= 0 && dy <= 0)
            angle = dx == 0 ? 0.0 : dy == 0 ? kHalfPi : kHalfPi - std::atan(-dy / -dx);
        else
            angle = dy == 0 ? kThreeHalfPi : std::atan(-dy / dx) + kThreeHalfPi;
        break;
    }
    default: angle = kNoDirection; break;
    }
    return angle * kToDirection;
}

// ---- QAVIClass ----

QAVIClass::QAVIClass() : QAVIClass(NoInit{}) {}

QAVIClass::QAVIClass(NoInit) { InitParams(0, 0, 0, 0, nullptr, 0, 0); }

QAVIClass::QAVIClass(int number, const char* fileName, const char* soundFileName, int x, int y, int face,
                     const QNumsArrayClass* frameList, int transparent, int reverse)
    : QAVIClass(NoInit{})
{
    InitParams(number, x, y, face, frameList, transparent, reverse);
    // Called directly, since a virtual call from this constructor could not reach a derived
    // InitAnimateData. Classes that choose their source differently come in through NoInit
    // instead.
    Video = InitAnimateDataByExtension(fileName);
    InitRectAndSound(soundFileName);  // no video: OpenError
}

QAVIClass::~QAVIClass()
{
    delete Video;
    Video = nullptr;
}

// Sets Video and SoundTrack to null without deleting them, so it must run before a source is
// opened. The frame list is accepted but not read.
void QAVIClass::InitParams(int number, int x, int y, int face, const QNumsArrayClass*, int transparent, int reverse)
{
    numAVI = number;
    X = x;
    Y = y;
    Face = face;
    isTransparent = transparent;
    isRevers = reverse;
    CurrFrame = 0;
    // No frame has this number, so the first step counts its frame as new, even frame 0.
    ShownFrame = 0xFFFFFFFFu;
    LoopCount = 0;
    isLooped = 0;
    StartTime = -1.0f;
    pTargetTexture = nullptr;
    Video = nullptr;
    SoundTrack = nullptr;
    OpenError = 1;
    X2 = 0;
    Y2 = 0;
    ScreenRect = RECT{0, 0, 0, 0};
}

QVideoStruct* QAVIClass::InitAnimateData(const void* source)
{
    return InitAnimateDataByExtension(static_cast<const char*>(source));
}

QVideoStruct* QAVIClass::InitAnimateDataByExtension(const char* fileName)
{
    // The extension is looked for anywhere in the name, in any case, and the order of the tests
    // decides: "x.avi.bik" opens as AVI. A null name becomes an empty string and yields no source.
    std::string lower = Lower(fileName);
    auto has = [&](const char* ext) { return lower.find(ext) != std::string::npos; };
    if (!has(".avi") && !has(".bik") && !has(".dsd") && !has(".ddd")) return nullptr;
    if (has(".avi")) return new QAVIStruct(fileName);
    if (has(".bik")) return new QBINKStruct(fileName);
    return new QDDSStruct(fileName);
}

bool QAVIClass::InitFromMemory(const void* data, const char* soundFileName, const char* packFileName,
                               const char* failFormat)
{
    // Called while a derived constructor's body runs, so that class's InitAnimateData picks the
    // source. The versions that read PackFileName need it filled by then.
    Video = InitAnimateData(data);
    if (!Video) {
        if (failFormat) WriteLog(failFormat, packFileName);
        OpenError = 1;
        return false;
    }
    // Must precede the renaming below, which depends on OpenError. A source that exists but failed
    // to open still returns true, so callers check OpenError for success.
    InitRectAndSound(soundFileName);
    // Log lines name the video by its pack entry.
    if (!OpenError) std::strncpy(Video->FileName, packFileName, sizeof Video->FileName - 1);
    return true;
}

void QAVIClass::InitRectAndSound(const char* soundFileName)
{
    OpenError = Video ? Video->isError : 1;
    if (OpenError) return;
    // The far edges are exclusive: X = 100 with a width of 256 gives X2 = 356.
    X2 = X + int(Video->Width);
    Y2 = Y + int(Video->Height);
    ScreenRect = RECT{X, Y, X2, Y2};
    if (soundFileName && soundFileName[0] && FileExists(soundFileName))
        SoundTrack = new Q3DSoundTrackClass(Glb::pDXMusic, soundFileName, 0.0);
}

// With 30 frames at 15 FPS, 2.5 seconds after the start give 37.5, cut to 37: pass 1, frame 7, or
// frame 22 (29 - 7) when reversed. If LoopCount was 0, it becomes 1 and isLooped is set.
int QAVIClass::StepCurrFrame(float t)
{
    if (!Video || Video->NumFrames == 0) return 0;
    // A time before the start counts as the start: a negative float has no unsigned value.
    float elapsed = t - StartTime;
    // Written as a negation so that a NaN also becomes 0.
    if (!(elapsed > 0.0f)) elapsed = 0.0f;
    float frames = elapsed * Video->FPS;
    // The limit is the largest float below 2^32. Converting a float of 2^32 or more to unsigned
    // would be undefined, so such values saturate.
    CurrFrame = frames < 4294967040.0f ? unsigned(frames) : 0xFFFFFFFFu;
    unsigned passes = CurrFrame / Video->NumFrames;
    // isLooped marks only the step on which the pass number changed; the next step within the same
    // pass clears it.
    if (passes == LoopCount) {
        isLooped = 0;
    } else {
        LoopCount = passes;
        isLooped = 1;
    }
    CurrFrame %= Video->NumFrames;
    if (isRevers) CurrFrame = Video->LastFrame - CurrFrame;
    if (CurrFrame == ShownFrame) return AVI_SAME_FRAME;
    ShownFrame = CurrFrame;
    return Video->SetCurrFrame(CurrFrame);
}

int QAVIClass::UpdateCurrFrame(float t) { return StepCurrFrame(t); }

void QAVIClass::PlaySound() {}

// Copies the frame the source decoded last; the AVI and Bink sources ignore n, so the wanted frame
// must be current beforehand.
bool QAVIClass::PutCurrFrame2Tex(IDirect3DTexture8* texture, unsigned int n, const RECT* rect)
{
    if (!texture) {
        WriteLog("PutCurrFrame2Tex(%s): Error: Texture==NULL!\n", SourceName(Video));
        return false;
    }
    if (!Video) return false;
    IDirect3DSurface8* surface = nullptr;
    if (FAILED(texture->GetSurfaceLevel(0, &surface)) || !surface) {
        WriteLog("QAVIClass::PutCurrFrame2Tex(%s): Error Texture->GetSurfaceLevel(0,)!\n", SourceName(Video));
        return false;
    }
    HRESULT hr = Video->PutCurrFrame2Surface(surface, n, rect ? *rect : ScreenRect);
    surface->Release();
    return hr >= 0;
}

// CurrFrame and ShownFrame stay untouched, so the next timed step still compares with the last
// frame it chose itself.
void QAVIClass::PutFrame2Tex(IDirect3DTexture8* texture, unsigned int n, const RECT* rect)
{
    if (!Video || n >= Video->NumFrames) return;
    Video->SetCurrFrame(n);
    PutCurrFrame2Tex(texture, n, rect);
}

int QAVIClass::ShowNextFrame2Texture(int x, int y, IDirect3DTexture8* texture, float t)
{
    if (!texture) {
        WriteLog("QAVIClass(%s)::ShowNextFrame2Texture(...,Texture,...): Error! Texture==NULL\n", SourceName(Video));
        return AVI_NULL_TEXTURE;
    }
    if (!Video) return 0;
    RECT rect{x, y, x + LONG(Video->Width), y + LONG(Video->Height)};
    // Kept for PutRestFrame, even when this step brings no new frame. No reference is taken, so
    // the texture must stay alive until a played-once animation is destroyed.
    pTargetTexture = texture;
    int result = UpdateCurrFrame(t);
    if (result != 1) return result;
    return PutCurrFrame2Tex(texture, CurrFrame, &rect) ? 1 : 0;
}

void QAVIClass::PutRestFrame()
{
    if (!pTargetTexture || !Video || OpenError) return;
    // A backward pass ends on frame 0. In a source without frames LastFrame can wrap to
    // 0xFFFFFFFF; the next check stops both directions.
    unsigned rest = isRevers ? 0 : Video->LastFrame;
    if (rest >= Video->NumFrames) return;
    Video->SetCurrFrame(rest);
    PutCurrFrame2Tex(pTargetTexture, rest, &ScreenRect);
}

// ---- Played once ----

QPlay_AVIClass::QPlay_AVIClass(int number, const char* fileName, const char* soundFileName, int x, int y, int face,
                               const QNumsArrayClass* frameList, int transparent, int reverse)
    : QAVIClass(number, fileName, soundFileName, x, y, face, frameList, transparent, reverse)
{
}

// Drawn here because the base destructor, which runs next, deletes the source. An animation that
// was not shown has no target texture and draws nothing.
QPlay_AVIClass::~QPlay_AVIClass() { PutRestFrame(); }

QVideoStruct* QPlay_AVIClass::InitAnimateData(const void* source)
{
    return InitAnimateDataByExtension(static_cast<const char*>(source));
}

int QPlay_AVIClass::UpdateCurrFrame(float t)
{
    // isLooped serves as the ended flag. Returning before StepCurrFrame keeps it set, as another
    // step in the same pass would clear it.
    if (isLooped) return 0;
    int result = StepCurrFrame(t);
    // The step that crosses the end has already wrapped, so its frame is withheld: 30 frames at 15
    // FPS reach pass 1 at 2.0 seconds and return 0. The destructor draws the closing frame.
    return result != 0 && !isLooped ? result : 0;
}

void QPlay_AVIClass::PlaySound()
{
    if (SoundTrack) SoundTrack->PlayTheSound(0, 0);
}

QPlay_BINK_PRELOAD_Class::QPlay_BINK_PRELOAD_Class(int number, const char* fileName, const char* soundFileName,
                                                   int x, int y, int face, const QNumsArrayClass* frameList,
                                                   int transparent, int reverse)
    : QPlay_AVIClass(NoInit{})
{
    InitParams(number, x, y, face, frameList, transparent, reverse);
    Video = InitAnimateData(fileName);
    InitRectAndSound(soundFileName);  // no video: OpenError
}

QVideoStruct* QPlay_BINK_PRELOAD_Class::InitAnimateData(const void* source)
{
    auto* fileName = static_cast<const char*>(source);
    if (FileHasAlphaMark(fileName)) return new QBINKALPHAPRELOADStruct(fileName);
    return new QBINKPRELOADStruct(fileName);
}

QMemPlay_BINK_External_Class::QMemPlay_BINK_External_Class(int number, const void* data, const char* soundFileName,
                                                           int x, int y, int face, const QNumsArrayClass* frameList,
                                                           int transparent, int reverse, const char* packFileName)
    : QPlay_AVIClass(NoInit{})
{
    // Must come first: InitAnimateData looks for the alpha mark in PackFileName, not in the data.
    CopyPackName(PackFileName, packFileName);
    InitParams(number, x, y, face, frameList, transparent, reverse);
    if (!InitFromMemory(data, soundFileName, PackFileName,
                        "QMemPlay_BINK_External_Class::QMemPlay_BINK_External_Class(%s): Error InitAnimateData()!\n"))
        return;
    if (SoundTrack) SoundTrack->isFon = 0;
}

QVideoStruct* QMemPlay_BINK_External_Class::InitAnimateData(const void* source)
{
    if (!source) return nullptr;
    if (Contains(PackFileName, "a_")) return new QMemBINKALPHAStruct(source);
    return new QMemBINKStruct(source);
}

QMemPlayMooved_BINK_External_Class::QMemPlayMooved_BINK_External_Class(
    int number, const void* data, const char* soundFileName, int x, int y, int face, const QNumsArrayClass* frameList,
    int transparent, int reverse, const char* packFileName)
    : QMemPlay_BINK_External_Class(number, data, soundFileName, x, y, face, frameList, transparent, reverse,
                                   packFileName)
{
}

// ---- Background ----

QFon_AVIClass::QFon_AVIClass(int number, const char* fileName, const char* soundFileName, int x, int y, int face,
                             const QNumsArrayClass* frameList, int transparent, int reverse)
    : QAVIClass(number, fileName, soundFileName, x, y, face, frameList, transparent, reverse)
{
    isEnded = 0;
    isSuspendQuery = 0;
}

QFon_AVIClass::~QFon_AVIClass()
{
    delete SoundTrack;
    SoundTrack = nullptr;
}

QVideoStruct* QFon_AVIClass::InitAnimateData(const void* source)
{
    return InitAnimateDataByExtension(static_cast<const char*>(source));
}

int QFon_AVIClass::UpdateCurrFrame(float t)
{
    if (isEnded) return 0;
    int result = StepCurrFrame(t);
    if (result == 0) return 0;
    // AVI_SAME_FRAME gets this far too, so the end of a pass is noticed even when the frame did
    // not change. A request made during a pass waits until isLooped is set.
    if (!isLooped || !isSuspendQuery) return result;
    // A suspension asked for during the pass is carried out at its end.
    if (SoundTrack) SoundTrack->StopTheSound();
    isEnded = 1;
    CurrFrame = 0;
    // Matches no frame of a video with fewer than 65536 frames, so after a restart the first frame
    // counts as new.
    ShownFrame = 0xFFFF;
    isSuspendQuery = 0;
    isLooped = 0;
    return result;
}

void QFon_AVIClass::PlaySound()
{
    if (!SoundTrack || isEnded) return;
    SoundTrack->StopTheSound();
    if (!SoundTrack->PlayTheSound(0, 0)) WriteLog("QFon_AVIClass::PlaySound():SoundTrack->PlayTheSound(0)==FAILED!\n");
}

void QFon_AVIClass::Suspend()
{
    if (SoundTrack) SoundTrack->StopTheSound();
    isEnded = 1;
    CurrFrame = 0;
    ShownFrame = 0xFFFF;
}

QMemFon_BINK_External_Class::QMemFon_BINK_External_Class(int number, const void* data, const char* soundFileName,
                                                         int x, int y, int face, const QNumsArrayClass* frameList,
                                                         int transparent, int reverse, const char* packFileName)
    : QFon_AVIClass(NoInit{})
{
    CopyPackName(PackFileName, packFileName);
    InitParams(number, x, y, face, frameList, transparent, reverse);
    if (!InitFromMemory(data, soundFileName, PackFileName,
                        "QMemFon_BINK_External_Class::QMemFon_BINK_External_Class(%s): error InitAnimateData();\n"))
        return;
    isEnded = 0;
    isSuspendQuery = 0;
}

QVideoStruct* QMemFon_BINK_External_Class::InitAnimateData(const void* source)
{
    if (!source) return nullptr;
    if (Contains(PackFileName, "a_")) return new QMemBINKALPHAStruct(source);
    return new QMemBINKStruct(source);
}

QMemFon_BINK_PRELOAD_External_Class::QMemFon_BINK_PRELOAD_External_Class(
    int number, const void* data, const char* soundFileName, int x, int y, int face, const QNumsArrayClass* frameList,
    int transparent, int reverse, const char* packFileName)
    : QFon_AVIClass(NoInit{})
{
    CopyPackName(PackFileName, packFileName);
    InitParams(number, x, y, face, frameList, transparent, reverse);
    if (!InitFromMemory(data, soundFileName, PackFileName,
                        "QMemFon_BINK_PRELOAD_External_Class::QMemFon_BINK_PRELOAD_External_Class(%s): error "
                        "InitAnimateData();\n"))
        return;
    isEnded = 0;
    isSuspendQuery = 0;
}

QVideoStruct* QMemFon_BINK_PRELOAD_External_Class::InitAnimateData(const void* source)
{
    if (!source) return nullptr;
    // The same choice by name as in QMemFon_BINK_External_Class, but between sources opened with
    // BINKPRELOADALL.
    if (Contains(PackFileName, "a_")) return new QMemBINKALPHAPRELOADStruct(source);
    return new QMemBINKPRELOADStruct(source);
}

// ---- Films ----

QFullAnim_AVIClass::QFullAnim_AVIClass(int number, const char* fileName, const char* soundFileName, int x, int y,
                                       int face, const QNumsArrayClass* frameList, int transparent, int reverse)
    : QAVIClass(NoInit{})
{
    InitParams(number, x, y, face, frameList, transparent, reverse);
    Video = InitAnimateData(fileName);
    InitRectAndSound(soundFileName);  // no video: OpenError
}

QVideoStruct* QFullAnim_AVIClass::InitAnimateData(const void* source)
{
    auto* fileName = static_cast<const char*>(source);
    if (!fileName) return nullptr;
    if (Contains(fileName, "_snd.")) return new QBINKCINEMASNDStruct(fileName);
    return new QBINKCINEMAStruct(fileName);
}

int QFullAnim_AVIClass::UpdateCurrFrame(float)
{
    auto* bink = dynamic_cast<QBINKStruct*>(Video);
    HBINK h = bink ? bink->hBink : nullptr;
    // BinkWait is nonzero while the next frame is not yet due. A finished film also reports
    // AVI_SAME_FRAME, not 0, so its end shows only in isLooped.
    if (isLooped || !h || BinkWait(h)) return AVI_SAME_FRAME;
    BinkDoFrame(h);
    // Bink counts from 1, so CurrFrame runs from 1 to NumFrames here, unlike the zero-based number
    // of StepCurrFrame. At frame 100 of 100 isLooped is set and BinkNextFrame is skipped, as it
    // would wrap to the first frame.
    CurrFrame = h->FrameNum;
    if (CurrFrame == Video->NumFrames)
        isLooped = 1;
    else
        BinkNextFrame(h);
    return 1;
}

QMemFullAnim_AVIClass::QMemFullAnim_AVIClass(int number, const void* data, const char* soundFileName, int x, int y,
                                             int face, const QNumsArrayClass* frameList, int transparent, int reverse,
                                             const char* packFileName)
    : QFullAnim_AVIClass(NoInit{})
{
    CopyPackName(PackFileName, packFileName);
    InitParams(number, x, y, face, frameList, transparent, reverse);
    // Without a failure format a missing source is not logged here; it shows only as OpenError =
    // 1.
    InitFromMemory(data, soundFileName, PackFileName, nullptr);
}

QVideoStruct* QMemFullAnim_AVIClass::InitAnimateData(const void* source)
{
    if (!source) return nullptr;
    if (Contains(PackFileName, "_snd.")) return new QMemBINKCINEMASNDStruct(source);
    return new QMemBINKCINEMAStruct(source);
}
