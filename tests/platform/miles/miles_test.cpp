#include "../../support/sound_test_support.h"

#include "platform/host/host.h"
#include "platform/host/test_controls.h"
#include "platform/miles/mss.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using soundtest::kRate;
using soundtest::Rms;

// Tones of amplitude 1/8, as ffmpeg makes them.
const std::string kTone = std::string(VELM_SOUND_FIXTURES) + "/tone_3s.mp3";          // 44.1 kHz stereo
const std::string kMonoTone = std::string(VELM_SOUND_FIXTURES) + "/tone_2s_mono.mp3";  // 22.05 kHz mono

class MilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        soundtest::UseLoopback();
        ASSERT_EQ(AIL_quick_startup(1, 0, 44100, 16, 2), 1);
    }
    void TearDown() override
    {
        for (HAUDIO a : clips_) AIL_quick_unload(a);
        AIL_quick_shutdown();
        host::test::ClearFaults();
        EXPECT_EQ(host::AudioRate(), 0) << "the device stays open after shut-down";
    }
    HAUDIO Load(const std::string& file)
    {
        HAUDIO a = AIL_quick_load(file.c_str());
        if (a) clips_.push_back(a);
        return a;
    }
    std::vector<HAUDIO> clips_;
};

// Length and position in milliseconds are those of the file's samples; a clip played once
// ends with QSTAT_DONE.
TEST_F(MilesTest, LengthAndPositionFollowTheFile)
{
    struct Case { const std::string* file; S32 length; };
    for (const Case& c : {Case{&kTone, 3000}, Case{&kMonoTone, 2000}}) {
        HAUDIO a = Load(*c.file);
        ASSERT_NE(a, nullptr) << *c.file;
        EXPECT_EQ(AIL_quick_ms_length(a), c.length) << *c.file;
        EXPECT_EQ(AIL_quick_status(a), U32(QSTAT_LOADED));
        EXPECT_EQ(AIL_quick_ms_position(a), 0);
        ASSERT_EQ(AIL_quick_play(a, 1), 1);
        EXPECT_EQ(AIL_quick_status(a), U32(QSTAT_PLAYING));
        auto mix = host::test::RenderAudio(kRate);
        EXPECT_NEAR(AIL_quick_ms_position(a), 1000, 15) << *c.file;
        EXPECT_GT(Rms(mix, 0, kRate / 10), 0.02) << *c.file;
        host::test::RenderAudio(kRate * (c.length - 1000) / 1000 - kRate / 20);
        EXPECT_EQ(AIL_quick_status(a), U32(QSTAT_PLAYING)) << "not yet at the end";
        mix = host::test::RenderAudio(kRate / 5);
        EXPECT_EQ(AIL_quick_status(a), U32(QSTAT_DONE)) << *c.file;
        EXPECT_LT(Rms(mix, 0, kRate / 10), 1e-4) << *c.file;
    }
}

// A start position set before play is where the sound starts; out of the file it is 0.
TEST_F(MilesTest, PlayStartsAtThePositionSet)
{
    HAUDIO a = Load(kTone);
    ASSERT_NE(a, nullptr);
    AIL_quick_set_ms_position(a, 1500);
    EXPECT_EQ(AIL_quick_ms_position(a), 1500);
    ASSERT_EQ(AIL_quick_play(a, 0), 1);
    host::test::RenderAudio(kRate / 2);
    EXPECT_NEAR(AIL_quick_ms_position(a), 2000, 15);
    AIL_quick_set_ms_position(a, 2900);  // while playing
    host::test::RenderAudio(kRate / 5);
    EXPECT_NEAR(AIL_quick_ms_position(a), 100, 15) << "looped round to the start";
    AIL_quick_halt(a);
    AIL_quick_set_ms_position(a, 5000);
    EXPECT_EQ(AIL_quick_ms_position(a), 0);
}

