// The Bink video library as the engine uses it: the basic types, the video calls and the
// sound output. Film sound plays through OpenAL (see bink_sound.h for the decoder's side).
//
// Videos are Bink 1 files, decoded by FFmpeg's Bink decoder from a file or from a Bink file
// inside memory (a mapped view of the win32 layer, which bounds every read). Frames are
// counted from 1. Going to frame N decodes from the nearest key frame at or before N (the
// file's own frame index), a step forward is one decode, and a film played backwards
// decodes each key-frame group once. Copies convert limited-range BT.601 YUV to RGB and
// write every pixel; alpha comes from the video only for BINKALPHA opens into surfaces that
// have alpha, else it is 0xFF. Opens without BINKSNDTRACK are silent.
#pragma once
#include <cstdint>

using S32 = std::int32_t;
using U32 = std::uint32_t;
using UINTa = std::uintptr_t;

struct IDirect3DSurface8;
struct BinkVideo;

// The open video. The header fields are read by the engine; FrameNum is the frame the next
// BinkDoFrame decodes.
struct BINK {
    U32 Width;
    U32 Height;
    U32 Frames;
    U32 FrameNum;
    U32 LastFrameNum;
    U32 FrameRate;     // frames a second = FrameRate / FrameRateDiv
    U32 FrameRateDiv;
    U32 OpenFlags;
    BinkVideo* video;  // the library's own
};
using HBINK = BINK*;

// BinkOpen flags.
#define BINKPRELOADALL 0x00002000u    // read the whole file into memory at open
#define BINKSNDTRACK 0x00004000u      // play the video's sound track
#define BINKALPHA 0x00100000u         // decode the alpha plane
#define BINKFROMMEMORY 0x04000000u    // the name is the address of the Bink file in memory
#define BINKNOTHREADEDIO 0x08000000u  // no reading on threads of the library's own

// Surface types of BinkCopyToBuffer.
#define BINKSURFACE24 1     // B,G,R bytes
#define BINKSURFACE32 3     // B,G,R,X
#define BINKSURFACE32A 5    // B,G,R,A
#define BINKSURFACE555 9    // X1R5G5B5
#define BINKSURFACE565 10   // R5G6B5

// Opens a file (through the win32 path layer) or, with BINKFROMMEMORY, the Bink file at
// the address, which must lie in a mapped view that stays mapped while the video is open.
// Null on failure, with BinkGetError telling why.
HBINK BinkOpen(const char* name, U32 flags);
void BinkClose(HBINK bink);
// Decodes frame FrameNum; FrameNum stays. 0 on success.
S32 BinkDoFrame(HBINK bink);
// FrameNum + 1 (after the last frame, 1 again).
void BinkNextFrame(HBINK bink);
// Non-zero while the next frame is not yet due: the first call answers 0, later ones pace
// by FrameRate / FrameRateDiv on the host clock from the frame that call let through.
S32 BinkWait(HBINK bink);
// Makes frame (1-based; clamped to 1 .. Frames) the next that BinkDoFrame decodes.
void BinkGoto(HBINK bink, U32 frame, S32 flags);
// Copies the last decoded frame to dest (rows of destPitch bytes, destHeight rows) at
// (destX, destY) in the surface type given. 0 on success.
S32 BinkCopyToBuffer(HBINK bink, void* dest, S32 destPitch, U32 destHeight, U32 destX, U32 destY, U32 flags);
// The text of the last failure.
char* BinkGetError();
// The surface type for the surface's format: A8R8G8B8, X8R8G8B8, R8G8B8, R5G6B5 and
// X1R5G5B5 have one; anything else answers -1.
S32 BinkDX8SurfaceType(IDirect3DSurface8* surface);

// The sound output a film's tracks open through. BinkOpenDirectSound answers the
// DirectSound output for BinkSetSoundSystem.
struct BINKSND;
using BINKSNDOPEN = S32 (*)(BINKSND* sound, U32 rate, S32 bits, S32 channels, U32 flags, HBINK bink);
using BINKSNDSYSOPEN = BINKSNDOPEN (*)(UINTa param);
BINKSNDOPEN BinkOpenDirectSound(UINTa param);

// Hands the video library its sound output: BinkOpenDirectSound with the program's
// IDirectSound8 as the parameter. A null open function or parameter takes the output
// back: films opened afterwards are silent. Non-zero when an output is set.
S32 BinkSetSoundSystem(BINKSNDSYSOPEN open, UINTa param);

// The volume of one sound track of an open film: 32768 is the track's own level, 0 silence.
// Holds from the call on, also for the track's output when it opens later.
void BinkSetVolume(HBINK bink, U32 trackId, S32 volume);
