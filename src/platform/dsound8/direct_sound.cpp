#include "platform/win32/com_object.h"
#include "platform/dsound8/dsound.h"
#include "platform/dsound8/dsound_objects.h"

#include "platform/host/host.h"
#include "platform/win32/window.h"
#include "platform/winmm/wave_format.h"

#include <AL/al.h>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

int g_liveDirectSound = 0;
int g_liveBuffers = 0;

HRESULT FaultOr(const char* call, HRESULT usual, bool& failed)
{
    long result = 0;
    failed = host::Fault(call, &result);
    return failed ? (result ? HRESULT(result) : usual) : DS_OK;
}

class DirectSound;

class SoundBuffer final : public win32::ComObject<IDirectSoundBuffer> {
public:
    // The primary buffer of a DirectSound object.
    explicit SoundBuffer(DirectSound* owner);
    // A secondary buffer; Valid() tells whether its OpenAL objects could be made.
    SoundBuffer(DWORD flags, const WAVEFORMATEX& format, DWORD bytes);
    bool Valid() const { return primary_ || source_ != 0; }


    HRESULT GetStatus(LPDWORD status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2, LPDWORD bytes2,
                 DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override;

private:
    ~SoundBuffer() override;
    // Whether the source still plays; notices a buffer played once that has ended.
    bool StillPlaying();
    void Upload();
    DWORD Frames() const { return DWORD(data_.size() / format_.nBlockAlign); }

    bool primary_ = false;
    DirectSound* owner_ = nullptr;
    DWORD flags_ = 0;
    WAVEFORMATEX format_{};
    std::vector<unsigned char> data_;
    ALuint source_ = 0;
    ALuint buffer_ = 0;
    bool attached_ = false;
    bool playing_ = false;
    bool looping_ = false;
    DWORD position_ = 0;  // bytes, while stopped
};

class DirectSound final : public win32::ComObject<IDirectSound8> {
public:
    DirectSound() { ++g_liveDirectSound; }
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override;

    DWORD level = 0;
    WAVEFORMATEX primaryFormat{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    SoundBuffer* primary = nullptr;  // not owned; the buffer clears it when it goes

private:
    ~DirectSound() override
    {
        host::ReleaseAudio();
        --g_liveDirectSound;
    }
};

// ---- DirectSound ----

HRESULT DirectSound::SetCooperativeLevel(HWND window, DWORD level)
{
    bool failed = false;
    HRESULT hr = FaultOr("IDirectSound8::SetCooperativeLevel", DSERR_INVALIDPARAM, failed);
    if (failed) return hr;
    if (!window || !IsWindow(window)) return DSERR_INVALIDPARAM;
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    this->level = level;
    return DS_OK;
}

HRESULT DirectSound::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer)
{
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    if (!desc || (desc->dwSize != sizeof(DSBUFFERDESC) && desc->dwSize != 36 && desc->dwSize != 20))
        return DSERR_INVALIDPARAM;
    bool failed = false;
    HRESULT hr = FaultOr("IDirectSound8::CreateSoundBuffer", DSERR_INVALIDPARAM, failed);
    if (failed) return hr;

    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
        if (primary) {
            primary->AddRef();
        } else {
            primary = new SoundBuffer(this);
        }
        *out = primary;
        return DS_OK;
    }

    if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    hr = dsound::CheckPcmFormat(desc->lpwfxFormat);
    if (FAILED(hr)) return hr;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    if ((desc->dwFlags & DSBCAPS_CTRL3D) && desc->lpwfxFormat->nChannels != 1) return DSERR_INVALIDPARAM;
    WAVEFORMATEX plain{};
    winmm::PlainPcm(desc->lpwfxFormat, dsound::FormatRecordSize(desc->lpwfxFormat), &plain);
    auto* buffer = new SoundBuffer(desc->dwFlags, plain, desc->dwBufferBytes);
    if (!buffer->Valid()) {
        buffer->Release();
        return DSERR_OUTOFMEMORY;
    }
    *out = buffer;
    return DS_OK;
}

// ---- Buffers ----