// Loop count 0 goes on for ever; halt stops it where it was.
TEST_F(MilesTest, LoopsForEverUntilHalted)
{
    HAUDIO a = Load(kTone);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(AIL_quick_play(a, 0), 1);
    auto mix = host::test::RenderAudio(kRate * 4);
    EXPECT_EQ(AIL_quick_status(a), U32(QSTAT_PLAYING));
    EXPECT_NEAR(AIL_quick_ms_position(a), 1000, 15);
    for (size_t at = kRate * 29 / 10; at < kRate * 31 / 10; at += kRate / 100)
        EXPECT_GT(Rms(mix, 0, at, at + kRate / 100), 0.02) << "a gap at the seam, " << at;
    AIL_quick_halt(a);
    const S32 at = AIL_quick_ms_position(a);
    EXPECT_NEAR(at, 1000, 15);
    EXPECT_EQ(AIL_quick_status(a), U32(QSTAT_DONE));
    EXPECT_LT(Rms(host::test::RenderAudio(4096), 0, 1024), 1e-4);
    EXPECT_EQ(AIL_quick_ms_position(a), at);
}

// The volume is a linear factor that takes effect at once.
TEST_F(MilesTest, VolumeIsALinearFactor)
{
    HAUDIO a = Load(kTone);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(AIL_quick_play(a, 0), 1);
    host::test::RenderAudio(4096);
    const double full = Rms(host::test::RenderAudio(8192), 0);
    ASSERT_GT(full, 0.02);
    for (float v : {0.7f, 0.5f, 0.0f}) {
        AIL_quick_set_volume(a, v, 0.5f);
        host::test::RenderAudio(4096);
        EXPECT_NEAR(Rms(host::test::RenderAudio(8192), 0) / full, v, 0.01) << v;
    }
}

// What cannot be played is refused: no handle, no play.
TEST_F(MilesTest, RefusesWhatItCannotPlay)
{
    EXPECT_EQ(Load("/nonexistent/none.mp3"), nullptr);
    EXPECT_EQ(Load(soundtest::WriteFile("text.mp3", {'n', 'o', 't', ' ', 'm', 'p', '3'})), nullptr);
    EXPECT_EQ(Load(soundtest::WriteFile("empty.mp3", {})), nullptr);
    // Files that are no MP3 although a decoder searching them finds frame-like bytes: a WAV
    // renamed (ffmpeg's, then one of our own), the same behind an ID3 tag, a lone frame
    // header before other bytes.
    EXPECT_EQ(Load(std::string(VELM_SOUND_FIXTURES) + "/wav_renamed.mp3"), nullptr);
    const auto wav = soundtest::Wav(soundtest::Sine(22050, 22050, 0.9), 1, 22050);
    std::vector<unsigned char> tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0};
    tagged.insert(tagged.end(), wav.begin(), wav.end());
    std::vector<unsigned char> lone = {0xFF, 0xFB, 0x90, 0x64};  // MPEG 1 layer 3, 128 kbit/s, 44.1 kHz
    lone.resize(2000, 0x55);
    for (const auto& [name, bytes] : {std::pair{"wav.mp3", wav}, std::pair{"tagged_wav.mp3", tagged},
                                      std::pair{"lone_header.mp3", lone}})
        EXPECT_EQ(Load(soundtest::WriteFile(name, bytes)), nullptr) << name;
    HAUDIO a = Load(kTone);
    ASSERT_NE(a, nullptr);
    host::test::SetFault("AIL_quick_play", 0);
    EXPECT_EQ(AIL_quick_play(a, 1), 0);
    host::test::ClearFaults();
    // After shut-down handles stay valid but play nothing; unload still frees them.
    AIL_quick_shutdown();
    EXPECT_EQ(AIL_quick_play(a, 1), 0);
    EXPECT_EQ(AIL_quick_status(a), U32(QSTAT_DONE));
    EXPECT_EQ(Load(kTone), nullptr) << "nothing loads before start-up";
    host::test::SetFault("AIL_quick_startup", 0);
    EXPECT_EQ(AIL_quick_startup(1, 0, 44100, 16, 2), 0);
}

}  // namespace
