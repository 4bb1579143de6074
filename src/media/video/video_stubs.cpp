// Minimal bodies until the frame sources and animations are written.
#include "core/log.h"
#include "media/sound/sound_track.h"
#include "media/video/avi_array.h"
#include "media/video/avi_struct.h"
#include "media/video/bink_struct.h"
#include "media/video/dds_struct.h"
#include "media/video/scena_avis.h"

#include <cstring>

// Type 0 equals VIDEO_TYPE_AVI and isError starts at 0, so a derived constructor has to set
// isError itself to report a failure.
QVideoStruct::QVideoStruct()
    : FileName{}, VideoType(0), isError(0), NumFrames(0), LastFrame(0), Width(0), Height(0), VideoRect{}, FPS(0)
{
}
QVideoStruct::~QVideoStruct() = default;
// False for a fresh object, whose NumFrames and FPS are both 0. It reads the members and changes
// none.
bool QVideoStruct::CheckFramesAndRate(const char*) { return NumFrames > 0 && FPS > 0; }

// A constructor has no return value, so isError 1 is what tells the owner to discard the object.
// The file name is not used and no stream is opened.
QAVIStruct::QAVIStruct(const char*) { isError = 1; }
QAVIStruct::~QAVIStruct() = default;
// 0 is one of the two failure values of SetCurrFrame, in keeping with isError.
int QAVIStruct::SetCurrFrame(unsigned int) { return 0; }
// A negative HRESULT, so FAILED() holds for the caller; the surface is left untouched.
HRESULT QAVIStruct::PutCurrFrame2Surface(IDirect3DSurface8*, unsigned int, RECT) { return -1; }
void QAVIStruct::CloseStream() {}

// The pointers and handles keep their null initialisers from the class, so the defaulted
// destructor has nothing to release.
QDDSStruct::QDDSStruct(const char*) { isError = 1; }
QDDSStruct::~QDDSStruct() = default;
// Reports success for any n; the failure comes from PutCurrFrame2Surface, which does return a
// negative result.
int QDDSStruct::SetCurrFrame(unsigned int) { return 1; }
HRESULT QDDSStruct::PutCurrFrame2Surface(IDirect3DSurface8*, unsigned int, RECT) { return -1; }
// The constructor above calls neither open routine; false is their answer for a file that did not
// open.
bool QDDSStruct::Open_DSD() { return false; }
bool QDDSStruct::Open_DDD() { return false; }
bool QDDSStruct::ReadTable(DWORD) { return false; }
void QDDSStruct::Close() {}

// hBink keeps its null initialiser, and no film is open when the destructor runs.
QBINKStruct::QBINKStruct(const char*) { isError = 1; }
QBINKStruct::~QBINKStruct() = default;
// -1 is the other failure value of SetCurrFrame, where the AVI source above answers 0.
int QBINKStruct::SetCurrFrame(unsigned int) { return -1; }
HRESULT QBINKStruct::PutCurrFrame2Surface(IDirect3DSurface8*, unsigned int, RECT) { return -1; }
bool QBINKStruct::TakeHeader() { return false; }
// Both open helpers mark the object as failed and ignore their arguments, so failFormat is not
// logged.
void QBINKStruct::OpenFile(const char*, U32, int, const char*) { isError = 1; }
void QBINKStruct::OpenMemory(const void*, U32, int, const char*) { isError = 1; }
// The variants from here on start from the protected default constructor, which leaves isError 0.
// Each therefore sets isError in its own body; without that line its owner would take it for an
// open video.
QBINKPRELOADStruct::QBINKPRELOADStruct(const char*) { isError = 1; }
QBINKALPHAPRELOADStruct::QBINKALPHAPRELOADStruct(const char*) { isError = 1; }
QMemBINKStruct::QMemBINKStruct(const void*) { isError = 1; }
QMemBINKALPHAStruct::QMemBINKALPHAStruct(const void*) { isError = 1; }
QMemBINKPRELOADStruct::QMemBINKPRELOADStruct(const void*) { isError = 1; }
QMemBINKALPHAPRELOADStruct::QMemBINKALPHAPRELOADStruct(const void*) { isError = 1; }
QBINKCINEMAStruct::QBINKCINEMAStruct(const char*) { isError = 1; }
// Films are stepped by their animation, so there is no frame to select and the call counts as a
// success.
int QBINKCINEMAStruct::SetCurrFrame(unsigned int) { return 1; }
// Built on the default film constructor, so no file name reaches the base class and the failure is
// set here.
QBINKCINEMASNDStruct::QBINKCINEMASNDStruct(const char*) { isError = 1; }
void QBINKCINEMASNDStruct::SetTrackVolume() {}
QMemBINKCINEMAStruct::QMemBINKCINEMAStruct(const void*) { isError = 1; }
QMemBINKCINEMASNDStruct::QMemBINKCINEMASNDStruct(const void*) { isError = 1; }

