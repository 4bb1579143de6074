// The two kinds of sound track and the WAV reader, on the main object's sound devices.
#include "sound_level_support.h"

#include "media/sound/sound_track_3d.h"
#include "media/sound/wav_sound_track.h"
#include "media/sound/wave.h"
#include "platform/win32/com_object.h"

#include <cmath>
#include <memory>

using namespace soundlevel;

namespace {

// Keeps the positions a track sends to its 3-D buffer.
class RecordingBuffer final : public win32::ComObject<IDirectSound3DBuffer> {
public:
    HRESULT SetPosition(D3DVALUE px, D3DVALUE py, D3DVALUE pz, DWORD) override
    {
        x = px;
        y = py;
        z = pz;
        ++calls;
        return DS_OK;
    }
    float x = 0, y = 0, z = 0;
    int calls = 0;
};

// Keeps the volumes a WAV track sends to its buffer.
class RecordingSoundBuffer final : public win32::ComObject<IDirectSoundBuffer> {
public:
    HRESULT GetStatus(LPDWORD status) override
    {
        *status = 0;
        return DS_OK;
    }
    HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Play(DWORD, DWORD, DWORD) override { return DS_OK; }
    HRESULT SetCurrentPosition(DWORD) override { return DS_OK; }
    HRESULT SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }
    HRESULT SetVolume(LONG v) override
    {
        volume = v;
        return DS_OK;
    }
    HRESULT Stop() override { return DS_OK; }
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DS_OK; }
    LONG volume = 1;
};

class TracksTest : public SoundLevelTest {
protected:
    std::unique_ptr<Q3DSoundTrackClass> Positional(const char* file, double direction)
    {
        return std::make_unique<Q3DSoundTrackClass>(&Quest_3D.DXMusic, Game(std::string("Global/Sound/") + file).c_str(),
                                                    direction);
    }
};

}  // namespace

// The place of a positional track: at distance f straight ahead when the view looks at it,
// a quarter turn off at the side, half a turn behind; no direction (yaw or direction 2000)
// straight ahead. A yaw or direction a whole turn on is the same place. f = 1 at full
// volume, 11 at silence, the global volume clamped to 0..100.
TEST_F(TracksTest, PositionalTrackIsPlacedByTheYawDifferenceAtTheDistanceOfItsVolume)
{
    struct Case {
        const char* label;
        double direction;  // script units
        int yaw;
        int volume;
        int global;
        float x, z;
    };
    const Case cases[] = {
        {"on the view", 480.0, 960, 0, 100, 0.0f, 1.0f},
        {"view a quarter turn right of it", 480.0, 1440, 0, 100, -1.0f, 0.0f},
        {"view a quarter turn left of it", 480.0, 480, 0, 100, 1.0f, 0.0f},
        {"behind", 480.0, 1920, 0, 100, 0.0f, -1.0f},
        {"view without direction", 480.0, 2000, 0, 100, 0.0f, 1.0f},
        {"sound without direction", 1000.0, 300, 0, 100, 0.0f, 1.0f},
        {"back face centre at yaw 0", 960.0, 0, 0, 100, 0.0f, 1.0f},
        {"yaw 1920 on direction 0", 0.0, 1920, 0, 100, 0.0f, 1.0f},
        {"half the global volume", 480.0, 960, 0, 50, 0.0f, 6.0f},
        {"offset -100", 480.0, 960, -100, 100, 0.0f, 11.0f},
        {"offset -50", 480.0, 960, -50, 100, 0.0f, 6.0f},
        {"global 0", 480.0, 960, 0, 0, 0.0f, 11.0f},
        {"global 150 from a save", 480.0, 960, 0, 150, 0.0f, 1.0f},
        {"global -5 from a save", 480.0, 960, 0, -5, 0.0f, 11.0f},
        {"quarter turn at offset -50", 480.0, 1440, -50, 100, -6.0f, 0.0f},
    };
    for (const Case& c : cases) {
        auto track = Positional("tone.wav", c.direction);
        ASSERT_EQ(track->isSoundOk(), 1);
        auto* recorder = new RecordingBuffer;
        track->pDSB->Release();
        track->pDSB = recorder;
        Glb::Sound_Volume = c.global;
        track->SetVolume(c.volume);
        track->SetVolume_FromDirection(c.yaw);
        EXPECT_EQ(recorder->calls, 1) << c.label;
        EXPECT_NEAR(recorder->x, c.x, 1e-4) << c.label;
        EXPECT_EQ(recorder->y, 0.0f) << c.label;
        EXPECT_NEAR(recorder->z, c.z, 1e-4) << c.label;
    }
}

