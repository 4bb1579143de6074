// The audio settings rows on a real (loopback) sound device: each of the three volumes the
// rows set is heard in the mix of its own test sound, and the values are in "Settings.ini"
// after the shut-down's write.
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "script/cube_func.h"
#include "offscreen_game.h"
#include "../support/sound_test_support.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

int Cmd(QFuncPtr f)
{
    char a[4][8] = {};
    return (Quest_3D.*f)(a[0], a[1], a[2], a[3]);
}

void Repeat(QFuncPtr f, int times)
{
    for (int i = 0; i < times; ++i) Cmd(f);
}

// Both channels' level over a stretch of the mix after a frame (which starts the sounds
// asked for) and after the volume has settled.
double Level()
{
    Quest_3D.PostRender();
    host::test::RenderAudio(soundtest::kRate / 2);
    const std::vector<float> mix = host::test::RenderAudio(soundtest::kRate / 2);
    return soundtest::Rms(mix, 0) + soundtest::Rms(mix, 1);
}

class AudioSettingsTest : public ::testing::Test {
protected:
    // The suite's game directory lives while the suite runs: every test program process
    // would otherwise leave one behind in /tmp for each suite of the program.
    static void TearDownTestSuite() { game_.reset(); }

    static void SetUpTestSuite()
    {
        game_ = std::make_unique<TempDir>();
        presenttest::MakeGame(game_->path());
        // The three sounds the settings screen plays while it is open.
        const auto wav = soundtest::Wav(soundtest::Sine(22050 * 10, 22050, 0.5), 1, 22050);
        for (const char* name : {"Part1/Step.wav", "Part3/VeterNew.wav"}) {
            const fs::path file = fs::path(game_->path()) / "Global/Sound" / name;
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        }
        const std::string mp3 = "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=441:duration=10 -ac 2 "
                                "-ar 44100 -c:a libmp3lame -b:a 128k " +
                                (*game_ / "Music/Test.mp3");
        fs::create_directories(*game_ / "Music");
        ASSERT_EQ(std::system(mp3.c_str()), 0);
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(presenttest::StartMainObject(game_->path()));
        Glb::isOFF_MP3_SOUND = 0;
    }

    void TearDown() override { presenttest::StopMainObject(); }

    static inline std::unique_ptr<TempDir> game_;
};

}  // namespace

// With the other two rows at 0, each row's volume alone decides the level of the mix: silent
// at 0, louder at full than at the value the row is left on; the three values left on the
// rows are the ones the settings file holds after the shut-down's write.
TEST_F(AudioSettingsTest, EachRowsVolumeIsHeardAndStored)
{
    Glb::Sound_MP3Volume = Glb::Sound_Volume = Glb::Env_Volume = 100;
    Cmd(&QDX9_Cube_func::F_Pzl_Audio_Init);
    EXPECT_GT(Level(), 0.01);

    struct Row {
        const char* name;
        QFuncPtr down, up;
        int left;
    };
    const Row rows[] = {
        {"music", &QDX9_Cube_func::F_Pzl_Audio_MP3Left, &QDX9_Cube_func::F_Pzl_Audio_MP3Rght, 35},
        {"sounds", &QDX9_Cube_func::F_Pzl_Audio_SndLeft, &QDX9_Cube_func::F_Unnamed_SndVolumeUp, 70},
        {"environment", &QDX9_Cube_func::F_Pzl_Audio_EnvSndLeft, &QDX9_Cube_func::F_Pzl_Audio_EnvSndRght, 85},
    };
    for (const Row& row : rows) Repeat(row.down, 20);
    EXPECT_LT(Level(), 1e-4) << "all three at 0";

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Repeat(row.up, 20);
        const double full = Level();
        EXPECT_GT(full, 0.01);
        Repeat(row.down, (100 - row.left) / 5);
        const double left = Level();
        EXPECT_LT(left, full * 0.95);
        EXPECT_GT(left, 1e-6);
        Repeat(row.down, 20);
        EXPECT_LT(Level(), 1e-4);
    }
    for (const Row& row : rows) Repeat(row.up, row.left / 5);
    EXPECT_EQ(Glb::Sound_MP3Volume, 35);
    EXPECT_EQ(Glb::Sound_Volume, 70);
    EXPECT_EQ(Glb::Env_Volume, 85);
    Cmd(&QDX9_Cube_func::F_Pzl_Audio_Apply);
    EXPECT_LT(Level(), 1e-4) << "Apply stops the test sounds";

    // The shut-down's order: the release chain (sound, input and display go), then the
    // settings file, written in text mode.
    fs::remove(*game_ / "Settings.ini");
    Quest_3D.QDX9_Cube::Release();
    Quest_3D.StoreSettins();
    const std::string want = "Resolution=1024;\r\nScreenBits=32;\r\nAudioVolum=70;\r\nMPEG3Volum=35;\r\n"
                             "EnvVolum=85;\r\nSubTitres=" +
                             std::to_string(Glb::isSubTitresOn) + ";\r\n";
    EXPECT_EQ(ReadWholeFile(*game_ / "Settings.ini"), want);
}
