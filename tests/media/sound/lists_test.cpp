// The sound lists and the sound operations of the main object, with the frame's sound steps.
#include "sound_level_support.h"

#include "core/log.h"
#include "media/sound/sound_track_3d.h"
#include "platform/win32/com_object.h"

#include <cmath>

using namespace soundlevel;

namespace {

// Counts the placements a track sends to its 3-D buffer.
class CountingBuffer final : public win32::ComObject<IDirectSound3DBuffer> {
public:
    HRESULT SetPosition(D3DVALUE px, D3DVALUE, D3DVALUE pz, DWORD) override
    {
        x = px;
        z = pz;
        ++calls;
        return DS_OK;
    }
    float x = 0, z = 0;
    int calls = 0;
};

class ListsTest : public SoundLevelTest {
protected:
    QSoundStruct& Sound() { return Quest_3D.Sound; }
    static std::string SoundFile(const char* name) { return Game(std::string("Global/Sound/") + name); }
    static std::string Music(const char* name) { return Game(std::string("Music/") + name); }
    static void Frame() { Quest_3D.PostRender(); }
    // Replaces the track's 3-D buffer by a counter (the track takes the counter's reference).
    static CountingBuffer* Count(QSoundTrackClass* track)
    {
        auto* positional = dynamic_cast<Q3DSoundTrackClass*>(track);
        auto* counter = new CountingBuffer;
        positional->pDSB->Release();
        positional->pDSB = counter;
        return counter;
    }
    void TearDown() override
    {
        Quest_3D.pOnRender = nullptr;
        SoundLevelTest::TearDown();
    }
};

const Lines kSoundReleaseLines = {
    "  QSoundStruct::Release(): <",
    "    QSoundStruct::Release(): MP3Players.Clear();",
    "    QSoundStruct::Release(): StartSoundAVIs. UnSize();",
    "    QSoundStruct::Release(): StartSoundsLoop.UnSize();",
    "    QSoundStruct::Release(): StartSounds.    UnSize();",
    "    QSoundStruct::Release(): Sounds.Clear();",
    "    QSoundStruct::Release(): StartSoundsBkgnd.UnSize();",
    "    QSoundStruct::Release(): BkgndSounds.Clear();",
    "  QSoundStruct::Release(): >",
};

}  // namespace

// A second start of a sound of the same name only changes its volume and direction.
TEST_F(ListsTest, StartSoundTwiceKeepsOneTrack)
{
    Quest_3D.StartSound("$\\tone.wav", 100.0, -20, 0);
    Quest_3D.StartSound("$\\TONE.wav", 200.0, -50, 1);
    ASSERT_EQ(Sound().Sounds.Size(), 1);
    QSoundTrackClass* track = Sound().Sounds[0];
    EXPECT_EQ(std::string(track->TrackName), SoundFile("tone.wav")) << "'$' is the game's Global\\Sound";
    EXPECT_EQ(track->Volume, -50);
    EXPECT_EQ(track->Direction, 400);
    EXPECT_EQ(track->isFon, 0) << "the first start made it a single-play sound";
    EXPECT_EQ(Sound().StartSounds.Size(), 1);
    EXPECT_EQ(Sound().StartSoundsLoop.Size(), 0);
}

// A single-play sound stays until it has played and ended (before the first frame it counts
// as playing), then the frame deletes it and its name is free again.
TEST_F(ListsTest, SinglePlaySoundIsKeptUntilPlayedThenDeleted)
{
    Quest_3D.StartSound("$\\short.wav", 0.0, 0, 0);
    ASSERT_EQ(Sound().Sounds.Size(), 1);
    Sound().Sounds.DeleteNoFonFinished();
    EXPECT_EQ(Sound().Sounds.Size(), 1) << "not started yet";
    Frame();
    EXPECT_EQ(Sound().StartSounds.Size(), 0);
    ASSERT_EQ(Sound().Sounds.Size(), 1);
    EXPECT_GT(soundtest::Rms(Mix(0.1), 0), 0.05) << "heard after the frame";
    Frame();
    EXPECT_EQ(Sound().Sounds.Size(), 1) << "still playing";
    Mix(0.2);
    Frame();
    EXPECT_EQ(Sound().Sounds.Size(), 0);
    Quest_3D.StartSound("$\\short.wav", 0.0, 0, 0);
    EXPECT_EQ(Sound().StartSounds.Size(), 1) << "started anew";
}

