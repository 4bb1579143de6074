#include "../../support/sound_test_support.h"

#include "platform/dsound8/dsound.h"
#include "platform/dsound8/dsound_objects.h"
#include "platform/host/host.h"
#include "platform/host/test_controls.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace {

using soundtest::kRate;
using soundtest::Rms;

class DirectSoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        soundtest::UseLoopback();
        ASSERT_EQ(DirectSoundCreate8(nullptr, &ds_, nullptr), DS_OK);
        ASSERT_EQ(ds_->SetCooperativeLevel(soundtest::Window(), DSSCL_EXCLUSIVE), DS_OK);
    }
    void TearDown() override
    {
        for (IDirectSoundBuffer* b : buffers_) b->Release();
        if (ds_) ds_->Release();
        host::test::ClearFaults();
        EXPECT_EQ(dsound::LiveSoundBuffers(), 0);
        EXPECT_EQ(dsound::LiveDirectSoundObjects(), 0);
        EXPECT_EQ(host::AudioRate(), 0) << "the device stays open after everything was released";
    }

    // A secondary buffer holding the samples, as the WAV tracks make theirs.
    IDirectSoundBuffer* Buffer(const std::vector<std::int16_t>& samples, int channels, int rate = 22050,
                               DWORD flags = DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY)
    {
        WAVEFORMATEX format{WAVE_FORMAT_PCM, WORD(channels), DWORD(rate), DWORD(rate * channels * 2),
                            WORD(channels * 2), 16, 0};
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = flags;
        desc.dwBufferBytes = DWORD(samples.size() * 2);
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        if (!buffer) return nullptr;
        buffers_.push_back(buffer);
        void *p1, *p2;
        DWORD n1, n2;
        EXPECT_EQ(buffer->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
        std::memcpy(p1, samples.data(), n1);
        EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
        return buffer;
    }

    IDirectSound8* ds_ = nullptr;
    std::vector<IDirectSoundBuffer*> buffers_;
};

// Volumes are hundredths of a decibel: -2000 is a tenth of the amplitude, -10000 silence.
TEST_F(DirectSoundTest, VolumeScalesTheAmplitudeByTenToTheVolumeOver2000)
{
    IDirectSoundBuffer* b = Buffer(soundtest::Sine(22050, 22050, 0.5), 1);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    host::test::RenderAudio(4096);
    const double full = Rms(host::test::RenderAudio(8192), 0);
    ASSERT_GT(full, 0.05);
    struct Case { LONG volume; double ratio; };
    const Case cases[] = {{-2000, 0.1}, {-600, 0.501187}, {0, 1.0}, {DSBVOLUME_MIN, 0.0}};
    for (const Case& c : cases) {
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        host::test::RenderAudio(4096);  // past the gain ramp
        auto mix = host::test::RenderAudio(8192);
        EXPECT_NEAR(Rms(mix, 0) / full, c.ratio, 0.01) << c.volume;
        EXPECT_NEAR(Rms(mix, 1) / full, c.ratio, 0.01) << c.volume;
    }
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    IDirectSoundBuffer* plain = Buffer(soundtest::Sine(100, 22050, 0.5), 1, 22050, 0);
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
}

// A buffer played once falls silent and reports stopped; a looping one goes on.
TEST_F(DirectSoundTest, PlayedOnceEndsLoopingRepeats)
{
    const int frames = 2205;  // 0.1 s at 22050 Hz
    for (bool loop : {false, true}) {
        IDirectSoundBuffer* b = Buffer(soundtest::Sine(frames, 22050, 0.5), 1);
        ASSERT_TRUE(b);
        ASSERT_EQ(b->Play(0, 0, loop ? DSBPLAY_LOOPING : 0), DS_OK);
        DWORD status = 0;
        ASSERT_EQ(b->GetStatus(&status), DS_OK);
        EXPECT_EQ(status, loop ? DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING) : DWORD(DSBSTATUS_PLAYING)) << loop;
        auto mix = host::test::RenderAudio(kRate * 3 / 10);  // 0.3 s
        EXPECT_GT(Rms(mix, 0, 0, kRate / 20), 0.1) << loop;
        const double late = Rms(mix, 0, kRate * 15 / 100, kRate * 3 / 10);
        if (loop) {
            EXPECT_GT(late, 0.1);
        } else {
            EXPECT_LT(late, 1e-4);
        }
        ASSERT_EQ(b->GetStatus(&status), DS_OK);
        EXPECT_EQ(status, loop ? DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING) : 0u) << loop;
        ASSERT_EQ(b->Stop(), DS_OK);
        ASSERT_EQ(b->GetStatus(&status), DS_OK);
        EXPECT_EQ(status, 0u);
        EXPECT_LT(Rms(host::test::RenderAudio(4096), 0, 1024), 1e-4) << loop;
    }
}

