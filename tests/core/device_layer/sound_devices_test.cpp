#include "device_test_support.h"

#include "core/globals.h"
#include "platform/bink/bink_sound.h"
#include "platform/dmusic/dmusic_objects.h"
#include "platform/dsound8/dsound_objects.h"
#include "platform/host/host.h"
#include "platform/host/test_controls.h"
#include "script/cube_func.h"

#include <gtest/gtest.h>

extern QDX9_Cube_func Quest_3D;

namespace {

class SoundDevicesTest : public testing::Test {
protected:
    void SetUp() override
    {
        host::test::UseLoopbackAudio();
        devicetest::UseWindow();
        devicetest::UsePrivateLog();
    }
    void TearDown() override
    {
        Quest_3D.ReleaseDirectSound();
        host::test::ClearFaults();
        devicetest::TakeLog();
        EXPECT_EQ(dsound::LiveDirectSoundObjects() + dsound::LiveSoundBuffers(), 0);
        EXPECT_EQ(dmusic::LivePerformances() + dmusic::LiveLoaders(), 0);
        EXPECT_EQ(host::AudioRate(), 0) << "a sound object outlived the release";
    }
};

const char* const kMilesStart = "MilesSoundInit(): <\nGlb::isAIL_SUCCES==FALSE\n";
const char* const kMilesStarted = "Glb::isAIL_SUCCES==TRUE\nMilesSoundInit(): >\n";
const char* const kMilesStop =
    "MilesSoundUnInit(): <\nGlb::isAIL_SUCCES==TRUE\nMilesSoundUnInit(): after AIL_quick_shutdown();\n"
    "Glb::isAIL_SUCCES==FALSE\nMilesSoundUnInit(): >\n";

// The sound start-up makes DirectMusic, DirectSound, the film sound output and the MP3
// library; the release takes them all down, and a second start works as the first.
TEST_F(SoundDevicesTest, StartsAndReleasesEveryDevice)
{
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Quest_3D.InitDirectSound());
        EXPECT_EQ(devicetest::TakeLog(), std::string(kMilesStart) + kMilesStarted +
                                             "QDX9_Cube_Core::InitDirectSound():    Success\n");
        EXPECT_NE(Glb::DirectSound, nullptr);
        EXPECT_NE(Quest_3D.DXMusic.pPerformance, nullptr);
        EXPECT_NE(Quest_3D.DXMusic.pLoader, nullptr);
        EXPECT_EQ(Glb::isAIL_SUCCES, 1);
        EXPECT_TRUE(bink::SoundSystemOpen());
        EXPECT_EQ(dsound::LiveSoundBuffers(), 0) << "the primary buffer is released";

        Quest_3D.ReleaseDirectSound();
        EXPECT_EQ(devicetest::TakeLog(), kMilesStop);
        EXPECT_EQ(Glb::DirectSound, nullptr);
        EXPECT_EQ(Quest_3D.DXMusic.pPerformance, nullptr);
        EXPECT_EQ(Quest_3D.DXMusic.pLoader, nullptr);
        EXPECT_EQ(Glb::isAIL_SUCCES, 0);
        EXPECT_FALSE(bink::SoundSystemOpen()) << "films must not play through the released DirectSound";
        EXPECT_EQ(host::AudioRate(), 0);
    }
    Quest_3D.ReleaseDirectSound();  // again: nothing left to release
    EXPECT_EQ(devicetest::TakeLog(), "MilesSoundUnInit(): <\nGlb::isAIL_SUCCES==FALSE\nGlb::isAIL_SUCCES==FALSE\n"
                                     "MilesSoundUnInit(): >\n");
}