// What is heard: a track on the right is heard on the right, one on the left on the left,
// and the level falls with the distance as 1/f; offset -100 is silent, and a later offset
// brings the sound back.
TEST_F(TracksTest, PositionalTrackIsHeardOnItsSideAtOneOverItsDistance)
{
    auto track = Positional("tone.wav", 480.0);
    ASSERT_EQ(track->isSoundOk(), 1);
    ASSERT_EQ(track->PlayTheSound(0, 1), 1);

    auto Levels = [&](int yaw, int volume) {
        track->SetVolume(volume);
        track->SetVolume_FromDirection(yaw);
        auto mix = Mix(0.2);
        return std::pair{soundtest::Rms(mix, 0, 2000), soundtest::Rms(mix, 1, 2000)};
    };
    auto [aheadL, aheadR] = Levels(960, 0);
    EXPECT_GT(aheadL, 0.05);
    EXPECT_NEAR(aheadL, aheadR, aheadL * 0.05) << "straight ahead: both sides alike";
    auto [rightL, rightR] = Levels(480, 0);
    EXPECT_GT(rightR, 10 * rightL) << "view turned left of the sound: it is on the right";
    auto [leftL, leftR] = Levels(1440, 0);
    EXPECT_GT(leftL, 10 * leftR) << "view turned right of the sound: it is on the left";
    auto [farL, farR] = Levels(960, -50);
    EXPECT_NEAR(farL / aheadL, 1.0 / 6.0, 0.02) << "f = 6";
    auto [silentL, silentR] = Levels(960, -100);
    EXPECT_LT(silentL + silentR, 1e-5) << "offset -100 is silent";
    auto [backL, backR] = Levels(960, 0);
    EXPECT_NEAR(backL, aheadL, aheadL * 0.05) << "the volume comes back";
}

// A stereo WAV on a positional track is heard as one placed sound.
TEST_F(TracksTest, StereoPositionalTrackIsHeardOnOneSide)
{
    auto track = Positional("stereo.wav", 480.0);
    ASSERT_EQ(track->isSoundOk(), 1);
    ASSERT_EQ(track->PlayTheSound(0, 1), 1);
    track->SetVolume_FromDirection(480);
    auto mix = Mix(0.2);
    EXPECT_GT(soundtest::Rms(mix, 1, 2000), 0.1);
    EXPECT_LT(soundtest::Rms(mix, 0, 2000), 1e-4) << "nothing of the left channel stays on the left";
}

// Out-of-range offsets: the positional track clamps, the WAV track takes them as full.
TEST_F(TracksTest, SetVolumeOutOfRangeClampsPositionalAndGivesFullOnWav)
{
    auto positional = Positional("tone.wav", 0.0);
    QWavSoundTrackClass wav(Game("Global/Sound/tone.wav").c_str());
    ASSERT_EQ(wav.isSoundOk(), 1);
    struct Case { int offset, positional, wav; };
    for (const Case& c : {Case{5, 0, 0}, Case{-150, -100, 0}, Case{-30, -30, -30}, Case{-100, -100, -100}}) {
        positional->SetVolume(c.offset);
        wav.SetVolume(c.offset);
        EXPECT_EQ(positional->Volume, c.positional) << c.offset;
        EXPECT_EQ(wav.Volume, c.wav) << c.offset;
    }
}

// The WAV volume law, in hundredths of a decibel, in double precision.
TEST_F(TracksTest, WavVolumeFollowsOffsetAndEnvironmentVolume)
{
    QWavSoundTrackClass wav(Game("Global/Sound/tone.wav").c_str());
    ASSERT_EQ(wav.isSoundOk(), 1);
    IDirectSoundBuffer* real = wav.SoundTrack;
    auto* recorder = new RecordingSoundBuffer;
    wav.SoundTrack = recorder;
    struct Case { int offset, environment; LONG volume; };
    for (const Case& c : {Case{0, 100, 0}, Case{0, 50, -5000}, Case{-50, 50, -7500}, Case{0, 0, -10000},
                          Case{-100, 100, -10000}, Case{-33, 70, -5310}}) {
        Glb::Env_Volume = c.environment;
        wav.SetVolume(c.offset);
        EXPECT_EQ(recorder->volume, c.volume) << c.offset << " " << c.environment;
    }
    wav.SoundTrack = real;
    recorder->Release();
}