// A failed start of a single-play sound does not keep its name busy.
TEST_F(ListsTest, AFailedSinglePlayStartFreesItsName)
{
    Quest_3D.StartSound("$\\tone.wav", 0.0, 0, 0);
    host::test::SetFault("IDirectMusicPerformance8::PlaySegmentEx", 0);
    Frame();
    host::test::ClearFaults();
    Frame();
    EXPECT_EQ(Sound().Sounds.Size(), 0);
}

// Sounds stopped before the frame that would start them leave their queues as well.
TEST_F(ListsTest, StartAndStopBeforeAFrameLeavesNoQueuedTrack)
{
    Quest_3D.StartSound("$\\tone.wav", 0.0, 0, 0);
    Quest_3D.StartSound("$\\short.wav", 0.0, 0, 1);
    Quest_3D.StartSound("$\\stereo.wav", 0.0, 0, 1);
    Quest_3D.StartBackgroundSound("$\\tone.wav", 0);
    Quest_3D.StartBackgroundSound("$\\short.wav", 0);
    Quest_3D.StopSound("$\\TONE.WAV");
    Quest_3D.StopSound("$\\short.wav");
    Quest_3D.StopBackgroundSound("");
    EXPECT_EQ(Sound().StartSounds.Size(), 0);
    ASSERT_EQ(Sound().StartSoundsLoop.Size(), 1);
    EXPECT_EQ(std::string(Sound().StartSoundsLoop[0]->TrackName), SoundFile("stereo.wav"));
    EXPECT_EQ(Sound().StartSoundsBkgnd.Size(), 0);
    Quest_3D.StopSound("");
    EXPECT_EQ(Sound().StartSoundsLoop.Size(), 0);
    Quest_3D.StopSound("nothing.wav");
    Frame();
    EXPECT_LT(soundtest::Rms(Mix(0.1), 0), 1e-5);
}

// Missing and unplayable files make no track, each with its line; the lists stay as they were.
TEST_F(ListsTest, SoundsThatCannotBeMadeAreLoggedAndDropped)
{
    Quest_3D.StartSound("$\\missing.wav", 0.0, 0, 1);
    Quest_3D.StartBackgroundSound("$\\adpcm.wav", 0);
    Quest_3D.StartBackgroundSound("$\\missing.wav", 0);
    EXPECT_EQ(Sound().Sounds.Size() + Sound().BkgndSounds.Size() + Sound().StartSoundsLoop.Size() +
                  Sound().StartSoundsBkgnd.Size(),
              0);
    const Lines log = NewLog();
    EXPECT_TRUE(HasLine(log, "StartSound(): Error Create new Q3DSoundTrackClass(" + SoundFile("missing.wav") + ")!!!"));
    EXPECT_TRUE(HasLine(log, "DSERR_BADFORMAT:     "));
    EXPECT_TRUE(HasLine(log, "StartBackgroundSound(): Error Create new QWavSoundTrackClass(" + SoundFile("adpcm.wav") +
                                 ")!!!"));
    EXPECT_TRUE(HasLine(log, "StartBackgroundSound(): Error Create new QWavSoundTrackClass(" +
                                 SoundFile("missing.wav") + ")!!!"));
    EXPECT_EQ(Quest_3D.StartMP3("$\\missing.mp3", 0, 0, 1000), 0);
    EXPECT_EQ(Quest_3D.StartMP3("$\\Broken.mp3", 0, 0, 0), 0);
    EXPECT_EQ(Sound().MP3Players.Size(), 0);
    const Lines mp3 = NewLog();
    EXPECT_TRUE(HasLine(mp3, "QDX9_Cube_AnimSound::StartMP3($\\missing.mp3,0,0,1000): Error pMP3->PlayClip();!"));
    EXPECT_TRUE(HasLine(mp3, "QDX9_Cube_AnimSound::StartMP3($\\Broken.mp3,0,0,0): Error pMP3->PlayClip_RandomPos();!"));
    const std::string tooLong = "$\\" + std::string(270, 'm') + ".mp3";
    EXPECT_EQ(Quest_3D.StartMP3(tooLong.c_str(), 0, 0, 0), 0);
    EXPECT_TRUE(HasLine(NewLog(), "QDX9_Cube_AnimSound::StartMP3(" + tooLong + ",0,0,0): Error the name is too long!"));
    Quest_3D.StartSound(("$\\" + std::string(270, 's') + ".wav").c_str(), 0.0, 0, 0);
    EXPECT_EQ(Sound().Sounds.Size(), 0);
    EXPECT_TRUE(HasLine(NewLog(), "QSoundTrackClass::QSoundTrackClass():Error the name is too long("));
}

