#include "platform/miles/mss.h"

#include "platform/host/host.h"
#include "platform/win32/crt_files.h"

#include <AL/al.h>
#include <mpg123.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

namespace {

// About 1.5 s of sound queued ahead at 44100 Hz, so that a frame loop that stalls for a
// while (a scene load, the fades that sleep) does not run the stream dry.
constexpr int kBuffers = 16;
constexpr int kFramesPerBuffer = 4096;

bool g_started = false;
char g_redist[260] = {};
constinit std::vector<_AUDIO*> g_clips;

}  // namespace

struct _AUDIO {
    std::vector<unsigned char> file;
    size_t readAt = 0;
    mpg123_handle* decoder = nullptr;
    long rate = 0;
    int channels = 0;
    std::int64_t length = 0;  // sample frames

    bool hasAudio = false;  // holds OpenAL objects and a device reference
    ALuint source = 0;
    ALuint buffers[kBuffers] = {};
    std::vector<ALuint> spare;
    struct Queued {
        ALuint buffer;
        std::int64_t start;
        int frames;
    };
    std::deque<Queued> queued;

    std::int64_t decodeAt = 0;  // the next frame the decoder gives
    std::int64_t cursor = 0;    // the position while not playing
    bool forever = false;
    U32 passesLeft = 0;  // passes still to start after the current one
    bool decodeDone = false;
    U32 status = QSTAT_LOADED;
    float gain = 1.0f;
    int service = 0;
};