// A positional track counts as playing until it has once been seen playing and then ended;
// a WAV track plays only between its start and its end. A WAV played once is isFon 0,
// looping 1.
TEST_F(TracksTest, IsPlaingBeforeDuringAndAfterPlaying)
{
    auto positional = Positional("short.wav", 0.0);
    QWavSoundTrackClass once(Game("Global/Sound/short.wav").c_str());
    QWavSoundTrackClass looping(Game("Global/Sound/short.wav").c_str());
    EXPECT_EQ(positional->isPlaing(), 1) << "not started yet counts as playing";
    EXPECT_EQ(once.isPlaing(), 0);
    ASSERT_EQ(positional->PlayTheSound(0, 0), 1);
    ASSERT_EQ(once.PlayTheSound(0, 0), 1);
    ASSERT_EQ(looping.PlayTheSound(0, 1), 1);
    EXPECT_EQ(once.isFon, 0);
    EXPECT_EQ(looping.isFon, 1);
    EXPECT_EQ(positional->isPlaing(), 1);
    EXPECT_EQ(positional->isStarted, 1);
    EXPECT_EQ(once.isPlaing(), 1);
    Mix(0.3);
    EXPECT_EQ(positional->isPlaing(), 0);
    EXPECT_EQ(once.isPlaing(), 0);
    EXPECT_EQ(looping.isPlaing(), 1);
    EXPECT_EQ(looping.StopTheSound(), 1);
    EXPECT_EQ(looping.isPlaing(), 0);
    EXPECT_EQ(positional->StopTheSound(), 1) << "stopping what is over succeeds";
}

// A failed start is logged and leaves the track over, so that it can go from its list.
TEST_F(TracksTest, AFailedPositionalStartIsLoggedAndCountsAsOver)
{
    auto track = Positional("short.wav", 0.0);
    host::test::SetFault("IDirectMusicPerformance8::PlaySegmentEx", 0);
    EXPECT_EQ(track->PlayTheSound(0, 0), 0);
    host::test::ClearFault("IDirectMusicPerformance8::PlaySegmentEx");
    EXPECT_TRUE(HasLine(NewLog(), "QSoundTrackClass[" + Game("Global/Sound/short.wav") +
                                      "]::PlayTheSound(): Error pDXMusic->pPerformance->PlaySegmentEx()!"));
    EXPECT_EQ(track->isPlaing(), 0);
}

// Set-up failures leave a track that reports itself unusable, each with its line.
TEST_F(TracksTest, PositionalSetUpFailuresLeaveAnUnusableTrack)
{
    struct Case { const char* fault; const char* file; const char* line; };
    const Case cases[] = {
        {"IDirectMusicPerformance8::CreateStandardAudioPath", "tone.wav",
         "QSoundTrackClass::QSoundTrackClass():Error pPerformance->CreateStandardAudioPath()"},
        {"IDirectMusicAudioPath8::GetObjectInPath", "tone.wav",
         "QSoundTrackClass::QSoundTrackClass():Error p3DAudioPath->GetObjectInPath(IID_IDirectSound3DBuffer)"},
        {nullptr, "missing.wav", "QSoundTrackClass::QSoundTrackClass():Error LoadObjectFromFile("},
        {nullptr, "empty_data.wav", "QSoundTrackClass::QSoundTrackClass():Error LoadObjectFromFile("},
    };
    for (const Case& c : cases) {
        if (c.fault) host::test::SetFault(c.fault, 0);
        auto track = Positional(c.file, 0.0);
        host::test::ClearFaults();
        EXPECT_EQ(track->isSoundOk(), 0) << c.line;
        EXPECT_TRUE(HasLine(NewLog(), c.line)) << c.line;
        if (!c.fault || std::string(c.fault) != "IDirectMusicPerformance8::CreateStandardAudioPath")
            EXPECT_NE(track->p3DAudioPath, nullptr);
        else
            EXPECT_EQ(track->p3DAudioPath, nullptr);
    }
    std::string longName(300, 'x');
    Q3DSoundTrackClass tooLong(&Quest_3D.DXMusic, longName.c_str(), 0.0);
    EXPECT_EQ(tooLong.isSoundOk(), 0);
    EXPECT_TRUE(HasLine(NewLog(), "QSoundTrackClass::QSoundTrackClass():Error the name is too long("));
}

