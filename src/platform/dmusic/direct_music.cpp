#include "platform/win32/com_object.h"
#include "platform/dmusic/dmusici.h"
#include "platform/dmusic/dmusic_objects.h"
#include "platform/dsound8/dsound_objects.h"

#include "platform/host/host.h"
#include "platform/win32/com.h"
#include "platform/winmm/mmsystem.h"
#include "platform/winmm/wave_format.h"

#include <AL/al.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const CLSID CLSID_DirectMusicLoader = {0xD2AC2892, 0xB39B, 0x11D1, {0x87, 0x04, 0x00, 0x60, 0x08, 0x93, 0xB1, 0xBD}};
const CLSID CLSID_DirectMusicPerformance = {0xD2AC2881, 0xB39B, 0x11D1, {0x87, 0x04, 0x00, 0x60, 0x08, 0x93, 0xB1, 0xBD}};
const CLSID CLSID_DirectMusicSegment = {0xD2AC2882, 0xB39B, 0x11D1, {0x87, 0x04, 0x00, 0x60, 0x08, 0x93, 0xB1, 0xBD}};
const IID IID_IDirectMusicLoader8 = {0x19E7C08C, 0x0A44, 0x4E6A, {0xA1, 0x16, 0x59, 0x5A, 0x7C, 0xD5, 0xDE, 0x8C}};
const IID IID_IDirectMusicPerformance8 = {0x679C4137, 0xC62E, 0x4147, {0xB2, 0xB4, 0x9D, 0x56, 0x9A, 0xCB, 0x25, 0x4C}};
const IID IID_IDirectMusicSegment8 = {0xC6784488, 0x41A3, 0x418F, {0xAA, 0x15, 0xB3, 0x50, 0x93, 0xBA, 0x42, 0xD4}};
const IID IID_IDirectSound3DBuffer = {0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectSoundBuffer8 = {0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};

namespace {

int g_livePerformances = 0;
int g_liveLoaders = 0;
int g_livePaths = 0;
int g_liveSegments = 0;

using win32::Failing;

using win32::ComObject;

// ---- Sound data ----

// The samples of a WAV, mono 16 bit, and its OpenAL buffer once a performance has made it.
struct Wave {
    std::vector<short> samples;
    int rate = 0;
    ALuint buffer = 0;
    ~Wave()
    {
        if (buffer) {
            alDeleteBuffers(1, &buffer);
            host::ReleaseAudio();
        }
    }
    // Made while the device is open (a performance holds it then).
    bool Ready()
    {
        if (buffer) return true;
        if (samples.empty() || !host::AcquireAudio()) return false;
        alGetError();
        alGenBuffers(1, &buffer);
        if (alGetError() == AL_NO_ERROR) {
            alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), ALsizei(samples.size() * sizeof(short)), rate);
            if (alGetError() == AL_NO_ERROR) return true;
            alDeleteBuffers(1, &buffer);
        }
        buffer = 0;
        host::ReleaseAudio();
        return false;
    }
};

