#include "../../support/sound_test_support.h"

#include "platform/dmusic/dmusic_objects.h"
#include "platform/dmusic/dmusici.h"
#include "platform/host/host.h"
#include "platform/host/test_controls.h"
#include "platform/win32/com.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using soundtest::kRate;
using soundtest::Rms;

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class DirectMusicTest : public testing::Test {
protected:
    void SetUp() override
    {
        soundtest::UseLoopback();
        ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader8,
                                   reinterpret_cast<void**>(&loader_)),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC,
                                   IID_IDirectMusicPerformance8, reinterpret_cast<void**>(&performance_)),
                  S_OK);
        ASSERT_EQ(performance_->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_DYNAMIC_3D, 64, DMUS_AUDIOF_ALL,
                                          nullptr),
                  S_OK);
    }
    void TearDown() override
    {
        for (IUnknown* o : objects_) o->Release();
        if (performance_) {
            performance_->Stop(nullptr, nullptr, 0, 0);
            performance_->CloseDown();
            performance_->Release();
        }
        if (loader_) loader_->Release();
        host::test::ClearFaults();
        EXPECT_EQ(dmusic::LivePerformances() + dmusic::LiveLoaders() + dmusic::LiveAudioPaths() +
                      dmusic::LiveSegments(),
                  0);
        EXPECT_EQ(host::AudioRate(), 0) << "the device stays open after everything was released";
    }

    // A positional track as the engine sets one up: its own path, its 3-D buffer, the WAV.
    struct Track {
        IDirectMusicAudioPath8* path = nullptr;
        IDirectSound3DBuffer* buffer = nullptr;
        IDirectMusicSegment8* segment = nullptr;
    };
    Track Make(const std::vector<unsigned char>& wav, const char* name)
    {
        Track t;
        EXPECT_EQ(performance_->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_3D, 64, TRUE, &t.path), S_OK);
        if (!t.path) return t;
        objects_.push_back(t.path);
        EXPECT_EQ(t.path->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, GUID_NULL, 0,
                                          IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&t.buffer)),
                  S_OK);
        if (t.buffer) objects_.push_back(t.buffer);
        std::wstring file = Wide(soundtest::WriteFile(name, wav));
        EXPECT_EQ(loader_->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, file.data(),
                                              reinterpret_cast<void**>(&t.segment)),
                  S_OK);
        if (t.segment) {
            objects_.push_back(t.segment);
            EXPECT_EQ(t.segment->Download(performance_), S_OK);
            t.segment->SetRepeats(DMUS_SEG_REPEAT_INFINITE);
        }
        return t;
    }
    HRESULT Play(const Track& t)
    {
        return performance_->PlaySegmentEx(t.segment, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr, nullptr,
                                           t.path);
    }

    IDirectMusicLoader8* loader_ = nullptr;
    IDirectMusicPerformance8* performance_ = nullptr;
    std::vector<IUnknown*> objects_;
};