SoundBuffer::SoundBuffer(DirectSound* owner) : primary_(true), owner_(owner)
{
    ++g_liveBuffers;
    owner_->AddRef();
    flags_ = DSBCAPS_PRIMARYBUFFER;
    format_ = owner_->primaryFormat;
}

SoundBuffer::SoundBuffer(DWORD flags, const WAVEFORMATEX& format, DWORD bytes)
    : flags_(flags), format_(format), data_(bytes, format.wBitsPerSample == 8 ? 0x80 : 0)
{
    ++g_liveBuffers;
    format_.cbSize = 0;
    if (!host::AcquireAudio()) return;
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
        source_ = 0;
        host::ReleaseAudio();
        return;
    }
    alGenBuffers(1, &buffer_);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source_);
        source_ = buffer_ = 0;
        host::ReleaseAudio();
        return;
    }
    host::SetUpFlatSource(source_);
    Upload();
}

SoundBuffer::~SoundBuffer()
{
    if (primary_) {
        if (owner_->primary == this) owner_->primary = nullptr;
        owner_->Release();
    }
    if (source_) {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        alDeleteBuffers(1, &buffer_);
        host::ReleaseAudio();
    }
    --g_liveBuffers;
}

void SoundBuffer::Upload()
{
    alSourcei(source_, AL_BUFFER, 0);
    attached_ = false;
    DWORD frames = Frames();
    if (frames == 0) return;
    ALenum alFormat = format_.nChannels == 1 ? (format_.wBitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                             : (format_.wBitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
    alGetError();
    alBufferData(buffer_, alFormat, data_.data(), ALsizei(frames * format_.nBlockAlign), ALsizei(format_.nSamplesPerSec));
    if (alGetError() != AL_NO_ERROR) return;
    alSourcei(source_, AL_BUFFER, ALint(buffer_));
    attached_ = true;
}

bool SoundBuffer::StillPlaying()
{
    if (!playing_) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return true;
    playing_ = false;
    position_ = 0;
    return false;
}

HRESULT SoundBuffer::GetStatus(LPDWORD status)
{
    if (!status) return DSERR_INVALIDPARAM;
    *status = 0;
    bool failed = false;
    HRESULT hr = FaultOr("IDirectSoundBuffer::GetStatus", DSERR_INVALIDPARAM, failed);
    if (failed) return hr;
    if (primary_) return DS_OK;
    if (StillPlaying()) *status = DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2, LPDWORD bytes2,
                          DWORD flags)
{
    if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
    *part1 = nullptr;
    *bytes1 = 0;
    if (part2) *part2 = nullptr;
    if (bytes2) *bytes2 = 0;
    bool failed = false;
    HRESULT hr = FaultOr("IDirectSoundBuffer::Lock", DSERR_INVALIDPARAM, failed);
    if (failed) return hr;
    if (primary_) return DSERR_PRIOLEVELNEEDED;
    const DWORD size = DWORD(data_.size());
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    DWORD first = bytes <= size - offset ? bytes : size - offset;
    *part1 = data_.data() + offset;
    *bytes1 = first;
    if (first < bytes && part2 && bytes2) {
        *part2 = data_.data();
        *bytes2 = bytes - first;
    }
    return DS_OK;
}

HRESULT SoundBuffer::Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2)
{
    if (primary_) return DSERR_INVALIDCALL;
    auto inside = [this](LPVOID p, DWORD n) {
        if (!p) return n == 0;
        auto* b = static_cast<unsigned char*>(p);
        return b >= data_.data() && b + n <= data_.data() + data_.size();
    };
    if (!part1 || !inside(part1, bytes1) || !inside(part2, bytes2)) return DSERR_INVALIDPARAM;
    // OpenAL takes a copy of the samples, so the new bytes are handed over again; a buffer
    // that plays goes on from where it was.
    bool wasPlaying = StillPlaying();
    ALint offset = 0;
    if (wasPlaying) {
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        alSourceStop(source_);
    }
    Upload();
    if (wasPlaying && attached_) {
        alSourcei(source_, AL_SAMPLE_OFFSET, offset);
        alSourcePlay(source_);
    } else {
        playing_ = false;
    }
    return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD, DWORD, DWORD flags)
{
    bool failed = false;
    HRESULT hr = FaultOr("IDirectSoundBuffer::Play", DSERR_INVALIDCALL, failed);
    if (failed) return hr;
    if (primary_) return DS_OK;
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
    if (StillPlaying()) return DS_OK;
    if (!attached_) return DS_OK;  // nothing to hear
    alSourceStop(source_);
    alSourcei(source_, AL_SAMPLE_OFFSET, ALint(position_ / format_.nBlockAlign));
    alSourcePlay(source_);
    playing_ = true;
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD position)
{
    if (primary_) return DSERR_INVALIDCALL;
    if (position >= data_.size()) return DSERR_INVALIDPARAM;
    position -= position % format_.nBlockAlign;
    if (StillPlaying()) {
        alSourcei(source_, AL_SAMPLE_OFFSET, ALint(position / format_.nBlockAlign));
    } else {
        position_ = position;
    }
    return DS_OK;
}

HRESULT SoundBuffer::SetFormat(LPCWAVEFORMATEX format)
{
    if (!primary_) return DSERR_INVALIDCALL;
    bool failed = false;
    HRESULT hr = FaultOr("IDirectSoundBuffer::SetFormat", DSERR_BADFORMAT, failed);
    if (failed) return hr;
    if (owner_->level < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (!format) return DSERR_INVALIDPARAM;
    hr = dsound::CheckPcmFormat(format);
    if (FAILED(hr)) return hr;
    winmm::PlainPcm(format, dsound::FormatRecordSize(format), &owner_->primaryFormat);
    format_ = owner_->primaryFormat;
    return DS_OK;
}

HRESULT SoundBuffer::SetVolume(LONG volume)
{
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    if (!primary_) alSourcef(source_, AL_GAIN, dsound::GainOfVolume(volume));
    return DS_OK;
}

HRESULT SoundBuffer::Stop()
{
    bool failed = false;
    HRESULT hr = FaultOr("IDirectSoundBuffer::Stop", DSERR_INVALIDCALL, failed);
    if (failed) return hr;
    if (primary_) return DS_OK;
    if (StillPlaying()) {
        ALint offset = 0;
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        alSourceStop(source_);
        position_ = DWORD(offset) * format_.nBlockAlign;
        playing_ = false;
    }
    return DS_OK;
}

}  // namespace

HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* directSound, LPUNKNOWN outer)
{
    if (!directSound) return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    bool failed = false;
    HRESULT hr = FaultOr("DirectSoundCreate8", DSERR_NODRIVER, failed);
    if (failed) return hr;
    if (device) return DSERR_NODRIVER;
    if (!host::AcquireAudio()) return DSERR_NODRIVER;
    *directSound = new DirectSound;
    return DS_OK;
}