// WAV set-up failures: no file, no chunks, a format DirectSound does not play.
TEST_F(TracksTest, WavSetUpFailuresLeaveAnUnusableTrack)
{
    struct Case { const char* file; Lines lines; };
    const Case cases[] = {
        {"missing.wav", {}},
        {"empty_data.wav", {}},
        {"adpcm.wav", {"QWavSoundTrackClass(): Glb::DirectSound->CreateSoundBuffer() Error:", "DSERR_BADFORMAT:     "}},
    };
    for (const Case& c : cases) {
        QWavSoundTrackClass wav(Game(std::string("Global/Sound/") + c.file).c_str());
        EXPECT_EQ(wav.isSoundOk(), 0) << c.file;
        EXPECT_EQ(wav.PlayTheSound(0, 1), 0) << c.file;
        EXPECT_EQ(NewLog(), c.lines) << c.file;
    }
    host::test::SetFault("IDirectSound8::CreateSoundBuffer", DSERR_OUTOFMEMORY);
    QWavSoundTrackClass failed(Game("Global/Sound/tone.wav").c_str());
    host::test::ClearFaults();
    EXPECT_EQ(NewLog(), (Lines{"QWavSoundTrackClass(): Glb::DirectSound->CreateSoundBuffer() Error:",
                               "DSERR_OUTOFMEMORY:   "}));
}

// The WAV reader: chunks found past others and their pad bytes, a data chunk that claims more
// than the file holds read as far as the file goes, and nothing loaded without the chunks.
TEST(QWaveTest, ReadsTheChunksTheFileHolds)
{
    using soundtest::Chunk;
    const auto fmt = soundtest::FmtBytes(1, 1, 22050, 16);
    const std::vector<unsigned char> samples(100, 0x22);
    struct Case { const char* label; std::vector<unsigned char> file; int loaded; DWORD size; };
    const Case cases[] = {
        {"16-byte fmt then data", soundtest::Riff("WAVE", {{"fmt ", 16, fmt}, {"data", 100, samples}}), 1, 100},
        {"odd LIST with its pad first",
         soundtest::Riff("WAVE", {{"LIST", 3, {'a', 'b', 'c'}}, {"fmt ", 16, fmt}, {"data", 100, samples}}), 1, 100},
        {"data longer than the file", soundtest::Riff("WAVE", {{"fmt ", 16, fmt}, {"data", 100000, samples}}), 1, 100},
        {"data of 4 GB claimed", soundtest::Riff("WAVE", {{"fmt ", 16, fmt}, {"data", 0xFFFFFFF0u, samples}}), 1, 100},
        {"empty data", soundtest::Riff("WAVE", {{"fmt ", 16, fmt}, {"data", 0, {}}}), 0, 0},
        {"no data", soundtest::Riff("WAVE", {{"fmt ", 16, fmt}}), 0, 0},
        {"no fmt", soundtest::Riff("WAVE", {{"data", 100, samples}}), 0, 0},
        {"not WAVE", soundtest::Riff("AVI ", {{"fmt ", 16, fmt}, {"data", 100, samples}}), 0, 0},
        {"three bytes", {'R', 'I', 'F'}, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string path = soundtest::WriteFile("wave_case.wav", c.file);
        QWave wave(path.c_str());
        EXPECT_EQ(wave.isLoaded(), c.loaded) << c.label;
        EXPECT_EQ(wave.GetSize(), c.size) << c.label;
        EXPECT_EQ(wave.GetData() != nullptr, c.loaded == 1) << c.label;
        if (c.loaded) {
            EXPECT_EQ(wave.GetFormat()->wFormatTag, WAVE_FORMAT_PCM) << c.label;
            EXPECT_EQ(wave.GetData()[0], 0x22) << c.label;
        }
    }
    QWave missing("no such file.wav");
    EXPECT_EQ(missing.isLoaded(), 0);
}
