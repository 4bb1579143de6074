// The sound rows, called as the interpreter calls them, and heard on the loopback device.
#include "../../media/sound/sound_level_support.h"

#include "media/sound/sound_track_3d.h"
#include "media/sound/wav_sound_track.h"

#include <cstring>

using namespace soundlevel;

namespace {

class SoundCommandsTest : public SoundLevelTest {
protected:
    using Row = int (QDX9_Cube_func::*)(char*, char*, char*, char*);
    // Calls the row with writable copies of the arguments, as the interpreter does.
    static int Call(Row row, const char* a = "", const char* b = "", const char* c = "", const char* d = "")
    {
        char p[4][256];
        const char* in[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i) std::snprintf(p[i], sizeof p[i], "%s", in[i]);
        return (Quest_3D.*row)(p[0], p[1], p[2], p[3]);
    }
    static QSoundStruct& Sound() { return Quest_3D.Sound; }
    static void Frame() { Quest_3D.PostRender(); }
    static double Loudness(double seconds)
    {
        const std::vector<float> mix = Mix(seconds);
        return soundtest::Rms(mix, 0) + soundtest::Rms(mix, 1);
    }
    void TearDown() override
    {
        Quest_3D.pOnRender = nullptr;
        Glb::isOFF_MP3_SOUND = 0;
        SoundLevelTest::TearDown();
    }
};

using F = QDX9_Cube_func;

// Every sound row answers FUNC_NEXT, also for names that match nothing.
TEST_F(SoundCommandsTest, EveryRowLetsTheScriptGoOn)
{
    const Row rows[] = {&F::F_StartSound,          &F::F_SetSoundVolume_And_Pan,   &F::F_StopSound,
                        &F::F_StartMP3,            &F::F_Unnamed_MP3Volume,        &F::F_Unnamed_StopMP3,
                        &F::F_StartNoise,          &F::F_StopNoise,                &F::F_StartBackgroundSound,
                        &F::F_SetBackgroundSoundVolume, &F::F_StopBackgroundSound};
    for (Row row : rows) EXPECT_EQ(Call(row, "$\\nothing.wav", "x", "y", "z"), FUNC_NEXT);
    Frame();
    EXPECT_EQ(Sound().Sounds.Size() + Sound().BkgndSounds.Size() + Sound().MP3Players.Size(), 0);
}

// A looped sound without direction at full volume is heard until stopped; a single one is
// deleted after its end; a second start with SOUND_CYCLE changes only volume and direction.
TEST_F(SoundCommandsTest, StartSoundLoopedOrOnce)
{
    Call(&F::F_StartSound, "$\\tone.wav", "1000", "0", "sound_cycle");
    Call(&F::F_StartSound, "$\\short.wav", "480", "-10");
    ASSERT_EQ(Sound().Sounds.Size(), 2);
    QSoundTrackClass* loop = Sound().Sounds[0];
    QSoundTrackClass* once = Sound().Sounds[1];
    EXPECT_EQ(loop->Direction, 2000);
    EXPECT_EQ(loop->Volume, 0);
    Frame();
    EXPECT_EQ(once->isFon, 0);
    EXPECT_GT(Loudness(1.5), 0.1);
    Frame();
    ASSERT_EQ(Sound().Sounds.Size(), 1) << "the single sound went after its end";
    EXPECT_EQ(Sound().Sounds[0], loop);
    EXPECT_EQ(loop->isPlaing(), 1) << "the looped one plays on";

    Call(&F::F_StartSound, "$\\short.wav", "100", "-20");
    Call(&F::F_StartSound, "$\\short.wav", "100", "-20", "SOUND_CYCLE");
    Frame();
    Mix(0.5);
    Frame();
    EXPECT_EQ(Sound().Sounds.Size(), 1) << "played once and gone";
    Call(&F::F_StartSound, "$\\tone.wav", "240", "-30");
    EXPECT_EQ(Sound().Sounds.Size(), 1);
    EXPECT_EQ(loop->Volume, -30);
    EXPECT_EQ(loop->Direction, 480);
    EXPECT_EQ(loop->isFon, 1) << "a looping sound stays one";
}

// Directions outside one turn (960 half-units is a whole turn, -5 just short of the start)
// are placed as the same place within the turn, never read outside the direction tables.
TEST_F(SoundCommandsTest, DirectionsOutsideOneTurnArePlacedWithinIt)
{
    Call(&F::F_StartSound, "$\\tone.wav", "960", "0", "SOUND_CYCLE");
    Call(&F::F_StartSound, "$\\stereo.wav", "-5", "0", "SOUND_CYCLE");
    EXPECT_EQ(Sound().Sounds[0]->Direction, 1920);
    EXPECT_EQ(Sound().Sounds[1]->Direction, -10);
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderCubeScene;
    for (double yaw : {0.0, 1919.0, 5.0}) {
        Glb::X_x = yaw;
        for (int i = 0; i < 4; ++i) Frame();  // placed by the cube scene's position step
    }
    EXPECT_GT(Loudness(0.3), 0.1);
    Call(&F::F_SetSoundVolume_And_Pan, "$\\tone.wav", "-960", "0");
    EXPECT_EQ(Sound().Sounds[0]->Direction, -1920);
    Frame();
}

// A sound started and stopped by one script, and a moving animation's sound stopped by
// StopSound() in the same run, leave nothing freed in a queue or an animation.
TEST_F(SoundCommandsTest, StartThenStopInOneRunLeavesNoFreedTrack)
{
    Call(&F::F_StartSound, "$\\tone.wav", "0", "0", "SOUND_CYCLE");
    Call(&F::F_StartSound, "$\\short.wav");
    Call(&F::F_StopSound, "$\\tone.wav");
    EXPECT_EQ(Sound().Sounds.Size(), 1);
    EXPECT_EQ(Sound().StartSoundsLoop.Size(), 0);
    Call(&F::F_StopSound);
    EXPECT_EQ(Sound().Sounds.Size(), 0);
    EXPECT_EQ(Sound().StartSounds.Size(), 0);
    Frame();  // nothing freed is started (the sanitizer build tells)
    Call(&F::F_StartBackgroundSound, "$\\tone.wav", "-10");
    Call(&F::F_StartBackgroundSound, "$\\short.wav", "0");
    Call(&F::F_StopBackgroundSound);
    EXPECT_EQ(Sound().BkgndSounds.Size() + Sound().StartSoundsBkgnd.Size(), 0);
    Frame();
}

// SetSoundVolume_And_Pan starts a positional sound that does not play again, looping, and
// places it; a WAV track of the same list only gets its volume.
TEST_F(SoundCommandsTest, SetSoundVolumeAndPanRestartsOnlyPositionalTracks)
{
    Call(&F::F_StartSound, "$\\short.wav", "0", "0");
    Frame();
    Mix(0.5);
    QSoundTrackClass* track = Sound().Sounds[0];
    track->isFon = 1;  // kept in the list though it ended
    Frame();
    ASSERT_EQ(Sound().Sounds.Size(), 1);
    ASSERT_EQ(track->isPlaing(), 0);
    Call(&F::F_SetSoundVolume_And_Pan, "$\\SHORT.wav", "240", "-40");
    EXPECT_EQ(track->isPlaing(), 1) << "started again";
    EXPECT_EQ(track->Volume, -40);
    EXPECT_EQ(track->Direction, 480);
    Mix(0.5);
    EXPECT_EQ(track->isPlaing(), 1) << "looping";

    auto* wav = new QWavSoundTrackClass(Game("Global\\Sound\\tone.wav").c_str());
    Sound().Sounds.Add(wav);
    Call(&F::F_SetSoundVolume_And_Pan, Game("Global\\Sound\\tone.wav").c_str(), "100", "-50");
    EXPECT_EQ(wav->isPlaing(), 0) << "a WAV track is not restarted";
    EXPECT_EQ(wav->Direction, 2000);
    Call(&F::F_StopSound);
}

// The background sound's volume row changes the first track of the name only.
TEST_F(SoundCommandsTest, BackgroundSoundVolume)
{
    Call(&F::F_StartBackgroundSound, "$\\tone.wav", "-10");
    Call(&F::F_SetBackgroundSoundVolume, "$\\TONE.WAV", "-60");
    Call(&F::F_SetBackgroundSoundVolume, "$\\other.wav", "0");
    ASSERT_EQ(Sound().BkgndSounds.Size(), 1);
    EXPECT_EQ(Sound().BkgndSounds[0]->Volume, -60);
}

// The music rows: a new volume stops a fade where it is; the stop row with an empty file
// and DOWNING clears all players through the five-pass fade-down.
TEST_F(SoundCommandsTest, MusicRows)
{
    Call(&F::F_StartMP3, "$\\tone_3s.mp3", "-20", "growing");
    ASSERT_EQ(Sound().MP3Players.Size(), 1);
    QMP3PlayerClass* mp3 = Sound().MP3Players[0];
    EXPECT_EQ(mp3->Growing, 1);
    Call(&F::F_Unnamed_MP3Volume, "$\\tone_3s.mp3", "-50");
    EXPECT_EQ(mp3->Growing, 0);
    EXPECT_FLOAT_EQ(mp3->FadeStartTime, -1.0f);
    EXPECT_FLOAT_EQ(mp3->FadeRate, 0.0f);
    EXPECT_EQ(mp3->Volume, -50);

    Call(&F::F_StartMP3, "$\\tone_2s.mp3", "0");
    Call(&F::F_Unnamed_StopMP3, "$\\tone_2s.mp3", "downing");
    ASSERT_EQ(Sound().MP3Players.Size(), 2);
    EXPECT_EQ(Sound().MP3Players[1]->Growing, -1) << "faded out";
    Call(&F::F_Unnamed_StopMP3, "$\\tone_3s.mp3");
    EXPECT_EQ(Sound().MP3Players.Size(), 1) << "deleted at once";
    NewLog();
    Call(&F::F_Unnamed_StopMP3, "", "DOWNING");
    EXPECT_EQ(Sound().MP3Players.Size(), 0);
}

// With OFF_MP3_SOUND the music rows and StartNoise change nothing.
TEST_F(SoundCommandsTest, NothingWithMP3SoundOff)
{
    Call(&F::F_StartMP3, "$\\tone_3s.mp3", "-20");
    ASSERT_EQ(Sound().MP3Players.Size(), 1);
    Glb::isOFF_MP3_SOUND = 1;
    Call(&F::F_StartMP3, "$\\tone_2s.mp3", "0");
    Call(&F::F_Unnamed_MP3Volume, "$\\tone_3s.mp3", "-90");
    Call(&F::F_Unnamed_StopMP3);
    Call(&F::F_StartNoise, "One", "0");
    EXPECT_EQ(Sound().MP3Players.Size(), 1);
    EXPECT_EQ(Sound().MP3Players[0]->Volume, -20);
    EXPECT_EQ(Quest_3D.Noise.NoiseBlockName[0], '\0');
    Glb::isOFF_MP3_SOUND = 0;
    Call(&F::F_StartNoise, "One", "-10");
    EXPECT_STREQ(Quest_3D.Noise.NoiseBlockName, "One");
    Call(&F::F_StopNoise);
    Call(&F::F_Unnamed_StopMP3);
}

}  // namespace