namespace {

mpg123_ssize_t ReadMemory(void* handle, void* out, size_t bytes)
{
    auto* clip = static_cast<_AUDIO*>(handle);
    size_t left = clip->file.size() - clip->readAt;
    size_t n = std::min(left, bytes);
    std::memcpy(out, clip->file.data() + clip->readAt, n);
    clip->readAt += n;
    return mpg123_ssize_t(n);
}

off_t SeekMemory(void* handle, off_t offset, int whence)
{
    auto* clip = static_cast<_AUDIO*>(handle);
    off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(clip->readAt) : off_t(clip->file.size());
    off_t at = base + offset;
    if (at < 0 || at > off_t(clip->file.size())) return -1;
    clip->readAt = size_t(at);
    return at;
}

bool ReadFile(const char* name, std::vector<unsigned char>& bytes)
{
    FILE* f = crt::fopen(name, "rb");
    if (!f) return false;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The length in bytes of the MPEG audio frame whose header is at p (0 when the four bytes
// are no frame header; -1 for a valid header of free bit rate, whose length is unknown).
long MpegFrameLength(const unsigned char* p)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    const int version = (p[1] >> 3) & 3;  // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    const int layer = 4 - ((p[1] >> 1) & 3);  // 4 reserved
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    if (version == 1 || layer == 4 || bitrateIndex == 15 || rateIndex == 3) return 0;
    if (bitrateIndex == 0) return -1;
    static const short kBitrates[2][3][15] = {  // kbit/s: [MPEG 1, MPEG 2 and 2.5][layer 1..3]
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const long kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const long bitrate = kBitrates[mpeg1 ? 0 : 1][layer - 1][bitrateIndex] * 1000L;
    const long rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const long padding = (p[2] >> 1) & 1;
    if (layer == 1) return (12 * bitrate / rate + padding) * 4;
    return (layer == 3 && !mpeg1 ? 72 : 144) * bitrate / rate + padding;
}

// Whether the bytes are an MP3 (MPEG audio) file: after any ID3v2 tags and zero padding
// the first thing is a frame header, and the next frame's header follows where that frame
// ends, or the file ends there. libmpg123 alone would search any file for something that
// looks like a frame, and "find" a little silence in a WAV.
bool IsMpegAudio(const std::vector<unsigned char>& file)
{
    std::size_t at = 0;
    while (file.size() - at >= 10 && std::memcmp(file.data() + at, "ID3", 3) == 0) {
        const unsigned char* tag = file.data() + at;
        if ((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80) return false;
        const std::size_t size = (std::size_t(tag[6]) << 21) | (tag[7] << 14) | (tag[8] << 7) | tag[9];
        at += 10 + size + ((tag[5] & 0x10) ? 10 : 0);
        if (at > file.size()) return false;
    }
    while (at < file.size() && file[at] == 0) ++at;
    if (file.size() - at < 4) return false;
    const long length = MpegFrameLength(file.data() + at);
    if (length == 0) return false;
    if (length < 0) return true;  // free bit rate: the header is all there is to check
    const std::size_t next = at + std::size_t(length);
    if (next == file.size()) return true;
    if (next > file.size() || file.size() - next < 4) return false;
    const unsigned char* a = file.data() + at;
    const unsigned char* b = file.data() + next;
    // The same version, layer and sample rate.
    return MpegFrameLength(b) != 0 && (a[1] & 0xFE) == (b[1] & 0xFE) && (a[2] & 0x0C) == (b[2] & 0x0C);
}

void FreeAudio(_AUDIO* clip)
{
    if (!clip->hasAudio) return;
    if (clip->service) host::RemoveAudioService(clip->service);
    clip->service = 0;
    alSourceStop(clip->source);
    alSourcei(clip->source, AL_BUFFER, 0);
    alDeleteSources(1, &clip->source);
    alDeleteBuffers(kBuffers, clip->buffers);
    clip->queued.clear();
    clip->spare.clear();
    clip->hasAudio = false;
    host::ReleaseAudio();
}

bool SeekDecoder(_AUDIO* clip, std::int64_t frame)
{
    if (mpg123_seek(clip->decoder, off_t(frame), SEEK_SET) < 0) return false;
    clip->decodeAt = frame;
    return true;
}

// Fills the spare buffers with what comes next, starting the next pass at the end of the file.
void Refill(_AUDIO* clip)
{
    std::vector<short> pcm(size_t(kFramesPerBuffer) * clip->channels);
    const size_t frameBytes = sizeof(short) * size_t(clip->channels);
    while (!clip->spare.empty() && !clip->decodeDone) {
        size_t got = 0;
        int passesWithoutSound = 0;
        while (got == 0 && !clip->decodeDone) {
            size_t bytes = 0;
            int err = mpg123_read(clip->decoder, pcm.data(), pcm.size() * sizeof(short), &bytes);
            got = bytes / frameBytes;
            if (got > 0) break;
            if (err == MPG123_NEW_FORMAT) continue;
            // The end of a pass, or a decoding error: another pass or the end.
            if ((!clip->forever && clip->passesLeft == 0) || ++passesWithoutSound > 1 ||
                clip->decodeAt == 0 || !SeekDecoder(clip, 0)) {
                clip->decodeDone = true;
                break;
            }
            if (!clip->forever) --clip->passesLeft;
        }
        if (got == 0) break;
        ALuint buffer = clip->spare.back();
        clip->spare.pop_back();
        alBufferData(buffer, clip->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                     ALsizei(got * frameBytes), ALsizei(clip->rate));
        alSourceQueueBuffers(clip->source, 1, &buffer);
        clip->queued.push_back({buffer, clip->decodeAt, int(got)});
        clip->decodeAt += std::int64_t(got);
    }
}

void Service(void* owner)
{
    auto* clip = static_cast<_AUDIO*>(owner);
    if (!clip->hasAudio || clip->status != QSTAT_PLAYING) return;
    ALint processed = 0;
    alGetSourcei(clip->source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !clip->queued.empty()) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(clip->source, 1, &buffer);
        clip->queued.pop_front();
        clip->spare.push_back(buffer);
    }
    Refill(clip);
    if (clip->queued.empty()) {
        clip->status = QSTAT_DONE;
        clip->cursor = 0;
        return;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(clip->source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(clip->source);  // it ran dry: go on
}

// Drops what is queued and decodes from the frame given.
void Restart(_AUDIO* clip, std::int64_t frame)
{
    alSourceStop(clip->source);
    alSourcei(clip->source, AL_BUFFER, 0);
    clip->queued.clear();
    clip->spare.assign(clip->buffers, clip->buffers + kBuffers);
    clip->decodeDone = false;
    if (!SeekDecoder(clip, frame)) clip->decodeDone = true;
}

std::int64_t Position(_AUDIO* clip)
{
    if (clip->status != QSTAT_PLAYING || !clip->hasAudio || clip->queued.empty()) return clip->cursor;
    ALint offset = 0;
    alGetSourcei(clip->source, AL_SAMPLE_OFFSET, &offset);
    for (const auto& q : clip->queued) {
        if (offset < q.frames) return q.start + offset;
        offset -= q.frames;
    }
    const auto& last = clip->queued.back();
    return last.start + last.frames;
}

bool Known(HAUDIO audio) { return audio && std::find(g_clips.begin(), g_clips.end(), audio) != g_clips.end(); }

}  // namespace

char* AIL_set_redist_directory(const char* directory)
{
    std::snprintf(g_redist, sizeof g_redist, "%s", directory ? directory : "");
    return g_redist;
}

S32 AIL_quick_startup(S32, S32, U32, S32, S32)
{
    if (host::Fault("AIL_quick_startup")) return 0;
    if (g_started) return 1;
    if (!host::AcquireAudio()) return 0;
    mpg123_init();
    g_started = true;
    return 1;
}

void AIL_quick_shutdown()
{
    if (!g_started) return;
    for (_AUDIO* clip : g_clips) {
        FreeAudio(clip);
        clip->status = QSTAT_DONE;
    }
    g_started = false;
    host::ReleaseAudio();
}

HAUDIO AIL_quick_load(const char* fileName)
{
    if (!g_started || !fileName || host::Fault("AIL_quick_load")) return nullptr;
    auto* clip = new _AUDIO;
    int err = MPG123_OK;
    bool ok = ReadFile(fileName, clip->file) && IsMpegAudio(clip->file);
    if (ok) {
        clip->decoder = mpg123_new(nullptr, &err);
        ok = clip->decoder != nullptr;
    }
    if (ok) {
        mpg123_param(clip->decoder, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
        mpg123_format_none(clip->decoder);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(clip->decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        ok = mpg123_replace_reader_handle(clip->decoder, ReadMemory, SeekMemory, nullptr) == MPG123_OK &&
             mpg123_open_handle(clip->decoder, clip) == MPG123_OK;
    }
    int encoding = 0;
    if (ok) ok = mpg123_getformat(clip->decoder, &clip->rate, &clip->channels, &encoding) == MPG123_OK &&
                 clip->rate > 0 && (clip->channels == 1 || clip->channels == 2);
    if (ok) {
        mpg123_scan(clip->decoder);
        off_t frames = mpg123_length(clip->decoder);
        ok = frames > 0;
        clip->length = frames;
    }
    if (ok) ok = SeekDecoder(clip, 0);
    if (ok && host::AcquireAudio()) {
        alGetError();
        alGenSources(1, &clip->source);
        if (alGetError() == AL_NO_ERROR) {
            alGenBuffers(kBuffers, clip->buffers);
            if (alGetError() == AL_NO_ERROR) {
                clip->hasAudio = true;
            } else {
                alDeleteSources(1, &clip->source);
            }
        }
        if (!clip->hasAudio) host::ReleaseAudio();
    }
    if (!ok || !clip->hasAudio) {
        if (clip->decoder) {
            mpg123_close(clip->decoder);
            mpg123_delete(clip->decoder);
        }
        delete clip;
        return nullptr;
    }
    host::SetUpFlatSource(clip->source);
    clip->service = host::AddAudioService(Service, clip);
    g_clips.push_back(clip);
    return clip;
}

void AIL_quick_unload(HAUDIO audio)
{
    if (!Known(audio)) return;
    FreeAudio(audio);
    std::erase(g_clips, audio);
    mpg123_close(audio->decoder);
    mpg123_delete(audio->decoder);
    delete audio;
}

S32 AIL_quick_play(HAUDIO audio, U32 loopCount)
{
    if (!Known(audio) || !audio->hasAudio || host::Fault("AIL_quick_play")) return 0;
    std::int64_t from = audio->status == QSTAT_PLAYING ? Position(audio) : audio->cursor;
    if (from >= audio->length) from = 0;
    audio->forever = loopCount == 0;
    audio->passesLeft = loopCount > 0 ? loopCount - 1 : 0;
    Restart(audio, from);
    Refill(audio);
    alSourcef(audio->source, AL_GAIN, audio->gain);
    if (audio->queued.empty()) {
        audio->status = QSTAT_DONE;
        return 1;
    }
    audio->status = QSTAT_PLAYING;
    alSourcePlay(audio->source);
    return 1;
}

void AIL_quick_halt(HAUDIO audio)
{
    if (!Known(audio) || !audio->hasAudio) return;
    if (audio->status == QSTAT_PLAYING) {
        audio->cursor = Position(audio);
        Restart(audio, audio->cursor);
        audio->status = QSTAT_DONE;
    }
}

U32 AIL_quick_status(HAUDIO audio)
{
    if (!Known(audio)) return QSTAT_DONE;
    Service(audio);
    return audio->status;
}

void AIL_quick_set_volume(HAUDIO audio, F32 volume, F32)
{
    if (!Known(audio)) return;
    audio->gain = volume > 0.0f ? volume : 0.0f;
    if (audio->hasAudio) alSourcef(audio->source, AL_GAIN, audio->gain);
}

S32 AIL_quick_ms_length(HAUDIO audio)
{
    if (!Known(audio) || audio->rate <= 0) return 0;
    return S32(audio->length * 1000 / audio->rate);
}

S32 AIL_quick_ms_position(HAUDIO audio)
{
    if (!Known(audio) || audio->rate <= 0) return 0;
    Service(audio);
    return S32(Position(audio) * 1000 / audio->rate);
}

void AIL_quick_set_ms_position(HAUDIO audio, S32 milliseconds)
{
    if (!Known(audio) || audio->rate <= 0) return;
    std::int64_t frame = std::int64_t(milliseconds) * audio->rate / 1000;
    if (frame < 0 || frame >= audio->length) frame = 0;
    if (audio->status == QSTAT_PLAYING && audio->hasAudio) {
        Restart(audio, frame);
        Refill(audio);
        alSourcePlay(audio->source);
    } else {
        audio->cursor = frame;
    }
}
