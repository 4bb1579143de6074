// Video for Windows (AVIFile) as the engine uses it: the video stream of an AVI file, frame
// by frame. Backed by libavformat/libavcodec. Frames come as packed DIBs, as the engine
// relies on: a 40-byte BITMAPINFOHEADER with a positive biHeight, then the rows bottom-up,
// each padded to 4 bytes. Raw streams keep their stored depth (8, 16 as X1R5G5B5, 24 as
// B,G,R, 32); compressed ones are decoded to 24 bits B,G,R. Frame n is exact in any order.
#pragma once
#include "platform/win32/win_types.h"
#include "platform/winmm/mmsystem.h"

struct IAVIStream;
struct IGetFrame;
using PAVISTREAM = IAVIStream*;
using PGETFRAME = IGetFrame*;

#define streamtypeVIDEO mmioFOURCC('v', 'i', 'd', 's')

#ifndef OF_READ
#define OF_READ 0x00000000
#endif

#define MAKE_AVIERR(error) ((HRESULT)(0x80040000u | (0x4000u + (DWORD)(error))))
#define AVIERR_OK 0
#define AVIERR_UNSUPPORTED MAKE_AVIERR(101)
#define AVIERR_BADFORMAT MAKE_AVIERR(102)
#define AVIERR_MEMORY MAKE_AVIERR(103)
#define AVIERR_BADPARAM MAKE_AVIERR(106)
#define AVIERR_FILEREAD MAKE_AVIERR(109)
#define AVIERR_FILEOPEN MAKE_AVIERR(111)
#define AVIERR_NODATA MAKE_AVIERR(115)

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
#define BI_RGB 0

struct AVISTREAMINFOA {
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    DWORD dwCaps;
    WORD wPriority;
    WORD wLanguage;
    DWORD dwScale;
    DWORD dwRate;  // dwRate / dwScale samples (frames) a second
    DWORD dwStart;
    DWORD dwLength;
    DWORD dwInitialFrames;
    DWORD dwSuggestedBufferSize;
    DWORD dwQuality;
    DWORD dwSampleSize;
    RECT rcFrame;
    DWORD dwEditCount;
    DWORD dwFormatChangeCount;
    char szName[64];
};

void AVIFileInit();
void AVIFileExit();

// Opens the first stream of that type (streamtypeVIDEO only). A file that cannot be opened
// answers AVIERR_FILEOPEN, one without a decodable video stream AVIERR_NODATA.
HRESULT AVIStreamOpenFromFileA(PAVISTREAM* stream, LPCSTR fileName, DWORD type, LONG param, UINT mode,
                               CLSID* handler);
// The remaining reference count: 0 once the stream is gone.
ULONG AVIStreamRelease(PAVISTREAM stream);
HRESULT AVIStreamInfoA(PAVISTREAM stream, AVISTREAMINFOA* info, LONG size);
// Frames in the stream.
LONG AVIStreamLength(PAVISTREAM stream);
// The decompressor; the wanted format must be null (the stream's own depth, see above).
PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, BITMAPINFOHEADER* wanted);
// The packed DIB of frame n, owned by the decompressor and valid until its next call or
// its close; null when the frame does not decode.
LPVOID AVIStreamGetFrame(PGETFRAME getFrame, LONG n);
HRESULT AVIStreamGetFrameClose(PGETFRAME getFrame);
