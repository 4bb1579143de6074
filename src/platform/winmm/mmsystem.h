// The multimedia library (winmm) as the engine uses it: the clock, the wave format record
// and the buffered RIFF file reader (mmio) over the win32 file layer, read only.
#pragma once
#include "platform/win32/win_types.h"

// Milliseconds of the host clock.
DWORD timeGetTime();

// ---- Wave format ----
#define WAVE_FORMAT_PCM 1

#pragma pack(push, 1)
// 18 bytes, as in a "fmt " chunk followed by the size of any extra format bytes.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;

// The extensible format: tag WAVE_FORMAT_EXTENSIBLE, cbSize at least 22, and the kind of
// the samples in SubFormat. A record with this tag handed to DirectSound is read whole.
#define WAVE_FORMAT_EXTENSIBLE 0xFFFE
#pragma pack(push, 1)
struct WAVEFORMATEXTENSIBLE {
    WAVEFORMATEX Format;
    union {
        WORD wValidBitsPerSample;
        WORD wSamplesPerBlock;
        WORD wReserved;
    } Samples;
    DWORD dwChannelMask;
    GUID SubFormat;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);
// Integer PCM samples: {00000001-0000-0010-8000-00AA00389B71}.
inline constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = {0x00000001, 0x0000, 0x0010,
                                                  {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// ---- Multimedia file I/O ----
// Files open for reading only; the name is a Windows path, found without regard to case.
// A chunk search never reads outside its parent chunk or past the end of the file: a
// truncated file or a chunk size that runs past the data ends the search as "not found".
using MMRESULT = UINT;
using FOURCC = DWORD;
using HPSTR = char*;
struct HMMIO__;
using HMMIO = HMMIO__*;
struct MMIOINFO;  // the engine passes none
using LPMMIOINFO = MMIOINFO*;

struct MMCKINFO {
    FOURCC ckid;
    DWORD cksize;         // of the data; for "RIFF" and "LIST" it includes the form type
    FOURCC fccType;       // the form or list type of a "RIFF" or "LIST" chunk
    DWORD dwDataOffset;   // file offset of the data (of the form type for "RIFF"/"LIST")
    DWORD dwFlags;
};
using LPMMCKINFO = MMCKINFO*;
using LPCMMCKINFO = const MMCKINFO*;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d)
{
    return FOURCC(BYTE(a)) | (FOURCC(BYTE(b)) << 8) | (FOURCC(BYTE(c)) << 16) | (FOURCC(BYTE(d)) << 24);
}

#define MMSYSERR_NOERROR 0
#define MMIOERR_BASE 256
#define MMIOERR_FILENOTFOUND (MMIOERR_BASE + 1)
#define MMIOERR_OUTOFMEMORY (MMIOERR_BASE + 2)
#define MMIOERR_CANNOTOPEN (MMIOERR_BASE + 3)
#define MMIOERR_CANNOTCLOSE (MMIOERR_BASE + 4)
#define MMIOERR_CANNOTREAD (MMIOERR_BASE + 5)
#define MMIOERR_CANNOTWRITE (MMIOERR_BASE + 6)
#define MMIOERR_CANNOTSEEK (MMIOERR_BASE + 7)
#define MMIOERR_CANNOTEXPAND (MMIOERR_BASE + 8)
#define MMIOERR_CHUNKNOTFOUND (MMIOERR_BASE + 9)
#define MMIOERR_UNBUFFERED (MMIOERR_BASE + 10)

#define MMIO_READ 0x00000000
#define MMIO_WRITE 0x00000001
#define MMIO_READWRITE 0x00000002
#define MMIO_ALLOCBUF 0x00010000
#define MMIO_FINDCHUNK 0x0010
#define MMIO_FINDRIFF 0x0020
#define MMIO_FINDLIST 0x0040

// Null when the file cannot be opened (or a write mode is asked for).
HMMIO mmioOpen(LPSTR fileName, LPMMIOINFO info, DWORD flags);
MMRESULT mmioClose(HMMIO mmio, UINT flags);
// Bytes read (fewer at the end of the file, 0 there), or -1 on an error.
LONG mmioRead(HMMIO mmio, HPSTR buffer, LONG count);
// Without a find flag: the chunk at the current position. With one: the first matching
// chunk from the current position to the end of the parent (or of the file). Afterwards the
// file position is at the chunk's data (after the form type of "RIFF" and "LIST").
MMRESULT mmioDescend(HMMIO mmio, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags);
// Moves to the end of the chunk, past its pad byte when its size is odd.
MMRESULT mmioAscend(HMMIO mmio, LPMMCKINFO chunk, UINT flags);
