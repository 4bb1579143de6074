// Any bytes as a WAV file: the RIFF walk of the multimedia file calls as the WAV tracks
// make it (the "WAVE" form, "fmt " read whole, "data"), each format read checked as the
// DirectSound stand-in checks a buffer's format, a walk over every chunk and list, and the
// DirectMusic loader's own WAV reading. No walk leaves its parent or the file, and a format
// DirectSound takes is one it can play.
#include "platform_fuzz_support.h"

#include "platform/dmusic/dmusic_objects.h"
#include "platform/dmusic/dmusici.h"
#include "platform/dsound8/dsound_objects.h"
#include "platform/win32/com.h"
#include "platform/winmm/mmsystem.h"
#include "platform/winmm/wave_format.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnterScratchDirectory();
    return 0;
}

namespace {

// Every chunk below the parent, lists descended into, to a bounded depth.
void Walk(HMMIO mmio, const MMCKINFO* parent, std::int64_t fileSize, int depth)
{
    MMCKINFO chunk{};
    int steps = 0;
    while (steps++ < 256 && mmioDescend(mmio, &chunk, parent, 0) == MMSYSERR_NOERROR) {
        fuzz::Check(std::int64_t(chunk.dwDataOffset) <= fileSize);
        if (parent) fuzz::Check(chunk.dwDataOffset >= parent->dwDataOffset);
        if ((chunk.ckid == mmioFOURCC('L', 'I', 'S', 'T') || chunk.ckid == mmioFOURCC('R', 'I', 'F', 'F')) &&
            depth < 8)
            Walk(mmio, &chunk, fileSize, depth + 1);
        if (mmioAscend(mmio, &chunk, 0) != MMSYSERR_NOERROR) return;
    }
}

void ReadAsWaveTrack(std::int64_t fileSize)
{
    HMMIO mmio = mmioOpen(const_cast<char*>("input.wav"), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    fuzz::Check(mmio != nullptr);
    MMCKINFO riff{}, chunk{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(mmio, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR) {
        fuzz::Check(riff.fccType == mmioFOURCC('W', 'A', 'V', 'E'));
        chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
        if (mmioDescend(mmio, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
            WAVEFORMATEXTENSIBLE format{};
            const LONG want = LONG(chunk.cksize < sizeof format ? chunk.cksize : sizeof format);
            const LONG got = mmioRead(mmio, reinterpret_cast<char*>(&format), want);
            fuzz::Check(got <= want);
            if (got >= LONG(sizeof(WAVEFORMATEX)) &&
                (format.Format.wFormatTag != WAVE_FORMAT_EXTENSIBLE || got == LONG(sizeof format)) &&
                SUCCEEDED(dsound::CheckPcmFormat(&format.Format))) {
                WAVEFORMATEX plain{};
                fuzz::Check(winmm::PlainPcm(&format, std::size_t(got), &plain));
                fuzz::Check(plain.nChannels >= 1 && plain.nChannels <= 2 &&
                            plain.nBlockAlign == plain.nChannels * plain.wBitsPerSample / 8);
            }
            if (mmioAscend(mmio, &chunk, 0) == MMSYSERR_NOERROR) {
                chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
                if (mmioDescend(mmio, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
                    fuzz::Check(std::int64_t(chunk.dwDataOffset) <= fileSize);
                    static char samples[4096];
                    const LONG n = LONG(chunk.cksize < sizeof samples ? chunk.cksize : sizeof samples);
                    fuzz::Check(mmioRead(mmio, samples, n) <= n);
                }
            }
        }
    }
    mmioClose(mmio, 0);

    mmio = mmioOpen(const_cast<char*>("input.wav"), nullptr, MMIO_READ);
    Walk(mmio, nullptr, fileSize, 0);
    mmioClose(mmio, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::WriteInput("input.wav", data, size);
    ReadAsWaveTrack(std::int64_t(size));

    static IDirectMusicLoader8* loader = [] {
        IDirectMusicLoader8* made = nullptr;
        CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader8,
                         reinterpret_cast<void**>(&made));
        fuzz::Check(made != nullptr);
        return made;
    }();
    static wchar_t name[] = L"input.wav";
    IDirectMusicSegment8* segment = nullptr;
    if (SUCCEEDED(loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, name,
                                             reinterpret_cast<void**>(&segment)))) {
        fuzz::Check(segment != nullptr);
        segment->Release();
    }
    return 0;
}