// The frame starts each queue its way: single-play and looping positional sounds placed for
// the view before and after the start, background sounds looping; a failed looping start
// is logged and the track kept.
TEST_F(ListsTest, TheFrameStartsTheQueuedSounds)
{
    Quest_3D.StartSound("$\\tone.wav", 480.0, 0, 0);
    Quest_3D.StartSound("$\\short.wav", 480.0, 0, 1);
    Quest_3D.StartBackgroundSound("$\\stereo.wav", -10);
    CountingBuffer* once = Count(Sound().Sounds[0]);
    CountingBuffer* loop = Count(Sound().Sounds[1]);
    Frame();
    EXPECT_EQ(once->calls, 2);
    EXPECT_EQ(loop->calls, 2);
    EXPECT_NEAR(once->z, 1.0f, 1e-4) << "without direction off a cube scene";
    EXPECT_EQ(Sound().Sounds[0]->isPlaing(), 1);
    EXPECT_EQ(Sound().BkgndSounds[0]->isPlaing(), 1);
    EXPECT_EQ(Sound().StartSounds.Size() + Sound().StartSoundsLoop.Size() + Sound().StartSoundsBkgnd.Size(), 0);
    Mix(1.5);
    Frame();
    EXPECT_EQ(Sound().Sounds.Size(), 1) << "the single-play sound went, the loop stays";
    EXPECT_EQ(Sound().BkgndSounds[0]->isPlaing(), 1) << "the background sound loops";

    Quest_3D.StartSound("$\\stereo.wav", 0.0, 0, 1);
    Quest_3D.StartBackgroundSound("$\\short.wav", 0);
    host::test::SetFault("IDirectMusicPerformance8::PlaySegmentEx", 0);
    host::test::SetFault("IDirectSoundBuffer::Play", 0);
    NewLog();
    Frame();
    host::test::ClearFaults();
    const Lines log = NewLog();
    EXPECT_TRUE(HasLine(log, "PostRender(): Error StartSoundsLoop: TrackStartLoop{" + SoundFile("stereo.wav") +
                                 "}->PlayTheSound(0,1)"));
    EXPECT_TRUE(HasLine(log, "PostRender(): Error StartSoundsBkgnd: TrackStart{" + SoundFile("short.wav") +
                                 "}->PlayTheSound(0,1)"));
    EXPECT_EQ(Sound().Sounds.Size(), 2);
    EXPECT_EQ(Sound().BkgndSounds.Size(), 2);
}

// In a cube scene the positional sounds follow the view every fourth frame; on other
// screens they are not placed again.
TEST_F(ListsTest, CubeScenePlacesPositionalSoundsEveryFourthFrame)
{
    Quest_3D.StartSound("$\\tone.wav", 480.0, 0, 1);
    CountingBuffer* counter = Count(Sound().Sounds[0]);
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderPuzzleScreen;
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_EQ(counter->calls, 2) << "placed only at its start";
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderCubeScene;
    Glb::X_x = 1439.6;  // a quarter turn right of the sound
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_EQ(counter->calls, 4);
    EXPECT_NEAR(counter->x, -1.0f, 1e-4);
    EXPECT_NEAR(counter->z, 0.0f, 1e-3);
    EXPECT_EQ(Quest_3D.PositionCounter, 8);
}

// StopMP3 stops every player of the name: at once without fade, else after a 5 s fade-out.
TEST_F(ListsTest, StopMP3StopsEveryPlayerOfTheName)
{
    for (int fade : {0, 1}) {
        for (int i = 0; i < 2; ++i) {
            auto* mp3 = new QMP3PlayerClass;
            ASSERT_EQ(mp3->PlayClip(Music("tone_3s.mp3").c_str(), 100), 1);
            Sound().MP3Players.Add(mp3);
        }
        ASSERT_EQ(Quest_3D.StartMP3("$\\tone_2s.mp3", 0, 0, 100), 1);
        Quest_3D.StopMP3("$\\TONE_3S.mp3", fade);
        if (fade) {
            ASSERT_EQ(Sound().MP3Players.Size(), 3);
            EXPECT_EQ(Sound().MP3Players[0]->Growing, -1);
            EXPECT_EQ(Sound().MP3Players[1]->Growing, -1);
            Quest_3D.OnHandleEventMP3();
            Advance(5.1);
            Quest_3D.OnHandleEventMP3();
        }
        ASSERT_EQ(Sound().MP3Players.Size(), 1) << fade;
        EXPECT_EQ(std::string(Sound().MP3Players[0]->theFileName), Music("tone_2s.mp3")) << fade;
        Quest_3D.StopMP3("", 0);
        EXPECT_EQ(Sound().MP3Players.Size(), 0);
    }
}

