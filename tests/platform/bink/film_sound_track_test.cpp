#include "platform/bink/bink.h"
#include "platform/bink/bink_file.h"
#include "platform/bink/bink_sound.h"
#include "platform/host/host.h"
#include "platform/host/test_controls.h"
#include "../../support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kDeviceRate = 44100;
const UINTa kDirectSound = 0x1234;
HBINK Film() { return reinterpret_cast<HBINK>(std::uintptr_t(0x7000)); }

// A Bink file of `frames` flat 16x16 frames at 25 a second, with a silent track of that
// rate and channel count when rate is not 0.
std::vector<std::uint8_t> MakeFilm(const TempDir& dir, int frames, int rate, int channels)
{
    std::string yuv;
    for (int f = 0; f < frames; ++f) yuv += std::string(256, char(16 + f)) + std::string(128, char(128));
    WriteWholeFile(dir / "film.yuv", yuv);
    std::string command = std::string(VELM_BINARY_DIR) + "/tools/velm-bink '" + (dir / "film.bik") +
                          "' --yuv 16x16 --fps 25";
    if (rate) command += " --audio-silence " + std::to_string(rate) + ":" + std::to_string(channels);
    command += " '" + (dir / "film.yuv") + "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string bytes = ReadWholeFile(dir / "film.bik");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

class FilmSoundTrackTest : public testing::Test {
protected:
    void SetUp() override
    {
        host::test::UseLoopbackAudio(kDeviceRate);
        BinkSetSoundSystem(BinkOpenDirectSound, kDirectSound);
    }
    void TearDown() override { BinkSetSoundSystem(nullptr, 0); }

    std::unique_ptr<bink::FilmSoundTrack> Open(const std::vector<std::uint8_t>& bytes, std::string& error)
    {
        std::string readError;
        EXPECT_TRUE(bink::ReadBinkFileInfo(bytes, info_, readError)) << readError;
        return bink::FilmSoundTrack::Open(Film(), bytes, info_, 0, error);
    }

    bink::BinkFileInfo info_;
};

// The track is heard at the pace of the sound device: what has been heard is the film's
// clock, and the track ends with its last packet heard. 50 frames at 25 a second with
// 1920 samples of 48 kHz each make two seconds.
TEST_F(FilmSoundTrackTest, PlaysTheWholeTrackAtTheDevicesPace)
{
    for (int channels : {1, 2}) {
        TempDir dir;
        const auto bytes = MakeFilm(dir, 50, 48000, channels);
        std::string error;
        auto track = Open(bytes, error);
        ASSERT_TRUE(track) << error;
        EXPECT_EQ(track->Rate(), 48000);
        EXPECT_EQ(track->Channels(), channels);
        EXPECT_TRUE(track->Playing());
        EXPECT_EQ(track->HeardSeconds(), 0.0);

        auto mix = host::test::RenderAudio(kDeviceRate / 2);
        EXPECT_NEAR(track->HeardSeconds(), 0.5, 0.03) << channels;
        EXPECT_TRUE(track->Playing());
        double peak = 0.0;
        for (float v : mix) peak = std::max(peak, double(std::fabs(v)));
        EXPECT_LT(peak, 1e-4) << "a silent track is heard as silence";

        host::test::RenderAudio(kDeviceRate * 2);
        EXPECT_NEAR(track->HeardSeconds(), 2.0, 0.03) << channels;
        EXPECT_FALSE(track->Playing()) << channels;
    }
}

// A paused track stands still; its clock with it.
TEST_F(FilmSoundTrackTest, APausedTrackHoldsItsClock)
{
    TempDir dir;
    const auto bytes = MakeFilm(dir, 50, 48000, 2);
    std::string error;
    auto track = Open(bytes, error);
    ASSERT_TRUE(track) << error;
    host::test::RenderAudio(kDeviceRate / 4);
    track->Pause(true);
    const double held = track->HeardSeconds();
    host::test::RenderAudio(kDeviceRate / 2);
    EXPECT_NEAR(track->HeardSeconds(), held, 0.01);
    track->Pause(false);
    host::test::RenderAudio(kDeviceRate / 4);
    EXPECT_NEAR(track->HeardSeconds(), held + 0.25, 0.03);
}

// No track, or no sound output: no sound track, and why.
TEST_F(FilmSoundTrackTest, OpensOnlyWithATrackAndAnOutput)
{
    TempDir dir;
    std::string error;
    EXPECT_FALSE(Open(MakeFilm(dir, 5, 0, 0), error));
    EXPECT_EQ(error, "the film has no audio track 0");

    TempDir other;
    const auto bytes = MakeFilm(other, 5, 22050, 1);
    BinkSetSoundSystem(nullptr, 0);
    error.clear();
    EXPECT_FALSE(Open(bytes, error));
    EXPECT_EQ(error, "no sound output");
}

}  // namespace
