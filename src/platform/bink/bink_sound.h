// The sound output of films, for the Bink file reader: one streaming flat OpenAL source per
// playing sound track, fed with the decoded samples as the film goes on.
#pragma once
#include "platform/bink/bink.h"
#include "platform/bink/bink_file.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace bink {

// Whether BinkSetSoundSystem has handed the library a DirectSound output.
bool SoundSystemOpen();

class SoundTrackOutput {
public:
    // Null without a sound output (see SoundSystemOpen) or sound device; rate in samples a
    // second, 1 or 2 channels. The volume of BinkSetVolume for (bink, track) applies.
    static std::unique_ptr<SoundTrackOutput> Open(HBINK bink, U32 track, int rate, int channels);
    ~SoundTrackOutput();
    SoundTrackOutput(const SoundTrackOutput&) = delete;
    SoundTrackOutput& operator=(const SoundTrackOutput&) = delete;

    // Appends interleaved 16-bit sample frames; playing starts (or goes on after running
    // dry) with the first ones queued.
    void Queue(const std::int16_t* samples, int frames);
    // Sample frames heard so far since Open (the film's audio clock) and queued but not yet heard.
    std::int64_t PlayedFrames() const;
    std::int64_t PendingFrames() const;
    void Pause(bool paused);
    // 32768 is the track's own level.
    void SetVolume(S32 volume);

private:
    SoundTrackOutput(HBINK bink, U32 track, int rate, int channels);
    void Reclaim();
    struct State;
    std::unique_ptr<State> state_;
};

// Forgets the volumes set for a film that is closed.
void ForgetFilm(HBINK bink);
// The volume BinkSetVolume last set for the track (32768 when none was).
S32 VolumeOf(HBINK bink, U32 track);

// The sound track that a film opened with BINKSNDTRACK plays: one audio track of the file,
// decoded with the binkaudio decoders and heard through a SoundTrackOutput. It keeps about
// half a second queued ahead of what is heard, topped up by the host's audio service from
// the frame loop, so the caller never sees a thread; while it plays, what has been heard is
// the film's clock.
class FilmSoundTrack {
public:
    // Null (with `error` saying why) when the file has no such track, no sound output is
    // set (BinkSetSoundSystem) or the decoder cannot be had. `bytes` must outlive the track.
    static std::unique_ptr<FilmSoundTrack> Open(HBINK bink, std::span<const std::uint8_t> bytes,
                                                const BinkFileInfo& info, U32 track, std::string& error);
    ~FilmSoundTrack();
    FilmSoundTrack(const FilmSoundTrack&) = delete;
    FilmSoundTrack& operator=(const FilmSoundTrack&) = delete;

    // Decodes and queues until the lead is reached or the track has no more packets.
    void Fill();
    // Seconds of the track heard since it opened.
    double HeardSeconds() const;
    // True while there is something left to hear (queued or still to decode).
    bool Playing() const;
    void Pause(bool paused);
    int Rate() const;
    int Channels() const;

private:
    FilmSoundTrack();
    static void Service(void* owner);
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace bink