// A second StartMP3 of a file that fades out fades it in again from where it stands, or,
// without growing, ends the fade and takes the new volume at once.
TEST_F(ListsTest, StartMP3OfAFadingFile)
{
    for (int growing : {1, 0}) {
        ASSERT_EQ(Quest_3D.StartMP3("$\\tone_3s.mp3", 0, 0, 100), 1);
        QMP3PlayerClass* mp3 = Sound().MP3Players[0];
        Quest_3D.StopMP3("$\\tone_3s.mp3", 1);
        Quest_3D.OnHandleEventMP3();
        Advance(2.5);
        Quest_3D.OnHandleEventMP3();
        ASSERT_NEAR(mp3->currdbVol, 0.4f, 1e-3);
        ASSERT_EQ(Quest_3D.StartMP3("$\\tone_3s.mp3", -50, growing, 0), 1);
        ASSERT_EQ(Sound().MP3Players.Size(), 1) << "not restarted";
        EXPECT_EQ(mp3->Growing, growing);
        EXPECT_FLOAT_EQ(mp3->dbVol, 0.35f);
        if (growing) {
            EXPECT_NEAR(mp3->StartdbVol, 0.4f, 1e-3) << "from where it stands";
            Quest_3D.OnHandleEventMP3();
            Advance(1.0);
            Quest_3D.OnHandleEventMP3();
            EXPECT_FLOAT_EQ(mp3->currdbVol, 0.35f) << "capped at the new target";
        }
        Quest_3D.StopMP3("", 0);
    }
}

// With MP3 sound off StartMP3 answers 1 and plays nothing, StopMP3 does nothing; the debug
// lines appear only with DEBUG_MP3_SOUND.
TEST_F(ListsTest, MP3SwitchesOffAndDebug)
{
    ASSERT_EQ(Quest_3D.StartMP3("$\\tone_3s.mp3", 0, 0, 100), 1);
    EXPECT_EQ(NewLog(), Lines{});
    Glb::isOFF_MP3_SOUND = 1;
    EXPECT_EQ(Quest_3D.StartMP3("$\\tone_2s.mp3", 0, 0, 100), 1);
    Quest_3D.StopMP3("", 0);
    EXPECT_EQ(Sound().MP3Players.Size(), 1);
    Glb::isOFF_MP3_SOUND = 0;
    Glb::isDEBUG_MP3_SOUND = 1;
    EXPECT_EQ(Quest_3D.StartMP3("$\\tone_2s.mp3", 0, 0, 100), 1);
    const Lines log = NewLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "QDX9_Cube_AnimSound::StartMP3($\\tone_2s.mp3,0,0,100): <");
    EXPECT_EQ(log.back(), "QDX9_Cube_AnimSound::StartMP3(): >");
    EXPECT_TRUE(HasLine(log, "QMP3PlayerClass::PlayClip(" + Music("tone_2s.mp3") + ",100): currdbVol==0.700000"));
}

