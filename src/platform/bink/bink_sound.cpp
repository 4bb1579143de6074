#include "platform/bink/bink.h"
#include "platform/bink/bink_sound.h"

#include "platform/host/host.h"

#include <AL/al.h>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace {

BINKSNDOPEN g_output = nullptr;
// Made on first use and never destroyed: films of the main object may close during the
// program's static destruction, after objects of this file would have gone.
using TrackKey = std::pair<HBINK, U32>;
std::map<TrackKey, S32>& Volumes()
{
    static auto* volumes = new std::map<TrackKey, S32>;
    return *volumes;
}
std::map<TrackKey, bink::SoundTrackOutput*>& Outputs()
{
    static auto* outputs = new std::map<TrackKey, bink::SoundTrackOutput*>;
    return *outputs;
}

// The DirectSound output: the tracks themselves open in SoundTrackOutput.
S32 OpenThroughDirectSound(BINKSND*, U32, S32, S32, U32, HBINK) { return 1; }

float GainOf(S32 volume) { return volume <= 0 ? 0.0f : float(volume) / 32768.0f; }

}  // namespace

BINKSNDOPEN BinkOpenDirectSound(UINTa param) { return param ? OpenThroughDirectSound : nullptr; }

S32 BinkSetSoundSystem(BINKSNDSYSOPEN open, UINTa param)
{
    g_output = open && param ? open(param) : nullptr;
    return g_output ? 1 : 0;
}

void BinkSetVolume(HBINK bink, U32 trackId, S32 volume)
{
    if (!bink) return;
    Volumes()[{bink, trackId}] = volume;
    auto it = Outputs().find({bink, trackId});
    if (it != Outputs().end()) it->second->SetVolume(volume);
}

namespace bink {

struct SoundTrackOutput::State {
    HBINK bink = nullptr;
    U32 track = 0;
    int rate = 0;
    int channels = 0;
    ALuint source = 0;
    std::vector<ALuint> spare;
    std::deque<std::pair<ALuint, int>> queued;  // buffer, frames
    std::int64_t played = 0;                    // frames of the buffers taken back
    bool paused = false;
};

bool SoundSystemOpen() { return g_output != nullptr; }

std::unique_ptr<SoundTrackOutput> SoundTrackOutput::Open(HBINK bink, U32 track, int rate, int channels)
{
    if (!g_output || rate <= 0 || (channels != 1 && channels != 2)) return nullptr;
    if (!host::AcquireAudio()) return nullptr;
    std::unique_ptr<SoundTrackOutput> out(new SoundTrackOutput(bink, track, rate, channels));
    if (!out->state_->source) return nullptr;
    return out;
}

SoundTrackOutput::SoundTrackOutput(HBINK bink, U32 track, int rate, int channels) : state_(new State)
{
    State& s = *state_;
    s.bink = bink;
    s.track = track;
    s.rate = rate;
    s.channels = channels;
    alGetError();
    alGenSources(1, &s.source);
    if (alGetError() != AL_NO_ERROR) {
        s.source = 0;
        host::ReleaseAudio();
        return;
    }
    host::SetUpFlatSource(s.source);
    auto volume = Volumes().find({bink, track});
    SetVolume(volume == Volumes().end() ? 32768 : volume->second);
    Outputs()[{bink, track}] = this;
}

SoundTrackOutput::~SoundTrackOutput()
{
    State& s = *state_;
    if (!s.source) return;
    auto it = Outputs().find({s.bink, s.track});
    if (it != Outputs().end() && it->second == this) Outputs().erase(it);
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);
    alDeleteSources(1, &s.source);
    for (auto& q : s.queued) s.spare.push_back(q.first);
    if (!s.spare.empty()) alDeleteBuffers(ALsizei(s.spare.size()), s.spare.data());
    host::ReleaseAudio();
}

void SoundTrackOutput::Reclaim()
{
    State& s = *state_;
    ALint processed = 0;
    alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !s.queued.empty()) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(s.source, 1, &buffer);
        s.played += s.queued.front().second;
        s.queued.pop_front();
        s.spare.push_back(buffer);
    }
}