double GetSoundDirection4FacePoint(int, int, int, int, int) { return 1000.0; }

// Delegates, so that a default animation gets the same zeroed members as one built with NoInit.
QAVIClass::QAVIClass() : QAVIClass(NoInit{}) {}
// Despite the tag, the members are set: InitParams runs with zeros, so a derived constructor that
// picks NoInit has defined values before it passes its own.
QAVIClass::QAVIClass(NoInit) { InitParams(0, 0, 0, 0, nullptr, 0, 0); }
QAVIClass::QAVIClass(int number, const char*, const char*, int x, int y, int face, const QNumsArrayClass* frames,
                     int transparent, int reverse)
    : QAVIClass(NoInit{})
{
    // Second run of InitParams, now with the real arguments over the zeros from NoInit. The two
    // file names and the frame list are not stored.
    InitParams(number, x, y, face, frames, transparent, reverse);
}
// The animation owns its source. Deleting a null Video does nothing, and the virtual destructor of
// QVideoStruct makes the delete reach the derived source.
QAVIClass::~QAVIClass() { delete Video; }
// Null means that no source was made, which agrees with the OpenError of 1 set by InitParams.
QVideoStruct* QAVIClass::InitAnimateData(const void*) { return nullptr; }
int QAVIClass::UpdateCurrFrame(float) { return 0; }
void QAVIClass::PlaySound() {}
void QAVIClass::InitParams(int number, int x, int y, int face, const QNumsArrayClass*, int transparent, int reverse)
{
    numAVI = number;
    X = x;
    Y = y;
    Face = face;
    isTransparent = transparent;
    isRevers = reverse;
    CurrFrame = 0;
    // The largest unsigned value, so ShownFrame starts out different from CurrFrame, which is 0.
    ShownFrame = 0xFFFFFFFFu;
    LoopCount = 0;
    isLooped = 0;
    StartTime = -1.0f;
    pTargetTexture = nullptr;
    // Overwrites the pointer without deleting it, so InitParams may run only while the animation
    // owns no source, as in the constructors.
    Video = nullptr;
    SoundTrack = nullptr;
    // The constructors do not clear this afterwards, so an animation leaves construction marked as
    // not opened.
    OpenError = 1;
    // X2, Y2 and ScreenRect stay zero whatever X and Y are, which gives an empty rectangle.
    X2 = Y2 = 0;
    ScreenRect = RECT{};
}
void QAVIClass::InitRectAndSound(const char*) {}
// False tells the caller that the texture was not written.
bool QAVIClass::PutCurrFrame2Tex(IDirect3DTexture8*, unsigned int, const RECT*) { return false; }
void QAVIClass::PutFrame2Tex(IDirect3DTexture8*, unsigned int, const RECT*) {}
int QAVIClass::ShowNextFrame2Texture(int, int, IDirect3DTexture8*, float) { return 0; }
QVideoStruct* QAVIClass::InitAnimateDataByExtension(const char*) { return nullptr; }
int QAVIClass::StepCurrFrame(float) { return 0; }
void QAVIClass::PutRestFrame() {}

