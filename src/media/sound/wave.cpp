#include "media/sound/wave.h"

#include "core/log.h"
#include "platform/winmm/wave_format.h"

#include <cstring>
#include <vector>

namespace {

// Opens the file and descends into its "WAVE" form; null when either fails.
HMMIO OpenWaveForm(const char* fileName, MMCKINFO& riff)
{
    HMMIO mmio = mmioOpen(const_cast<char*>(fileName), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    if (!mmio) return nullptr;
    riff = MMCKINFO{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(mmio, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) {
        mmioClose(mmio, 0);
        return nullptr;
    }
    return mmio;
}

// The "data" chunk is read in steps, so that a chunk that declares more than the file holds
// costs no more memory than the file.
constexpr LONG kReadStep = 1 << 20;

}  // namespace

QWave::QWave(const char* fileName)
{
    isWaveLoaded = LoadWaveFile(fileName);
}

QWave::~QWave()
{
    delete[] pWaveData;
    pWaveData = nullptr;
}

int QWave::LoadWaveFile(const char* fileName)
{
    if (!fileName) return 0;
    MMCKINFO riff{};
    HMMIO mmio = OpenWaveForm(fileName, riff);
    if (!mmio) return 0;
    MMCKINFO chunk{};
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    // The format is read as far as an extensible block reaches: such a record of integer
    // samples is kept as the plain PCM record it stands for. Any other keeps its first 18
    // bytes, and an extensible one of another kind then claims no block it does not hold.
    WAVEFORMATEXTENSIBLE stored{};
    LONG formatBytes = -1;
    if (mmioDescend(mmio, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR ||
        (formatBytes = mmioRead(mmio, reinterpret_cast<HPSTR>(&stored), sizeof stored)) == -1 ||
        mmioAscend(mmio, &chunk, 0) != MMSYSERR_NOERROR) {
        mmioClose(mmio, 0);
        return 0;
    }
    std::memcpy(&WaveFormat, &stored, sizeof WaveFormat);
    if (WaveFormat.wFormatTag == WAVE_FORMAT_EXTENSIBLE && !winmm::PlainPcm(&stored, std::size_t(formatBytes), &WaveFormat))
        WaveFormat.cbSize = 0;
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(mmio, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        mmioClose(mmio, 0);
        return 0;
    }
    // What was read is the size: a short read leaves no unread tail in the buffer.
    std::vector<BYTE> bytes;
    DWORD left = chunk.cksize;
    while (left > 0) {
        const LONG step = left < DWORD(kReadStep) ? LONG(left) : kReadStep;
        const size_t at = bytes.size();
        bytes.resize(at + size_t(step));
        const LONG got = mmioRead(mmio, reinterpret_cast<HPSTR>(bytes.data() + at), step);
        if (got == -1) {
            WriteLog("QWave::LoadWaveFile(%s): Error mmioRead(hMMIO, %p, %d);!!!\n", fileName,
                     static_cast<void*>(bytes.data()), int(chunk.cksize));
            mmioClose(mmio, 0);
            return 0;
        }
        bytes.resize(at + size_t(got));
        if (got < step) break;
        left -= DWORD(got);
    }
    mmioClose(mmio, 0);
    if (bytes.empty()) return 0;
    pWaveData = new BYTE[bytes.size()];
    std::memcpy(pWaveData, bytes.data(), bytes.size());
    WaveSize = DWORD(bytes.size());
    return 1;
}

long QWave::DataChunkSize(const char* fileName)
{
    if (!fileName) return 0;
    MMCKINFO riff{};
    HMMIO mmio = OpenWaveForm(fileName, riff);
    if (!mmio) return 0;
    MMCKINFO chunk{};
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    long size = 0;
    if (mmioDescend(mmio, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
        char probe = 0;
        size = chunk.cksize > 0 && mmioRead(mmio, &probe, 1) == 1 ? long(chunk.cksize) : -1;
    }
    mmioClose(mmio, 0);
    return size;
}
