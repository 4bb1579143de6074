#include "../../support/sound_test_support.h"

#include "platform/bink/bink.h"
#include "platform/bink/bink_sound.h"
#include "platform/host/host.h"
#include "platform/host/test_controls.h"

#include <gtest/gtest.h>

namespace {

using soundtest::kRate;
using soundtest::Rms;

// Stands for a DirectSound object: the library only keeps whether one was given.
const UINTa kDirectSound = 0x1234;
HBINK Film(int n) { return reinterpret_cast<HBINK>(std::uintptr_t(0x1000 * n)); }

class BinkSoundTest : public testing::Test {
protected:
    void SetUp() override { soundtest::UseLoopback(); }
    void TearDown() override
    {
        BinkSetSoundSystem(nullptr, 0);
        EXPECT_EQ(host::AudioRate(), 0);
    }
};

// Films have sound only while a DirectSound output is set; taking it back silences later films.
TEST_F(BinkSoundTest, OutputOnlyWhileTheSoundSystemIsSet)
{
    EXPECT_FALSE(bink::SoundTrackOutput::Open(Film(1), 0, 22050, 2));
    EXPECT_EQ(BinkSetSoundSystem(BinkOpenDirectSound, kDirectSound), 1);
    EXPECT_TRUE(bink::SoundSystemOpen());
    EXPECT_TRUE(bink::SoundTrackOutput::Open(Film(1), 0, 22050, 2));
    EXPECT_EQ(BinkSetSoundSystem(BinkOpenDirectSound, 0), 0);
    EXPECT_FALSE(bink::SoundSystemOpen());
    EXPECT_FALSE(bink::SoundTrackOutput::Open(Film(1), 0, 22050, 2));
}

// BinkSetVolume: 32768 is the track's level; a volume set before the output opens holds.
TEST_F(BinkSoundTest, VolumeScalesTheTrackLinearly)
{
    BinkSetSoundSystem(BinkOpenDirectSound, kDirectSound);
    auto tone = soundtest::Sine(kRate, kRate, 0.5, 2);
    auto level = [&](HBINK film, bool setEarly) {
        if (setEarly) BinkSetVolume(film, 0, 16384);
        auto out = bink::SoundTrackOutput::Open(film, 0, kRate, 2);
        EXPECT_TRUE(out);
        if (!out) return 0.0;
        out->Queue(tone.data(), kRate);
        auto mix = host::test::RenderAudio(kRate / 2);
        EXPECT_NEAR(double(out->PlayedFrames()), kRate / 2, 64);
        EXPECT_NEAR(double(out->PendingFrames()), kRate / 2, 64);
        return Rms(mix, 0, 2048);
    };
    const double full = level(Film(1), false);
    ASSERT_GT(full, 0.1);
    EXPECT_NEAR(level(Film(2), true) / full, 0.5, 0.01);
    bink::ForgetFilm(Film(2));
    EXPECT_NEAR(level(Film(2), false) / full, 1.0, 0.01) << "forgotten with the film";
}

// Running dry and being fed again plays on; what was heard is not heard again.
TEST_F(BinkSoundTest, PlaysOnAfterRunningDry)
{
    BinkSetSoundSystem(BinkOpenDirectSound, kDirectSound);
    auto out = bink::SoundTrackOutput::Open(Film(1), 0, kRate, 1);
    ASSERT_TRUE(out);
    auto tone = soundtest::Sine(kRate / 10, kRate, 0.5);
    out->Queue(tone.data(), kRate / 10);
    auto mix = host::test::RenderAudio(kRate / 5);
    EXPECT_LT(Rms(mix, 0, kRate * 15 / 100), 1e-4);
    EXPECT_EQ(out->PlayedFrames(), kRate / 10);
    out->Queue(tone.data(), kRate / 10);
    mix = host::test::RenderAudio(kRate / 5);
    EXPECT_GT(Rms(mix, 0, 0, kRate / 20), 0.1);
    EXPECT_LT(Rms(mix, 0, kRate * 15 / 100), 1e-4);
    EXPECT_EQ(out->PlayedFrames(), kRate / 5);
}

}  // namespace