QPlay_AVIClass::QPlay_AVIClass(int number, const char* f, const char* s, int x, int y, int face,
                               const QNumsArrayClass* l, int t, int r)
    : QAVIClass(number, f, s, x, y, face, l, t, r)
{
}
QPlay_AVIClass::~QPlay_AVIClass() = default;
QVideoStruct* QPlay_AVIClass::InitAnimateData(const void*) { return nullptr; }
int QPlay_AVIClass::UpdateCurrFrame(float) { return 0; }
void QPlay_AVIClass::PlaySound() {}
QPlay_BINK_PRELOAD_Class::QPlay_BINK_PRELOAD_Class(int number, const char* f, const char* s, int x, int y,
                                                   int face, const QNumsArrayClass* l, int t, int r)
    : QPlay_AVIClass(number, f, s, x, y, face, l, t, r)
{
}
QVideoStruct* QPlay_BINK_PRELOAD_Class::InitAnimateData(const void*) { return nullptr; }
// Takes a data address instead of a file name, so it goes through NoInit and then calls InitParams
// itself. PackFileName is zero-filled and stays an empty string; the data, sound and pack
// arguments are ignored.
QMemPlay_BINK_External_Class::QMemPlay_BINK_External_Class(int number, const void*, const char*, int x, int y,
                                                           int face, const QNumsArrayClass* l, int t, int r,
                                                           const char*)
    : QPlay_AVIClass(NoInit{}), PackFileName{}
{
    InitParams(number, x, y, face, l, t, r);
}
QVideoStruct* QMemPlay_BINK_External_Class::InitAnimateData(const void*) { return nullptr; }
// Adds no state of its own: the arguments go on to the parent, which calls InitParams with the
// numeric ones.
QMemPlayMooved_BINK_External_Class::QMemPlayMooved_BINK_External_Class(int number, const void* d, const char* s,
                                                                       int x, int y, int face,
                                                                       const QNumsArrayClass* l, int t, int r,
                                                                       const char* p)
    : QMemPlay_BINK_External_Class(number, d, s, x, y, face, l, t, r, p)
{
}
QFon_AVIClass::QFon_AVIClass(int number, const char* f, const char* s, int x, int y, int face,
                             const QNumsArrayClass* l, int t, int r)
    : QAVIClass(number, f, s, x, y, face, l, t, r)
{
}
QFon_AVIClass::~QFon_AVIClass() = default;
QVideoStruct* QFon_AVIClass::InitAnimateData(const void*) { return nullptr; }
int QFon_AVIClass::UpdateCurrFrame(float) { return 0; }
void QFon_AVIClass::PlaySound() {}
void QFon_AVIClass::Suspend() {}
// The same two steps as the playing variant: NoInit for zeroed members, then InitParams with the
// real position and flags.
QMemFon_BINK_External_Class::QMemFon_BINK_External_Class(int number, const void*, const char*, int x, int y,
                                                         int face, const QNumsArrayClass* l, int t, int r,
                                                         const char*)
    : QFon_AVIClass(NoInit{}), PackFileName{}
{
    InitParams(number, x, y, face, l, t, r);
}
QVideoStruct* QMemFon_BINK_External_Class::InitAnimateData(const void*) { return nullptr; }
QMemFon_BINK_PRELOAD_External_Class::QMemFon_BINK_PRELOAD_External_Class(int number, const void*, const char*,
                                                                         int x, int y, int face,
                                                                         const QNumsArrayClass* l, int t, int r,
                                                                         const char*)
    : QFon_AVIClass(NoInit{}), PackFileName{}
{
    InitParams(number, x, y, face, l, t, r);
}
QVideoStruct* QMemFon_BINK_PRELOAD_External_Class::InitAnimateData(const void*) { return nullptr; }
QFullAnim_AVIClass::QFullAnim_AVIClass(int number, const char* f, const char* s, int x, int y, int face,
                                       const QNumsArrayClass* l, int t, int r)
    : QAVIClass(number, f, s, x, y, face, l, t, r)
{
}
QVideoStruct* QFullAnim_AVIClass::InitAnimateData(const void*) { return nullptr; }
// Answers with the named constant, where the other UpdateCurrFrame bodies here return a plain 0.
int QFullAnim_AVIClass::UpdateCurrFrame(float) { return AVI_SAME_FRAME; }
QMemFullAnim_AVIClass::QMemFullAnim_AVIClass(int number, const void*, const char*, int x, int y, int face,
                                             const QNumsArrayClass* l, int t, int r, const char*)
    : QFullAnim_AVIClass(NoInit{}), PackFileName{}
{
    InitParams(number, x, y, face, l, t, r);
}
QVideoStruct* QMemFullAnim_AVIClass::InitAnimateData(const void*) { return nullptr; }

// Null for any number, matching the -1 of GetIndexByNum, so both lookups agree that nothing was
// found.
QAVIClass* QAVIArrayClass::GetAVIByNum(int) const { return nullptr; }
int QAVIArrayClass::GetIndexByNum(int) const { return -1; }
int QAVIArrayClass::DeleteFinished() { return 0; }
// count is an output and is written even though nothing is deleted, so the caller does not read an
// old value. The map and the vector stay as they were.
int QAVIArrayClass::DeleteFinishedSinhro(std::map<int, int>&, std::vector<int>&, int& count)
{
    count = 0;
    return 0;
}

void QScenaAVIsClass::ClearPlaying(QScenaClass&)
{
    Fon_AVIs.Clear();
    Play_AVIs.Clear();
    Mooved_AVIs.Clear();
}