// A sound at the listener's right (+x in DirectSound's space) is heard on the right only,
// one at the left on the left; two paths play at the same time.
TEST_F(DirectMusicTest, PositionsPlaceTheSoundLeftAndRight)
{
    Track right = Make(soundtest::Wav(soundtest::Sine(22050, 22050, 0.5), 1, 22050), "right.wav");
    Track left = Make(soundtest::Wav(soundtest::Sine(22050, 22050, 0.25), 1, 22050), "left.wav");
    ASSERT_TRUE(right.buffer && right.segment && left.buffer && left.segment);
    ASSERT_EQ(right.buffer->SetPosition(1.0f, 0.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(Play(right), S_OK);
    host::test::RenderAudio(2048);
    auto mix = host::test::RenderAudio(8192);
    EXPECT_GT(Rms(mix, 1), 0.1);
    EXPECT_LT(Rms(mix, 0), 0.01 * Rms(mix, 1));

    ASSERT_EQ(left.buffer->SetPosition(-1.0f, 0.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(Play(left), S_OK);
    host::test::RenderAudio(2048);
    mix = host::test::RenderAudio(8192);
    EXPECT_NEAR(Rms(mix, 0) / Rms(mix, 1), 0.5, 0.02) << "each side hears its own sound";
    EXPECT_EQ(performance_->IsPlaying(left.segment, nullptr), S_OK);
    EXPECT_EQ(performance_->IsPlaying(right.segment, nullptr), S_OK);
}

// The default distance law: full level up to distance 1, then 1/distance; in front of the
// listener (+z) both sides hear the same.
TEST_F(DirectMusicTest, LevelFollowsOneOverDistance)
{
    Track t = Make(soundtest::Wav(soundtest::Sine(22050, 22050, 0.5), 1, 22050), "tone.wav");
    ASSERT_TRUE(t.buffer && t.segment);
    ASSERT_EQ(t.buffer->SetPosition(0.0f, 0.0f, 1.0f, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(Play(t), S_OK);
    host::test::RenderAudio(2048);
    auto mix = host::test::RenderAudio(8192);
    const double atOne = Rms(mix, 1);
    ASSERT_GT(atOne, 0.05);
    EXPECT_NEAR(Rms(mix, 0) / atOne, 1.0, 0.01);
    struct Case { float x, z; double ratio; };
    const Case cases[] = {{0, 0.5f, 1.0}, {0, 2, 0.5}, {0, 4, 0.25}, {0, 11, 1.0 / 11}, {0, -2, 0.5}};
    for (const Case& c : cases) {
        ASSERT_EQ(t.buffer->SetPosition(c.x, 0.0f, c.z, DS3D_IMMEDIATE), DS_OK);
        host::test::RenderAudio(4096);
        mix = host::test::RenderAudio(8192);
        EXPECT_NEAR(Rms(mix, 1) / atOne, c.ratio, 0.01) << "z " << c.z;
        EXPECT_NEAR(Rms(mix, 0) / atOne, c.ratio, 0.01) << "z " << c.z;
    }
}

// A stereo WAV on a 3-D path is heard mixed to mono, where it is placed.
TEST_F(DirectMusicTest, StereoWavesAreMixedDownAndPlaced)
{
    auto mono = soundtest::Sine(22050, 22050, 0.5);
    std::vector<std::int16_t> stereo(mono.size() * 2, 0);
    for (size_t i = 0; i < mono.size(); ++i) stereo[i * 2] = mono[i];  // left channel only
    Track t = Make(soundtest::Wav(stereo, 2, 22050), "stereo.wav");
    ASSERT_TRUE(t.buffer && t.segment);
    ASSERT_EQ(t.buffer->SetPosition(1.0f, 0.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(Play(t), S_OK);
    host::test::RenderAudio(2048);
    auto mix = host::test::RenderAudio(8192);
    EXPECT_GT(Rms(mix, 1), 0.05);
    EXPECT_LT(Rms(mix, 0), 0.01 * Rms(mix, 1));
}

// Repeats 0 plays once and then IsPlaying answers S_FALSE; infinite repeats go on until StopEx.
TEST_F(DirectMusicTest, RepeatsAndStop)
{
    Track t = Make(soundtest::Wav(soundtest::Sine(2205, 22050, 0.5), 1, 22050), "short.wav");  // 0.1 s
    ASSERT_TRUE(t.segment);
    t.segment->SetRepeats(0);
    ASSERT_EQ(Play(t), S_OK);
    EXPECT_EQ(performance_->IsPlaying(t.segment, nullptr), S_OK) << "playing at once";
    auto mix = host::test::RenderAudio(kRate / 5);
    EXPECT_GT(Rms(mix, 0, 0, kRate / 20), 0.05);
    EXPECT_LT(Rms(mix, 0, kRate * 3 / 20), 1e-4);
    EXPECT_EQ(performance_->IsPlaying(t.segment, nullptr), S_FALSE);

    t.segment->SetRepeats(DMUS_SEG_REPEAT_INFINITE);
    ASSERT_EQ(Play(t), S_OK);
    mix = host::test::RenderAudio(kRate / 2);
    EXPECT_GT(Rms(mix, 0, kRate * 4 / 10), 0.05);
    EXPECT_EQ(performance_->IsPlaying(t.segment, nullptr), S_OK);
    ASSERT_EQ(performance_->StopEx(t.segment, 0, 0), S_OK);
    EXPECT_EQ(performance_->IsPlaying(t.segment, nullptr), S_FALSE);
    EXPECT_LT(Rms(host::test::RenderAudio(4096), 0, 1024), 1e-4);
}

// Broken or unsuitable WAVs fail to load as segments; nothing is made for them.
TEST_F(DirectMusicTest, LoaderRefusesBrokenWaves)
{
    using soundtest::Chunk;
    auto pcm = soundtest::PcmBytes(soundtest::Sine(100, 22050, 0.5));
    auto fmt = soundtest::FmtBytes(1, 1, 22050, 16);
    struct Case { const char* name; std::vector<unsigned char> bytes; bool loads; };
    const Case cases[] = {
        {"good.wav", soundtest::Riff("WAVE", {{"fmt ", 16, fmt}, {"data", 200, pcm}}), true},
        {"no_data.wav", soundtest::Riff("WAVE", {{"fmt ", 16, fmt}}), false},
        {"no_fmt.wav", soundtest::Riff("WAVE", {{"data", 200, pcm}}), false},
        {"avi.wav", soundtest::Riff("AVI ", {{"fmt ", 16, fmt}, {"data", 200, pcm}}), false},
        {"adpcm.wav", soundtest::Riff("WAVE", {{"fmt ", 16, soundtest::FmtBytes(2, 1, 22050, 4)}, {"data", 200, pcm}}), false},
        {"short_fmt.wav", soundtest::Riff("WAVE", {{"fmt ", 8, std::vector<unsigned char>(fmt.begin(), fmt.begin() + 8)}, {"data", 200, pcm}}), false},
        {"empty.wav", {}, false},
        {"text.wav", {'h', 'e', 'l', 'l', 'o'}, false},
    };
    for (const Case& c : cases) {
        std::wstring file = Wide(soundtest::WriteFile(c.name, c.bytes));
        IDirectMusicSegment8* segment = nullptr;
        HRESULT hr = loader_->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, file.data(),
                                                 reinterpret_cast<void**>(&segment));
        EXPECT_EQ(SUCCEEDED(hr), c.loads) << c.name;
        EXPECT_EQ(segment != nullptr, c.loads) << c.name;
        if (segment) segment->Release();
    }
    std::wstring missing = L"/nonexistent/missing.wav";
    IDirectMusicSegment8* segment = nullptr;
    EXPECT_EQ(loader_->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, missing.data(),
                                          reinterpret_cast<void**>(&segment)),
              DMUS_E_LOADER_FAILEDOPEN);
}

// The extensible format block of integer samples is read as the plain PCM it is; another
// sub-format, or a block cut short, is refused.
TEST_F(DirectMusicTest, ExtensibleWavesOfIntegerSamplesLoad)
{
    // Each of ffmpeg's files is heard at the level of the same samples under a plain format.
    auto level = [&](const std::vector<unsigned char>& wav, const std::string& name) {
        Track t = Make(wav, name.c_str());
        if (!t.buffer || !t.segment) return -1.0;
        t.buffer->SetPosition(0.0f, 0.0f, 1.0f, DS3D_IMMEDIATE);
        if (Play(t) != S_OK) return -1.0;
        host::test::RenderAudio(2048);
        const double rms = Rms(host::test::RenderAudio(8192), 0);
        performance_->StopEx(t.segment, 0, 0);
        host::test::RenderAudio(2048);
        return rms;
    };
    for (const char* name : {"ext_u8_mono.wav", "ext_s16_stereo.wav"}) {
        SCOPED_TRACE(name);
        FILE* f = std::fopen((std::string(VELM_SOUND_FIXTURES) + "/" + name).c_str(), "rb");
        ASSERT_TRUE(f);
        std::vector<unsigned char> bytes;
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
        ASSERT_GT(bytes.size(), 44u);
        ASSERT_EQ(bytes[0x14] | (bytes[0x15] << 8), WAVE_FORMAT_EXTENSIBLE);  // as ffmpeg wrote it
        const std::string text(bytes.begin(), bytes.end());
        const std::size_t data = text.find("data");
        ASSERT_NE(data, std::string::npos);
        std::vector<unsigned char> plainFmt(bytes.begin() + 0x14, bytes.begin() + 0x14 + 16);
        plainFmt[0] = WAVE_FORMAT_PCM;
        plainFmt[1] = 0;
        const std::vector<unsigned char> samples(bytes.begin() + data + 8, bytes.end());
        const double plain = level(soundtest::Riff("WAVE", {{"fmt ", 16, plainFmt},
                                                            {"data", std::uint32_t(samples.size()), samples}}),
                                   std::string("plain_") + name);
        ASSERT_GT(plain, 0.02);
        EXPECT_NEAR(level(bytes, name) / plain, 1.0, 0.01);
    }

    auto pcm = soundtest::PcmBytes(soundtest::Sine(100, 22050, 0.5));
    auto extensible = [](const GUID& sub, WORD cbSize, WORD validBits) {
        std::vector<unsigned char> fmt = soundtest::FmtBytes(WAVE_FORMAT_EXTENSIBLE, 1, 22050, 16);
        WAVEFORMATEXTENSIBLE ext{};
        std::memcpy(&ext, fmt.data(), 16);
        ext.Format.cbSize = cbSize;
        ext.Samples.wValidBitsPerSample = validBits;
        ext.dwChannelMask = 4;
        ext.SubFormat = sub;
        const auto* p = reinterpret_cast<const unsigned char*>(&ext);
        return std::vector<unsigned char>(p, p + sizeof ext);
    };
    const GUID kFloat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    struct Case { const char* name; std::vector<unsigned char> fmt; bool loads; };
    const Case cases[] = {
        {"ext_pcm.wav", extensible(KSDATAFORMAT_SUBTYPE_PCM, 22, 16), true},
        {"ext_12_of_16_bits.wav", extensible(KSDATAFORMAT_SUBTYPE_PCM, 22, 12), true},
        {"ext_float.wav", extensible(kFloat, 22, 16), false},
        {"ext_more_valid_bits.wav", extensible(KSDATAFORMAT_SUBTYPE_PCM, 22, 20), false},
        {"ext_short_cbsize.wav", extensible(KSDATAFORMAT_SUBTYPE_PCM, 0, 16), false},
        {"ext_block_cut.wav", [&] { auto f = extensible(KSDATAFORMAT_SUBTYPE_PCM, 22, 16); f.resize(18); return f; }(),
         false},
    };
    for (const Case& c : cases) {
        auto bytes = soundtest::Riff("WAVE", {{"fmt ", std::uint32_t(c.fmt.size()), c.fmt}, {"data", 200, pcm}});
        std::wstring file = Wide(soundtest::WriteFile(c.name, bytes));
        IDirectMusicSegment8* segment = nullptr;
        HRESULT hr = loader_->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, file.data(),
                                                 reinterpret_cast<void**>(&segment));
        EXPECT_EQ(SUCCEEDED(hr), c.loads) << c.name;
        if (segment) segment->Release();
    }
}

// A data chunk that declares more than the file holds gives the samples that are there.
TEST_F(DirectMusicTest, TruncatedDataPlaysWhatThereIs)
{
    auto pcm = soundtest::PcmBytes(soundtest::Sine(2205, 22050, 0.5));  // 0.1 s present
    Track t = Make(soundtest::Riff("WAVE", {{"fmt ", 16, soundtest::FmtBytes(1, 1, 22050, 16)},
                                            {"data", 2205 * 2 * 10, pcm}}),
                   "truncated.wav");
    ASSERT_TRUE(t.segment);
    t.segment->SetRepeats(0);
    ASSERT_EQ(Play(t), S_OK);
    auto mix = host::test::RenderAudio(kRate / 5);
    EXPECT_GT(Rms(mix, 0, 0, kRate / 20), 0.05);
    EXPECT_LT(Rms(mix, 0, kRate * 3 / 20), 1e-4) << "no noise past the data";
}

// Paths and their buffers fail as the switchboard says, and the performance refuses work
// before InitAudio and after CloseDown.
TEST_F(DirectMusicTest, FailuresAndLifecycle)
{
    host::test::SetFault("IDirectMusicPerformance8::CreateStandardAudioPath", 0);
    IDirectMusicAudioPath8* path = nullptr;
    EXPECT_FALSE(SUCCEEDED(performance_->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_3D, 64, TRUE, &path)));
    EXPECT_EQ(path, nullptr);
    host::test::ClearFaults();
    ASSERT_EQ(performance_->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_3D, 64, TRUE, &path), S_OK);
    objects_.push_back(path);
    host::test::SetFault("IDirectMusicAudioPath8::GetObjectInPath", 0);
    IDirectSound3DBuffer* buffer = nullptr;
    EXPECT_FALSE(SUCCEEDED(path->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, GUID_NULL, 0,
                                                 IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&buffer))));
    EXPECT_EQ(buffer, nullptr);
    host::test::ClearFaults();

    IDirectMusicPerformance8* fresh = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC, IID_IDirectMusicPerformance8,
                               reinterpret_cast<void**>(&fresh)),
              S_OK);
    IDirectMusicAudioPath8* early = nullptr;
    EXPECT_EQ(fresh->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_3D, 64, TRUE, &early), DMUS_E_NOT_INIT);
    host::test::SetFault("IDirectMusicPerformance8::InitAudio", 0);
    EXPECT_FALSE(SUCCEEDED(fresh->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_DYNAMIC_3D, 64, DMUS_AUDIOF_ALL,
                                            nullptr)));
    fresh->Release();

    Track t = Make(soundtest::Wav(soundtest::Sine(2205, 22050, 0.5), 1, 22050), "after.wav");
    performance_->CloseDown();
    EXPECT_FALSE(SUCCEEDED(Play(t)));
}

}  // namespace