namespace dsound {

float GainOfVolume(LONG volume)
{
    if (volume <= DSBVOLUME_MIN) return 0.0f;
    if (volume >= DSBVOLUME_MAX) return 1.0f;
    return float(std::pow(10.0, double(volume) / 2000.0));
}

std::size_t FormatRecordSize(const WAVEFORMATEX* format)
{
    return format->wFormatTag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= 22 ? sizeof(WAVEFORMATEXTENSIBLE)
                                                                                : sizeof(WAVEFORMATEX);
}

HRESULT CheckPcmFormat(const WAVEFORMATEX* format)
{
    if (!format) return DSERR_INVALIDPARAM;
    if (!winmm::PlainPcm(format, FormatRecordSize(format), nullptr)) return DSERR_BADFORMAT;
    if (format->nChannels < 1 || format->nChannels > 2) return DSERR_BADFORMAT;
    if (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) return DSERR_BADFORMAT;
    if (format->nSamplesPerSec < 100 || format->nSamplesPerSec > 200000) return DSERR_BADFORMAT;
    if (format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8) return DSERR_INVALIDPARAM;
    return DS_OK;
}

int LiveDirectSoundObjects() { return g_liveDirectSound; }
int LiveSoundBuffers() { return g_liveBuffers; }

}  // namespace dsound