// Play starts from the position set, in bytes; the left channel of a stereo buffer stays left.
TEST_F(DirectSoundTest, PlayStartsAtTheCurrentPositionAndKeepsStereoSides)
{
    std::vector<std::int16_t> samples(size_t(22050) * 2, 0);  // 0.5 s of silence, then 0.5 s left only
    auto tone = soundtest::Sine(11025, 22050, 0.5);
    for (size_t i = 0; i < tone.size(); ++i) samples[(11025 + i) * 2] = tone[i];
    IDirectSoundBuffer* b = Buffer(samples, 2);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->SetCurrentPosition(11025 * 4), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    auto mix = host::test::RenderAudio(kRate / 10);
    EXPECT_GT(Rms(mix, 0, 256), 0.1);
    EXPECT_LT(Rms(mix, 1, 256), 1e-4);
    EXPECT_EQ(b->SetCurrentPosition(22050 * 4), DSERR_INVALIDPARAM);
}

// A lock that runs past the end of the buffer wraps into a second part at its start.
TEST_F(DirectSoundTest, LockWrapsAtTheEnd)
{
    IDirectSoundBuffer* b = Buffer(std::vector<std::int16_t>(100, 0), 1);
    ASSERT_TRUE(b);
    void *p1, *p2;
    DWORD n1, n2;
    ASSERT_EQ(b->Lock(150, 100, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 50u);
    EXPECT_EQ(n2, 50u);
    EXPECT_EQ(static_cast<char*>(p2) + 150, static_cast<char*>(p1));
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    EXPECT_EQ(b->Lock(200, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 201, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
}

// The buffer descriptions the program can meet, and what DirectSound answers.
TEST_F(DirectSoundTest, CreateSoundBufferRefusesWhatItCannotPlay)
{
    struct Case {
        const char* what;
        WORD tag, channels, bits, blockAlign;
        DWORD bytes;
        bool noFormat;
        HRESULT expected;
    };
    const Case cases[] = {
        {"16-bit stereo", 1, 2, 16, 4, 400, false, DS_OK},
        {"8-bit mono", 1, 1, 8, 1, 400, false, DS_OK},
        {"ADPCM", 2, 1, 4, 256, 400, false, DSERR_BADFORMAT},
        {"three channels", 1, 3, 16, 6, 400, false, DSERR_BADFORMAT},
        {"24 bit", 1, 2, 24, 6, 400, false, DSERR_BADFORMAT},
        {"block alignment off", 1, 2, 16, 3, 400, false, DSERR_INVALIDPARAM},
        {"below the smallest size", 1, 1, 8, 1, 3, false, DSERR_INVALIDPARAM},
        {"no format", 1, 1, 8, 1, 400, true, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        WAVEFORMATEX format{c.tag, c.channels, 22050, DWORD(22050 * c.blockAlign), c.blockAlign, c.bits, 0};
        DSBUFFERDESC desc{};
        desc.dwSize = 36;
        desc.dwFlags = 0x1C0;
        desc.dwBufferBytes = c.bytes;
        desc.lpwfxFormat = c.noFormat ? nullptr : &format;
        IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
        EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected) << c.what;
        EXPECT_EQ(buffer != nullptr, c.expected == DS_OK) << c.what;
        if (buffer) buffer->Release();
    }
    host::test::SetFault("IDirectSound8::CreateSoundBuffer", DSERR_OUTOFMEMORY);
    WAVEFORMATEX format{1, 1, 22050, 22050, 1, 8, 0};
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), 0, 100, 0, &format, {}};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_OUTOFMEMORY);
    EXPECT_EQ(buffer, nullptr);
}