void SoundTrackOutput::Queue(const std::int16_t* samples, int frames)
{
    State& s = *state_;
    if (!samples || frames <= 0) return;
    Reclaim();
    ALuint buffer = 0;
    if (!s.spare.empty()) {
        buffer = s.spare.back();
        s.spare.pop_back();
    } else {
        alGetError();
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) return;
    }
    alBufferData(buffer, s.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                 ALsizei(frames * s.channels * sizeof(std::int16_t)), ALsizei(s.rate));
    alSourceQueueBuffers(s.source, 1, &buffer);
    s.queued.emplace_back(buffer, frames);
    ALint state = AL_STOPPED;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    if (!s.paused && state != AL_PLAYING) alSourcePlay(s.source);
}

std::int64_t SoundTrackOutput::PlayedFrames() const
{
    const State& s = *state_;
    ALint state = AL_STOPPED;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    std::int64_t heard = s.played;
    if (state == AL_STOPPED) {
        for (auto& q : s.queued) heard += q.second;
        return heard;
    }
    ALint offset = 0;
    alGetSourcei(s.source, AL_SAMPLE_OFFSET, &offset);
    return heard + offset;
}

std::int64_t SoundTrackOutput::PendingFrames() const
{
    std::int64_t total = state_->played;
    for (auto& q : state_->queued) total += q.second;
    return total - PlayedFrames();
}

void SoundTrackOutput::Pause(bool paused)
{
    State& s = *state_;
    s.paused = paused;
    Reclaim();  // what was heard must not be heard again
    ALint state = AL_STOPPED;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING) alSourcePause(s.source);
    if (!paused && state != AL_PLAYING && !s.queued.empty()) alSourcePlay(s.source);
}

void SoundTrackOutput::SetVolume(S32 volume) { alSourcef(state_->source, AL_GAIN, GainOf(volume)); }

S32 VolumeOf(HBINK bink, U32 track)
{
    auto it = Volumes().find({bink, track});
    return it == Volumes().end() ? 32768 : it->second;
}

void ForgetFilm(HBINK bink)
{
    for (auto it = Volumes().begin(); it != Volumes().end();)
        it = it->first.first == bink ? Volumes().erase(it) : std::next(it);
}

}  // namespace bink

// ---- The film's sound track through the binkaudio decoders ----

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cmath>

namespace bink {

namespace {

constexpr double kLeadSeconds = 0.5;

std::int16_t ToS16(float v)
{
    if (!(v == v)) return 0;  // NaN
    const float scaled = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return std::int16_t(std::lrint(scaled));
}

}  // namespace

struct FilmSoundTrack::State {
    std::span<const std::uint8_t> bytes;
    BinkFileInfo info;
    U32 track = 0;
    int rate = 0;
    int channels = 0;
    std::uint32_t nextFrame = 0;  // the next frame record whose audio is to be decoded
    bool drained = false;         // every packet has gone to the decoder and out of it
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    std::unique_ptr<SoundTrackOutput> output;
    std::vector<std::int16_t> samples;
    int service = -1;

    ~State()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }

    // Takes every frame the decoder has ready into the output.
    void Receive()
    {
        while (avcodec_receive_frame(codec, frame) == 0) {
            const int n = frame->nb_samples;
            const int ch = std::min(channels, frame->ch_layout.nb_channels);
            samples.assign(std::size_t(n) * std::size_t(channels), 0);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) {
                    const int from = c < ch ? c : ch - 1;
                    std::int16_t v = 0;
                    switch (frame->format) {
                    case AV_SAMPLE_FMT_FLTP: v = ToS16(reinterpret_cast<const float*>(frame->extended_data[from])[i]); break;
                    case AV_SAMPLE_FMT_FLT: v = ToS16(reinterpret_cast<const float*>(frame->extended_data[0])[i * ch + from]); break;
                    case AV_SAMPLE_FMT_S16P: v = reinterpret_cast<const std::int16_t*>(frame->extended_data[from])[i]; break;
                    case AV_SAMPLE_FMT_S16: v = reinterpret_cast<const std::int16_t*>(frame->extended_data[0])[i * ch + from]; break;
                    default: break;
                    }
                    samples[std::size_t(i) * std::size_t(channels) + std::size_t(c)] = v;
                }
            if (n > 0) output->Queue(samples.data(), n);
            av_frame_unref(frame);
        }
    }
};

