/*
 * Builds the game directory that the sound tests share and brings the main object up and down
 * around each test. The directory is filled by the first suite that asks for it and stays for the
 * later ones, while the main object, its window and its sound devices are made anew in SetUp and
 * released in TearDown. Volumes, MP3 switches, faults and the clock are process-wide, so both ends
 * put them back. NewLog remembers how far the log has been read, so a test compares only the lines
 * it caused.
 */
#include "sound_level_support.h"

#include "core/util/random.h"
#include "platform/dmusic/dmusic_objects.h"
#include "platform/dsound8/dsound_objects.h"
#include "platform/host/host.h"
#include "../../support/game_fixture.h"
#include "../../support/main_object_support.h"

#include <filesystem>

namespace soundlevel {

namespace fs = std::filesystem;

namespace {

void Put(const std::string& relative, const std::vector<unsigned char>& bytes)
{
    const std::string path = *SoundLevelTest::game_ / relative;
    fs::create_directories(fs::path(path).parent_path());
    WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

void CopyTone(const char* from, const std::string& relative)
{
    const std::string path = *SoundLevelTest::game_ / relative;
    fs::create_directories(fs::path(path).parent_path());
    fs::copy_file(std::string(VELM_SOUND_FIXTURES) + "/" + from, path, fs::copy_options::overwrite_existing);
}

}  // namespace

void SoundLevelTest::SetUpTestSuite()
{
    // The directory is a static of the base class, so suites derived from it find it filled and
    // return here.
    if (game_) return;
    game_ = std::make_unique<TempDir>();
    CopyGameFixtureTo(game_->path());
    using soundtest::Sine;
    using soundtest::Wav;
    Put("Global/Sound/tone.wav", Wav(Sine(22050, 22050, 0.5), 1, 22050));
    Put("Global/Sound/short.wav", Wav(Sine(4410, 22050, 0.5), 1, 22050));
    Put("Global/Sound/stereo.wav", Wav(Sine(22050, 22050, 0.5, 2), 2, 22050));
    Put("Global/Sound/empty_data.wav",
        soundtest::Riff("WAVE", {{"fmt ", 16, soundtest::FmtBytes(1, 1, 22050, 16)}, {"data", 0, {}}}));
    // Format tag 2 with 4 bits: the chunks are well formed, so the refusal comes from
    // CreateSoundBuffer and not from the WAV reader.
    Put("Global/Sound/adpcm.wav",
        soundtest::Riff("WAVE", {{"fmt ", 16, soundtest::FmtBytes(2, 1, 22050, 4)},
                                 {"data", 64, std::vector<unsigned char>(64, 0x11)}}));
    CopyTone("tone_3s.mp3", "Music/tone_3s.mp3");
    CopyTone("tone_2s_mono.mp3", "Music/tone_2s.mp3");
    CopyTone("tone_3s.mp3", "Music/tone_b.mp3");
    CopyTone("tone_2s_mono.mp3", "Music/tone_c.mp3");
    Put("Music/Broken.mp3", std::vector<unsigned char>(4000, 0x55));
    CopyTone("tone_2s_mono.mp3", "Music/Noises/One/only.mp3");
    // The mixed case tests the listing: by upper-cased name a.mp3 comes before B.MP3, by plain
    // byte order it would come after.
    CopyTone("tone_2s_mono.mp3", "Music/Noises/Two/B.MP3");
    CopyTone("tone_2s_mono.mp3", "Music/Noises/Two/a.mp3");
    Put("Music/Noises/Two/notes.txt", {'x'});
    Put("Music/Noises/Empty/notes.txt", {'x'});
    Put("Music/Noises/AFile", {'x'});
}

void SoundLevelTest::SetUp()
{
    soundtest::UseLoopback();
    Glb::Sound_Volume = Glb::Sound_MP3Volume = Glb::Env_Volume = Glb::Noise_MP3Volume = 100;
    RebuildMainObjectIn(game_->path());
    host::test::ClearFaults();
    host::test::UseManualClock(true);
    Glb::ResolutionNum = 2;
    Glb::ScreenBitsNum = 1;
    // A fatal failure here skips the test body, but googletest still calls TearDown.
    ASSERT_TRUE(Quest_3D.CreateAppWindow(Glb::ResolutionNum));
    ASSERT_TRUE(Quest_3D.InitDirectSound());
    Glb::isDEBUG_MP3_SOUND = 0;
    Glb::isOFF_MP3_SOUND = 0;
    srand_(1234);
    // Drops the start-up lines, so that a test's first NewLog returns only its own.
    NewLog();
}

void SoundLevelTest::TearDown()
{
    // The noise and the sounds go before the devices they play on; the counts below then show any
    // object left alive.
    Quest_3D.Noise.Stop();
    Quest_3D.Sound.Release();
    Quest_3D.ReleaseDirectSound();
    DestroyWindow(Glb::hWnd);
    UnregisterClassA("Velm_Window_Class", Glb::hInstance);
    MSG msg;
    // Messages left in the thread's queue would otherwise reach the next test's window loop.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    Glb::isDEBUG_MP3_SOUND = 0;
    Glb::isOFF_MP3_SOUND = 0;
    Glb::Sound_Volume = Glb::Sound_MP3Volume = Glb::Env_Volume = Glb::Noise_MP3Volume = 100;
    Glb::ViewRestriction.Clear();  // the restore test sets it
    host::test::ClearFaults();
    host::test::UseManualClock(false);
    EXPECT_EQ(dsound::LiveSoundBuffers(), 0);
    EXPECT_EQ(dmusic::LiveAudioPaths() + dmusic::LiveSegments(), 0);
    EXPECT_EQ(host::AudioRate(), 0) << "a sound object outlived the release";
}

std::string SoundLevelTest::Game(const std::string& relative)
{
    std::string rest = relative;
    for (char& c : rest)
        if (c == '/') c = '\\';
    return game_->path() + "\\" + rest;
}

Lines SoundLevelTest::NewLog()
{
    Lines all = LinesOf(ReadWholeFile(*game_ / "dump.log"));
    // A log shorter than the count was begun again: with 40 lines read and 3 there now, all 3 are
    // new.
    if (all.size() < logLines_) logLines_ = 0;
    Lines fresh(all.begin() + long(logLines_), all.end());
    logLines_ = all.size();
    return fresh;
}

std::vector<float> SoundLevelTest::Mix(double seconds, bool service)
{
    return host::test::RenderAudio(int(seconds * soundtest::kRate), service);
}

bool HasLine(const Lines& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace soundlevel