// The restore after a reload brings back what the load scripts did not start: looping
// sounds (one the script started is not made again, it takes the stored volume and
// direction), music at its position, the noise block, the notebook's screens and the view
// limits.
TEST_F(ListsTest, RestoreStoredAfterLoadBringsBackTheStoredSounds)
{
    Quest_3D.StartSound("$\\tone.wav", 0.0, -30, 1);
    QStoreLoadInfoStruct& record = Quest_3D.StoreLoadInfo;
    record.Fon_Loop_Sounds = {"$\\tone.wav", "$\\short.wav", "$\\missing.wav"};
    record.Fon_Loop_SoundsVolume = {{"$\\tone.wav", -5}, {"$\\short.wav", -40}};
    record.Fon_Loop_SoundsDirection = {{"$\\tone.wav", 10}, {"$\\short.wav", 240}};
    record.MP3_Sounds = {"$\\tone_3s.mp3", "$\\missing.mp3"};
    record.MP3_SoundsVolume = {{"$\\tone_3s.mp3", -10}};
    record.MP3_SoundsPosition = {{"$\\tone_3s.mp3", 1500}, {"$\\missing.mp3", 10}};
    record.NoiseBlockName = "Two";
    record.NoiseBlock_MP3Volume = -5;
    record.NoteBookScreenNums.Add(3);
    record.NoteBookScreenNums.Add(5);
    record.ViewRestriction.isOn = 1;
    record.ViewRestriction.xmin = 100.0;
    NewLog();

    Quest_3D.RestoreStoredAfterLoad();
    ASSERT_EQ(Sound().Sounds.Size(), 2);
    EXPECT_EQ(Sound().Sounds[0]->Volume, -5) << "the script's track";
    EXPECT_EQ(Sound().Sounds[0]->Direction, 20);
    EXPECT_EQ(std::string(Sound().Sounds[1]->TrackName), SoundFile("short.wav"));
    EXPECT_EQ(Sound().Sounds[1]->Volume, -40);
    EXPECT_EQ(Sound().Sounds[1]->Direction, 480);
    EXPECT_EQ(Sound().StartSoundsLoop.Size(), 2);
    ASSERT_EQ(Sound().MP3Players.Size(), 1);
    EXPECT_NEAR(double(Sound().MP3Players[0]->GetPosition()), 1500.0, 1.0);
    EXPECT_EQ(Sound().MP3Players[0]->Volume, -10);
    EXPECT_EQ(Quest_3D.Noise.isOn, 1);
    EXPECT_EQ(Quest_3D.Noise.Noise_MP3Volume, -5);
    ASSERT_EQ(Quest_3D.NoteBook.EnabledScreenNums.MaxElm, 2);
    EXPECT_EQ(Quest_3D.NoteBook.EnabledScreenNums.Get(1), 5);
    EXPECT_EQ(Glb::ViewRestriction.isOn, 1);
    EXPECT_EQ(Glb::ViewRestriction.xmin, 100.0);
    const Lines log = NewLog();
    EXPECT_TRUE(HasLine(log, "StartSound(): Error Create new Q3DSoundTrackClass(" + SoundFile("missing.wav") + ")!!!"));
    EXPECT_TRUE(HasLine(log, "QDX9_Cube_AnimSound::StartMP3($\\missing.mp3,0,0,10): Error pMP3->PlayClip();!"));

    Quest_3D.RestoreStoredAfterLoad();
    EXPECT_EQ(Sound().Sounds.Size(), 2) << "a second restore adds nothing";
    EXPECT_EQ(Sound().MP3Players.Size(), 1);
}

// Release empties the queues before the lists they point into, each step logged; it can
// run again.
TEST_F(ListsTest, SoundReleaseLogsItsStepsAndCanRunAgain)
{
    Quest_3D.StartSound("$\\tone.wav", 0.0, 0, 0);
    Quest_3D.StartBackgroundSound("$\\tone.wav", 0);
    ASSERT_EQ(Quest_3D.StartMP3("$\\tone_3s.mp3", 0, 0, 100), 1);
    for (int pass = 0; pass < 2; ++pass) {
        Sound().Release();
        EXPECT_EQ(NewLog(), kSoundReleaseLines) << pass;
        EXPECT_EQ(Sound().Sounds.Size() + Sound().StartSounds.Size() + Sound().BkgndSounds.Size() +
                      Sound().StartSoundsBkgnd.Size() + Sound().MP3Players.Size(),
                  0);
    }
}

// The level's Release: its fifteen lines in order, the sound's among them; twice.
TEST_F(ListsTest, LevelReleaseWritesItsFifteenStepsTwice)
{
    Quest_3D.StartSound("$\\tone.wav", 0.0, 0, 1);
    ASSERT_EQ(Quest_3D.StartMP3("$\\tone_3s.mp3", 0, 0, 100), 1);
    ASSERT_EQ(Quest_3D.Noise.Start("Two", 0, Glb::hWnd), 1);
    Lines expected;
    for (const char* step : {"ScreenDumpTex", "StoreLoadInfo", "FullScrAnim", "mapAVI2Sprite",
                             "StartedSinhroAVISpriteNums", "StartedSinhroAVINums", "StartAVIs",
                             "StartedSpritesNumsTmp", "StartedSpritesNums", "StartSprites",
                             "ScriptManager.Scene.Play_AVIs", "StopALLFonAVI()", "ScriptManager.Scene", "Noise"})
        expected.push_back(std::string("QDX9_Cube_AnimSound::Release(): ") + step);
    expected.insert(expected.end(), kSoundReleaseLines.begin(), kSoundReleaseLines.end());
    expected.push_back("QDX9_Cube_AnimSound::Release(): Sound");
    expected.push_back("QDX9_Cube_Core::Release(): <");
    for (int pass = 0; pass < 2; ++pass) {
        Quest_3D.QDX9_Cube_AnimSound::Release();
        Lines log = NewLog();
        std::string missing;
        EXPECT_TRUE(ContainsInOrder(log, expected, &missing)) << pass << ": " << missing;
        EXPECT_EQ(Sound().Sounds.Size() + Sound().MP3Players.Size(), 0);
        EXPECT_EQ(Quest_3D.Noise.isOn, 0);
    }
    ASSERT_TRUE(Quest_3D.InitDirectSound()) << "the devices start again after a release";
}