FilmSoundTrack::FilmSoundTrack() : state_(new State) {}

std::unique_ptr<FilmSoundTrack> FilmSoundTrack::Open(HBINK bink, std::span<const std::uint8_t> bytes,
                                                     const BinkFileInfo& info, U32 track, std::string& error)
{
    if (track >= info.audioTracks.size()) {
        error = "the film has no audio track " + std::to_string(track);
        return nullptr;
    }
    const AudioTrackInfo& audio = info.audioTracks[track];
    const AVCodec* decoder =
        avcodec_find_decoder(audio.UsesDct() ? AV_CODEC_ID_BINKAUDIO_DCT : AV_CODEC_ID_BINKAUDIO_RDFT);
    if (!decoder) {
        error = "no binkaudio decoder";
        return nullptr;
    }
    std::unique_ptr<FilmSoundTrack> film(new FilmSoundTrack);
    State& s = *film->state_;
    s.bytes = bytes;
    s.info = info;
    s.track = track;
    s.rate = audio.sampleRate;
    s.channels = audio.Channels();
    s.codec = avcodec_alloc_context3(decoder);
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (!s.codec || !s.packet || !s.frame) {
        error = "out of memory";
        return nullptr;
    }
    s.codec->sample_rate = s.rate;
    av_channel_layout_default(&s.codec->ch_layout, s.channels);
    // The decoder takes the file's revision from the video's codec tag, as the container
    // reader hands it over.
    s.codec->extradata = static_cast<std::uint8_t*>(av_mallocz(4 + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!s.codec->extradata) {
        error = "out of memory";
        return nullptr;
    }
    s.codec->extradata_size = 4;
    const std::uint32_t tag = info.CodecTag();
    for (int i = 0; i < 4; ++i) s.codec->extradata[i] = std::uint8_t(tag >> (8 * i));
    if (avcodec_open2(s.codec, decoder, nullptr) < 0) {
        error = "the binkaudio decoder does not open";
        return nullptr;
    }
    s.output = SoundTrackOutput::Open(bink, track, s.rate, s.channels);
    if (!s.output) {
        error = "no sound output";
        return nullptr;
    }
    film->Fill();
    s.service = host::AddAudioService(&FilmSoundTrack::Service, film.get());
    return film;
}

FilmSoundTrack::~FilmSoundTrack()
{
    if (state_->service >= 0) host::RemoveAudioService(state_->service);
}

void FilmSoundTrack::Service(void* owner) { static_cast<FilmSoundTrack*>(owner)->Fill(); }

void FilmSoundTrack::Fill()
{
    State& s = *state_;
    const auto lead = std::int64_t(kLeadSeconds * s.rate);
    while (!s.drained && s.output->PendingFrames() < lead) {
        if (s.nextFrame >= s.info.FrameCount()) {
            avcodec_send_packet(s.codec, nullptr);  // the end: what the decoder holds comes out
            s.Receive();
            s.drained = true;
            break;
        }
        FramePackets packets;
        std::string error;
        const std::uint32_t frame = s.nextFrame++;
        if (!SplitFrameRecord(s.bytes, s.info, frame, packets, error)) continue;
        std::span<const std::uint8_t> audio = packets.audio[s.track];
        if (audio.empty()) continue;
        if (av_new_packet(s.packet, int(audio.size())) < 0) continue;
        std::copy(audio.begin(), audio.end(), s.packet->data);
        // A packet the decoder refuses is skipped: the sound goes on with the next one.
        if (avcodec_send_packet(s.codec, s.packet) == AVERROR(EAGAIN)) {
            s.Receive();
            avcodec_send_packet(s.codec, s.packet);
        }
        av_packet_unref(s.packet);
        s.Receive();
    }
}

double FilmSoundTrack::HeardSeconds() const
{
    return double(state_->output->PlayedFrames()) / double(state_->rate);
}

bool FilmSoundTrack::Playing() const { return !state_->drained || state_->output->PendingFrames() > 0; }

void FilmSoundTrack::Pause(bool paused) { state_->output->Pause(paused); }

int FilmSoundTrack::Rate() const { return state_->rate; }

int FilmSoundTrack::Channels() const { return state_->channels; }

}  // namespace bink