// The direction tables: sine and cosine over 1920 yaw units a turn, the distance factors.
TEST_F(SoundDevicesTest, BuildsTheDirectionTables)
{
    ASSERT_TRUE(Quest_3D.InitDirectSound());
    const QDXMusic& m = Quest_3D.DXMusic;
    EXPECT_FLOAT_EQ(m.SinTable[0], 0.0f);
    EXPECT_FLOAT_EQ(m.CosTable[0], 1.0f);
    EXPECT_FLOAT_EQ(m.SinTable[480], 1.0f);
    EXPECT_NEAR(m.CosTable[480], 0.0f, 1e-6);
    EXPECT_NEAR(m.SinTable[960], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(m.CosTable[960], -1.0f);
    EXPECT_FLOAT_EQ(m.SinTable[1440], -1.0f);
    EXPECT_FLOAT_EQ(m.VolumeTable[0][0], 10.0f);
    EXPECT_FLOAT_EQ(m.VolumeTable[100][100], 0.0f);
    EXPECT_FLOAT_EQ(m.VolumeTable[50][100], 5.0f);
    EXPECT_NEAR(m.VolumeTable[37][59], 7.817f, 1e-5f);
}

// Each failing step logs its line and fails the start; DirectSound is released once and
// left null, the film output is not left holding it, DirectMusic stays for the release.
// Each start follows a successful one, as in a display rebuild.
TEST_F(SoundDevicesTest, EachFailingStepFailsTheStart)
{
    struct Case {
        const char* fault;
        std::string log;
        bool musicStays;
    };
    const std::string prefix = "QDX9_Cube_Core::InitDirectSound(): ";
    const std::string musicFailed = prefix + "DXMusic.Init() Erorr!\n";
    const Case cases[] = {
        {"CoCreateInstance(CLSID_DirectMusicLoader)",
         "QDXMusic::Init(): Error CoCreateInstance(CLSID_DirectMusicLoader,...,pLoader);!!!\n" + musicFailed, false},
        {"CoCreateInstance(CLSID_DirectMusicPerformance)",
         "QDXMusic::Init(): Error CoCreateInstance(CLSID_DirectMusicPerformance,...,pPerformance);!!!\n" + musicFailed,
         false},
        {"IDirectMusicPerformance8::InitAudio", "QDXMusic::Init(): Error pPerformance->InitAudio(...)!!!\n" + musicFailed,
         false},
        {"DirectSoundCreate8", prefix + "Error DirectSoundCreate8()!\n", true},
        {"IDirectSound8::SetCooperativeLevel", prefix + "Error Glb::DirectSound->SetCooperativeLevel()!\n", true},
        {"IDirectSound8::CreateSoundBuffer", prefix + "Error Glb::DirectSound->CreateSoundBuffer()!\n", true},
        {"IDirectSoundBuffer::SetFormat", prefix + "Error pDSBPrimary->SetFormat()!\n", true},
        {"AIL_quick_startup",
         std::string(kMilesStart) + "MilesSoundInit(): Error AIL_quick_startup();!\n" + prefix +
             "Error MilesSoundInit()!\n",
         true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Quest_3D.InitDirectSound());
        Quest_3D.ReleaseDirectSound();
        devicetest::TakeLog();
        host::test::SetFault(c.fault, 0);
        EXPECT_FALSE(Quest_3D.InitDirectSound()) << c.fault;
        host::test::ClearFaults();
        EXPECT_EQ(devicetest::TakeLog(), c.log) << c.fault;
        EXPECT_EQ(Glb::DirectSound, nullptr) << c.fault;
        EXPECT_EQ(dsound::LiveDirectSoundObjects() + dsound::LiveSoundBuffers(), 0) << c.fault;
        EXPECT_FALSE(bink::SoundSystemOpen()) << c.fault;
        EXPECT_EQ(Glb::isAIL_SUCCES, 0) << c.fault;
        EXPECT_EQ(Quest_3D.DXMusic.pPerformance != nullptr, c.musicStays) << c.fault;
        EXPECT_EQ(Quest_3D.DXMusic.pLoader != nullptr, c.musicStays) << c.fault;
        EXPECT_EQ(dmusic::LivePerformances() + dmusic::LiveLoaders(), c.musicStays ? 2 : 0) << c.fault;

        Quest_3D.ReleaseDirectSound();
        devicetest::TakeLog();
        EXPECT_EQ(Quest_3D.DXMusic.pPerformance, nullptr) << c.fault;
        EXPECT_EQ(dmusic::LivePerformances() + dmusic::LiveLoaders(), 0) << c.fault;
        EXPECT_EQ(host::AudioRate(), 0) << c.fault;
    }
}

}  // namespace
