// DirectMusic as the engine uses it: a loader that reads WAV files as segments, and a
// performance that plays each segment on a standard 3-D audio path. Backed by OpenAL Soft:
// every audio path is one positional source, controlled through the path's
// IDirectSound3DBuffer; a stereo WAV is mixed down to mono so that it can be placed.
// A segment starts at once: IsPlaying answers S_OK from PlaySegmentEx on until it ends or
// is stopped. Playing a segment on a path replaces what the path played.
// The loader and the performance are COM classes (CoCreateInstance).
// Fault switchboard names: "CoCreateInstance(CLSID_DirectMusicLoader)",
// "CoCreateInstance(CLSID_DirectMusicPerformance)", "IDirectMusicPerformance8::InitAudio",
// "IDirectMusicPerformance8::CreateStandardAudioPath",
// "IDirectMusicAudioPath8::GetObjectInPath", "IDirectMusicLoader8::LoadObjectFromFile",
// "IDirectMusicPerformance8::PlaySegmentEx", "IDirectMusicPerformance8::StopEx"
// (result 0 gives the call's usual failure).
#pragma once
#include "platform/dsound8/dsound.h"
#include "platform/win32/win_types.h"

using WCHAR = wchar_t;
using MUSIC_TIME = LONG;
using REFERENCE_TIME = LONGLONG;

#define MAKE_DMHRESULTERROR(code) ((HRESULT)(0x88780000L | (0x1000 + (code))))
#define DMUS_E_NOT_FOUND MAKE_DMHRESULTERROR(0x0112)
#define DMUS_E_NOT_INIT MAKE_DMHRESULTERROR(0x0207)
#define DMUS_E_ALREADY_INITED MAKE_DMHRESULTERROR(0x0215)
#define DMUS_E_AUDIOPATH_INACTIVE MAKE_DMHRESULTERROR(0x0231)
#define DMUS_E_LOADER_NOCLASSID MAKE_DMHRESULTERROR(0x0170)
#define DMUS_E_LOADER_BADPATH MAKE_DMHRESULTERROR(0x0171)
#define DMUS_E_LOADER_FAILEDOPEN MAKE_DMHRESULTERROR(0x0172)
#define DMUS_E_LOADER_FORMATNOTSUPPORTED MAKE_DMHRESULTERROR(0x0173)

#define DMUS_APATH_SHARED_STEREOPLUSREVERB 1
#define DMUS_APATH_DYNAMIC_3D 6
#define DMUS_APATH_DYNAMIC_MONO 7
#define DMUS_APATH_DYNAMIC_STEREO 8

#define DMUS_AUDIOF_3D 0x1
#define DMUS_AUDIOF_ENVIRON 0x2
#define DMUS_AUDIOF_EAX 0x4
#define DMUS_AUDIOF_DMOS 0x8
#define DMUS_AUDIOF_STREAMING 0x10
#define DMUS_AUDIOF_BUFFERS 0x20
#define DMUS_AUDIOF_ALL 0x3F

#define DMUS_PCHANNEL_ALL 0xFFFFFFFB
#define DMUS_PATH_BUFFER 0x6000

#define DMUS_SEGF_SECONDARY 0x80
#define DMUS_SEG_REPEAT_INFINITE 0xFFFFFFFF

extern const GUID GUID_NULL;
extern const CLSID CLSID_DirectMusicLoader;
extern const CLSID CLSID_DirectMusicPerformance;
extern const CLSID CLSID_DirectMusicSegment;
extern const IID IID_IDirectMusicLoader8;
extern const IID IID_IDirectMusicPerformance8;
extern const IID IID_IDirectMusicSegment8;
extern const IID IID_IDirectSound3DBuffer;
extern const IID IID_IDirectSoundBuffer8;

struct IDirectMusic;
struct IDirectMusicSegmentState;
struct DMUS_AUDIOPARAMS;

struct IDirectMusicSegment : IUnknown {
    // How often the segment repeats after its first pass; DMUS_SEG_REPEAT_INFINITE loops.
    virtual HRESULT SetRepeats(DWORD repeats) = 0;
};
struct IDirectMusicSegment8 : IDirectMusicSegment {
    // To the performance or an audio path; playing does not depend on it here.
    virtual HRESULT Download(IUnknown* target) = 0;
};

struct IDirectMusicAudioPath : IUnknown {
    // The path's 3-D buffer: stage DMUS_PATH_BUFFER, buffer 0, index 0,
    // IID_IDirectSound3DBuffer; or, with IID_IDirectSoundBuffer8, the same buffer's volume
    // control (its SetVolume alone works; every other call is DSERR_INVALIDCALL).
    // Anything else is DMUS_E_NOT_FOUND.
    virtual HRESULT GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, REFGUID object, DWORD index,
                                    REFIID iid, void** out) = 0;
};
using IDirectMusicAudioPath8 = IDirectMusicAudioPath;

struct IDirectMusicPerformance : IUnknown {
    // Stops the segment (or everything when both are null).
    virtual HRESULT Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* state, MUSIC_TIME time,
                         DWORD flags) = 0;
    // S_OK while the segment plays on some path, S_FALSE otherwise.
    virtual HRESULT IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* state) = 0;
    // Stops everything; the performance and its paths play nothing more.
    virtual HRESULT CloseDown() = 0;
};
struct IDirectMusicPerformance8 : IDirectMusicPerformance {
    // Opens the sound device; no DirectMusic or DirectSound objects are handed out.
    virtual HRESULT InitAudio(IDirectMusic** music, IDirectSound** sound, HWND window, DWORD defaultPathType,
                              DWORD pchannels, DWORD flags, DMUS_AUDIOPARAMS* params) = 0;
    // DMUS_APATH_DYNAMIC_3D only.
    virtual HRESULT CreateStandardAudioPath(DWORD type, DWORD pchannels, BOOL activate,
                                            IDirectMusicAudioPath** path) = 0;
    // On the given path (the default 3-D path when null), at once; no segment state is made.
    virtual HRESULT PlaySegmentEx(IUnknown* source, WCHAR* segmentName, IUnknown* transition, DWORD flags,
                                  LONGLONG startTime, IDirectMusicSegmentState** state, IUnknown* from,
                                  IUnknown* audioPath) = 0;
    // Stops a segment wherever it plays, or what an audio path plays.
    virtual HRESULT StopEx(IUnknown* object, LONGLONG stopTime, DWORD flags) = 0;
};

struct IDirectMusicLoader : IUnknown {};
struct IDirectMusicLoader8 : IDirectMusicLoader {
    // CLSID_DirectMusicSegment from a PCM WAV file (8 or 16 bit, 1 or 2 channels); the path
    // is a Windows path, relative to the current directory.
    virtual HRESULT LoadObjectFromFile(REFGUID classId, REFIID iid, WCHAR* filePath, void** out) = 0;
};