// An extensible format record of integer PCM plays as plain PCM; other sub-formats do not.
TEST_F(DirectSoundTest, ExtensibleFormatsOfIntegerSamples)
{
    const GUID kFloat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    struct Case { const char* what; WORD channels, bits, cbSize, validBits; GUID sub; HRESULT expected; };
    const Case cases[] = {
        {"8-bit mono", 1, 8, 22, 8, KSDATAFORMAT_SUBTYPE_PCM, DS_OK},
        {"16-bit stereo", 2, 16, 22, 16, KSDATAFORMAT_SUBTYPE_PCM, DS_OK},
        {"valid bits left 0", 1, 16, 22, 0, KSDATAFORMAT_SUBTYPE_PCM, DS_OK},
        {"float samples", 1, 16, 22, 16, kFloat, DSERR_BADFORMAT},
        {"more valid bits than stored", 1, 16, 22, 24, KSDATAFORMAT_SUBTYPE_PCM, DSERR_BADFORMAT},
        {"no extensible block", 1, 16, 0, 16, KSDATAFORMAT_SUBTYPE_PCM, DSERR_BADFORMAT},
        {"24 bit", 2, 24, 22, 24, KSDATAFORMAT_SUBTYPE_PCM, DSERR_BADFORMAT},
    };
    for (const Case& c : cases) {
        const WORD align = WORD(c.channels * c.bits / 8);
        WAVEFORMATEXTENSIBLE ext{{WAVE_FORMAT_EXTENSIBLE, c.channels, 22050, DWORD(22050 * align), align, c.bits, c.cbSize},
                                 {c.validBits}, 0, c.sub};
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, 4410u * align, 0, &ext.Format, {}};
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected) << c.what;
        if (buffer) buffer->Release();
    }

    // The samples of an extensible 16-bit stereo buffer are heard as those of a plain one.
    const auto samples = soundtest::Sine(22050, 22050, 0.5, 2);
    WAVEFORMATEXTENSIBLE ext{{WAVE_FORMAT_EXTENSIBLE, 2, 22050, 88200, 4, 16, 22}, {16}, 3, KSDATAFORMAT_SUBTYPE_PCM};
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, DWORD(samples.size() * 2), 0, &ext.Format, {}};
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    buffers_.push_back(buffer);
    void *p1, *p2;
    DWORD n1, n2;
    ASSERT_EQ(buffer->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
    std::memcpy(p1, samples.data(), n1);
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    host::test::RenderAudio(2048);
    const auto mix = host::test::RenderAudio(8192);
    EXPECT_NEAR(Rms(mix, 0), 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(Rms(mix, 1), 0.5 / std::sqrt(2.0), 0.02);
}

// The primary buffer: one per DirectSound, its format set only at priority level or above.
TEST_F(DirectSoundTest, PrimaryBufferFormatNeedsPriority)
{
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, {}};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    IDirectSoundBuffer* again = nullptr;
    ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &again, nullptr), DS_OK);
    EXPECT_EQ(again, primary);
    again->Release();
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    WAVEFORMATEX odd = format;
    odd.nBlockAlign = 2;
    EXPECT_EQ(primary->SetFormat(&odd), DSERR_INVALIDPARAM);
    ASSERT_EQ(ds_->SetCooperativeLevel(soundtest::Window(), DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
    desc.dwBufferBytes = 100;
    IDirectSoundBuffer* sized = nullptr;
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &sized, nullptr), DSERR_INVALIDPARAM);
    primary->Release();
    EXPECT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DSERR_INVALIDPARAM);
}

}  // namespace