// Reads a PCM WAV (plain, or extensible with integer samples) through the multimedia file
// calls; the samples end with the data chunk or the file, whichever comes first, on a whole
// sample frame.
HRESULT ReadWave(const std::string& path, Wave& wave)
{
    HMMIO mmio = mmioOpen(const_cast<char*>(path.c_str()), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    if (!mmio) return DMUS_E_LOADER_FAILEDOPEN;
    HRESULT result = DMUS_E_LOADER_FORMATNOTSUPPORTED;
    MMCKINFO riff{}, chunk{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    WAVEFORMATEX format{};
    WAVEFORMATEXTENSIBLE stored{};
    LONG storedSize = 0;
    if (mmioDescend(mmio, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR) {
        chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
        if (mmioDescend(mmio, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR && chunk.cksize >= 16 &&
            (storedSize = mmioRead(mmio, reinterpret_cast<char*>(&stored),
                                   LONG(std::min<DWORD>(chunk.cksize, sizeof stored)))) >= 16 &&
            mmioAscend(mmio, &chunk, 0) == 0) {
            const bool pcm = winmm::PlainPcm(&stored, std::size_t(storedSize), &format) &&
                             (format.nChannels == 1 || format.nChannels == 2) &&
                             (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
                             format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8 &&
                             format.nSamplesPerSec >= 100 && format.nSamplesPerSec <= 200000;
            chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
            if (pcm && mmioDescend(mmio, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
                std::vector<unsigned char> bytes(std::min<DWORD>(chunk.cksize, 64u << 20));
                LONG got = bytes.empty() ? 0 : mmioRead(mmio, reinterpret_cast<char*>(bytes.data()), LONG(bytes.size()));
                if (got >= 0) {
                    const size_t frames = size_t(got) / format.nBlockAlign;
                    wave.rate = int(format.nSamplesPerSec);
                    wave.samples.resize(frames);
                    for (size_t i = 0; i < frames; ++i) {
                        int sum = 0;
                        for (int c = 0; c < format.nChannels; ++c) {
                            const unsigned char* p = bytes.data() + i * format.nBlockAlign + c * format.wBitsPerSample / 8;
                            sum += format.wBitsPerSample == 8 ? (int(p[0]) - 128) * 256 : int(short(p[0] | (p[1] << 8)));
                        }
                        wave.samples[i] = short(sum / format.nChannels);
                    }
                    result = S_OK;
                }
            }
        }
    }
    mmioClose(mmio, 0);
    return result;
}

// ---- Voices: one OpenAL source per audio path ----

struct Voice {
    ALuint source = 0;
    std::shared_ptr<Wave> wave;   // what it plays, kept while attached
    const void* segment = nullptr;  // the segment it was started with (identity only)
    bool primary = false;
    bool active = true;

    Voice()
    {
        if (!host::AcquireAudio()) return;
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            source = 0;
            host::ReleaseAudio();
            return;
        }
        host::SetUpPositionalSource(source);
    }
    ~Voice()
    {
        if (!source) return;
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
        wave.reset();
        host::ReleaseAudio();
    }
    bool Playing() const
    {
        if (!source || !segment) return false;
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    void Stop()
    {
        if (!source) return;
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        wave.reset();
        segment = nullptr;
    }
    void Play(const std::shared_ptr<Wave>& w, const void* seg, DWORD repeats, bool isPrimary)
    {
        Stop();
        segment = seg;
        primary = isPrimary;
        if (!w->Ready()) return;  // an empty sound: over at once
        wave = w;
        if (repeats == DMUS_SEG_REPEAT_INFINITE) {
            alSourcei(source, AL_LOOPING, AL_TRUE);
            alSourcei(source, AL_BUFFER, ALint(w->buffer));
        } else {
            alSourcei(source, AL_LOOPING, AL_FALSE);
            const DWORD passes = std::min<DWORD>(repeats, 255) + 1;
            std::vector<ALuint> queue(passes, w->buffer);
            alSourceQueueBuffers(source, ALsizei(queue.size()), queue.data());
        }
        alSourcePlay(source);
    }
};

class Sound3DBuffer final : public ComObject<IDirectSound3DBuffer> {
public:
    explicit Sound3DBuffer(std::shared_ptr<Voice> voice) : voice_(std::move(voice)) {}
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD) override
    {
        HRESULT hr;
        if (Failing("IDirectSound3DBuffer::SetPosition", DSERR_INVALIDPARAM, hr)) return hr;
        if (!voice_->source) return DSERR_INVALIDCALL;
        // DirectSound's space is left-handed with the listener facing +z; OpenAL's listener
        // faces -z in a right-handed space. x and y agree. Two speakers cannot tell front
        // from back, and OpenAL's stereo mix would make a sound behind the listener quieter
        // than one in front at the same distance: a sound behind is heard at its mirror
        // place in front, so that its level follows the distance alone.
        alSource3f(voice_->source, AL_POSITION, x, y, z >= 0.0f ? -z : z);
        return DS_OK;
    }

private:
    std::shared_ptr<Voice> voice_;
};

// The volume of a path's buffer; the path plays through its own source, so nothing else of
// a secondary buffer applies.
class PathSoundBuffer final : public ComObject<IDirectSoundBuffer> {
public:
    explicit PathSoundBuffer(std::shared_ptr<Voice> voice) : voice_(std::move(voice)) {}
    HRESULT SetVolume(LONG volume) override
    {
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        if (!voice_->source) return DSERR_INVALIDCALL;
        alSourcef(voice_->source, AL_GAIN, dsound::GainOfVolume(volume));
        return DS_OK;
    }
    HRESULT GetStatus(LPDWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Play(DWORD, DWORD, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }
    HRESULT Stop() override { return DSERR_INVALIDCALL; }
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_INVALIDCALL; }

private:
    std::shared_ptr<Voice> voice_;
};

class Performance;

class Segment final : public ComObject<IDirectMusicSegment8> {
public:
    explicit Segment(std::shared_ptr<Wave> wave) : wave_(std::move(wave)) { ++g_liveSegments; }
    HRESULT SetRepeats(DWORD repeats) override
    {
        repeats_ = repeats;
        return S_OK;
    }
    HRESULT Download(IUnknown* target) override;
    const std::shared_ptr<Wave>& wave() const { return wave_; }
    DWORD repeats() const { return repeats_; }

private:
    ~Segment() override { --g_liveSegments; }
    std::shared_ptr<Wave> wave_;
    DWORD repeats_ = 0;
};

class AudioPath final : public ComObject<IDirectMusicAudioPath> {
public:
    AudioPath(Performance* owner, std::shared_ptr<Voice> voice, bool active);
    HRESULT GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, REFGUID object, DWORD index, REFIID iid,
                            void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        HRESULT hr;
        if (Failing("IDirectMusicAudioPath8::GetObjectInPath", DMUS_E_NOT_FOUND, hr)) return hr;
        (void)pchannel;
        (void)object;
        if (stage != DMUS_PATH_BUFFER || buffer != 0 || index != 0) return DMUS_E_NOT_FOUND;
        if (iid == IID_IDirectSoundBuffer8) {
            *out = static_cast<IDirectSoundBuffer*>(new PathSoundBuffer(voice_));
            return S_OK;
        }
        if (!(iid == IID_IDirectSound3DBuffer)) return E_NOINTERFACE;
        *out = static_cast<IDirectSound3DBuffer*>(new Sound3DBuffer(voice_));
        return S_OK;
    }
    const std::shared_ptr<Voice>& voice() const { return voice_; }
    Performance* owner = nullptr;

private:
    ~AudioPath() override;
    std::shared_ptr<Voice> voice_;
};

class Performance final : public ComObject<IDirectMusicPerformance8> {
public:
    Performance() { ++g_livePerformances; }

    HRESULT Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* state, MUSIC_TIME, DWORD) override
    {
        ForEachVoice([&](Voice& v) {
            if ((!segment && !state) || v.segment == static_cast<const void*>(segment)) v.Stop();
        });
        return S_OK;
    }
    HRESULT IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* state) override
    {
        if (!segment && !state) return E_POINTER;
        if (!initialised_) return DMUS_E_NOT_INIT;
        bool playing = false;
        ForEachVoice([&](Voice& v) {
            if (v.segment == static_cast<const void*>(segment) && v.Playing()) playing = true;
        });
        return playing ? S_OK : S_FALSE;
    }
    HRESULT CloseDown() override
    {
        ForEachVoice([](Voice& v) {
            v.Stop();
            v.active = false;
        });
        defaultVoice_.reset();
        if (initialised_) host::ReleaseAudio();
        initialised_ = false;
        closed_ = true;
        return S_OK;
    }
    HRESULT InitAudio(IDirectMusic** music, IDirectSound** sound, HWND, DWORD defaultPathType, DWORD, DWORD,
                      DMUS_AUDIOPARAMS*) override
    {
        if (music) *music = nullptr;
        if (sound) *sound = nullptr;
        HRESULT hr;
        if (Failing("IDirectMusicPerformance8::InitAudio", DSERR_NODRIVER, hr)) return hr;
        if (initialised_ || closed_) return DMUS_E_ALREADY_INITED;
        if (defaultPathType != 0 && defaultPathType != DMUS_APATH_DYNAMIC_3D) return E_INVALIDARG;
        if (!host::AcquireAudio()) return DSERR_NODRIVER;
        initialised_ = true;
        return S_OK;
    }
    HRESULT CreateStandardAudioPath(DWORD type, DWORD, BOOL activate, IDirectMusicAudioPath** path) override
    {
        if (!path) return E_POINTER;
        *path = nullptr;
        HRESULT hr;
        if (Failing("IDirectMusicPerformance8::CreateStandardAudioPath", E_OUTOFMEMORY, hr)) return hr;
        if (!initialised_) return DMUS_E_NOT_INIT;
        if (type != DMUS_APATH_DYNAMIC_3D) return E_INVALIDARG;
        auto voice = std::make_shared<Voice>();
        if (!voice->source) return E_OUTOFMEMORY;
        voices_.push_back(voice);
        *path = new AudioPath(this, voice, activate != FALSE);
        return S_OK;
    }
    HRESULT PlaySegmentEx(IUnknown* source, WCHAR*, IUnknown*, DWORD flags, LONGLONG, IDirectMusicSegmentState** state,
                          IUnknown*, IUnknown* audioPath) override
    {
        if (state) *state = nullptr;
        HRESULT hr;
        if (Failing("IDirectMusicPerformance8::PlaySegmentEx", E_OUTOFMEMORY, hr)) return hr;
        if (!initialised_) return DMUS_E_NOT_INIT;
        auto* segment = dynamic_cast<Segment*>(source);
        if (!segment) return E_POINTER;
        std::shared_ptr<Voice> voice;
        if (audioPath) {
            auto* path = dynamic_cast<AudioPath*>(audioPath);
            if (!path || path->owner != this) return E_INVALIDARG;
            voice = path->voice();
        } else {
            if (!defaultVoice_) {
                defaultVoice_ = std::make_shared<Voice>();
                voices_.push_back(defaultVoice_);
            }
            voice = defaultVoice_;
        }
        if (!voice->active || !voice->source) return DMUS_E_AUDIOPATH_INACTIVE;
        const bool primary = !(flags & DMUS_SEGF_SECONDARY);
        if (primary)  // a new primary segment ends the one before
            ForEachVoice([](Voice& v) {
                if (v.primary) v.Stop();
            });
        voice->Play(segment->wave(), static_cast<IDirectMusicSegment*>(segment), segment->repeats(), primary);
        return S_OK;
    }
    HRESULT StopEx(IUnknown* object, LONGLONG, DWORD) override
    {
        HRESULT hr;
        if (Failing("IDirectMusicPerformance8::StopEx", E_INVALIDARG, hr)) return hr;
        if (!object) return Stop(nullptr, nullptr, 0, 0);
        if (auto* segment = dynamic_cast<Segment*>(object))
            return Stop(static_cast<IDirectMusicSegment*>(segment), nullptr, 0, 0);
        if (auto* path = dynamic_cast<AudioPath*>(object)) {
            path->voice()->Stop();
            return S_OK;
        }
        return E_INVALIDARG;
    }

    bool initialised() const { return initialised_; }
    void Forget(AudioPath* path)
    {
        (void)path;
        std::erase_if(voices_, [](const std::weak_ptr<Voice>& v) { return v.expired(); });
    }
    std::vector<AudioPath*> paths;  // not owned; each path takes itself out

private:
    ~Performance() override
    {
        for (AudioPath* p : paths) p->owner = nullptr;
        if (initialised_) CloseDown();
        --g_livePerformances;
    }
    template <class F>
    void ForEachVoice(F f)
    {
        for (auto& weak : voices_)
            if (auto v = weak.lock()) f(*v);
    }

    bool initialised_ = false;
    bool closed_ = false;
    std::shared_ptr<Voice> defaultVoice_;
    std::vector<std::weak_ptr<Voice>> voices_;
};

AudioPath::AudioPath(Performance* performance, std::shared_ptr<Voice> voice, bool active)
    : owner(performance), voice_(std::move(voice))
{
    ++g_livePaths;
    voice_->active = active;
    owner->paths.push_back(this);
}

AudioPath::~AudioPath()
{
    voice_->Stop();
    if (owner) {
        std::erase(owner->paths, this);
        voice_.reset();
        owner->Forget(this);
    }
    --g_livePaths;
}

HRESULT Segment::Download(IUnknown* target)
{
    if (!target) return E_POINTER;
    auto* performance = dynamic_cast<Performance*>(target);
    auto* path = dynamic_cast<AudioPath*>(target);
    if (path) performance = path->owner;
    if (!performance || !performance->initialised()) return DMUS_E_NOT_INIT;
    wave_->Ready();
    return S_OK;
}

class Loader final : public ComObject<IDirectMusicLoader8> {
public:
    Loader() { ++g_liveLoaders; }
    HRESULT LoadObjectFromFile(REFGUID classId, REFIID iid, WCHAR* filePath, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        HRESULT hr;
        if (Failing("IDirectMusicLoader8::LoadObjectFromFile", DMUS_E_LOADER_FAILEDOPEN, hr)) return hr;
        if (!filePath || !*filePath) return DMUS_E_LOADER_BADPATH;
        if (!(classId == CLSID_DirectMusicSegment)) return DMUS_E_LOADER_NOCLASSID;
        if (!(iid == IID_IDirectMusicSegment8)) return E_NOINTERFACE;
        // The engine's names come from the ANSI code page; each wide character stands for one
        // byte of it.
        std::string path;
        for (const WCHAR* w = filePath; *w; ++w) {
            if (unsigned(*w) > 0xFF) return DMUS_E_LOADER_BADPATH;
            path += char(*w);
        }
        auto wave = std::make_shared<Wave>();
        hr = ReadWave(path, *wave);
        if (FAILED(hr)) return hr;
        *out = static_cast<IDirectMusicSegment8*>(new Segment(std::move(wave)));
        return S_OK;
    }

private:
    ~Loader() override { --g_liveLoaders; }
};

HRESULT MakeLoader(REFIID iid, void** object)
{
    HRESULT hr;
    if (Failing("CoCreateInstance(CLSID_DirectMusicLoader)", REGDB_E_CLASSNOTREG, hr)) return hr;
    if (!(iid == IID_IDirectMusicLoader8)) return E_NOINTERFACE;
    *object = static_cast<IDirectMusicLoader8*>(new Loader);
    return S_OK;
}

HRESULT MakePerformance(REFIID iid, void** object)
{
    HRESULT hr;
    if (Failing("CoCreateInstance(CLSID_DirectMusicPerformance)", REGDB_E_CLASSNOTREG, hr)) return hr;
    if (!(iid == IID_IDirectMusicPerformance8)) return E_NOINTERFACE;
    *object = static_cast<IDirectMusicPerformance8*>(new Performance);
    return S_OK;
}

// The classes are served from program start, as installed COM classes are.
[[maybe_unused]] const bool g_registered = [] {
    win32::RegisterComClass(CLSID_DirectMusicLoader, MakeLoader);
    win32::RegisterComClass(CLSID_DirectMusicPerformance, MakePerformance);
    return true;
}();

}  // namespace

namespace dmusic {
int LivePerformances() { return g_livePerformances; }
int LiveLoaders() { return g_liveLoaders; }
int LiveAudioPaths() { return g_livePaths; }
int LiveSegments() { return g_liveSegments; }
}  // namespace dmusic
