#include "media_test_support.h"

#include "media/sound/sound_track.h"
#include "media/subtitles.h"
#include "media/video/avi_class.h"
#include "../../support/sound_test_support.h"

#include <cmath>

namespace {

using namespace mediatest;

class SceneAnimationsTest : public MediaTest {
protected:
    static void SetUpTestSuite()
    {
        MediaTest::SetUpTestSuite();
        AddScene("Anims", {
            {"Anims.scc",
             "&Sprites\n"
             "{\n"
             "0=Sprite(a.ppm,0,0,FRONT);\n"
             "1=Sprite(a_glow_A.bik,0,0,FRONT);\n"
             "2=Sprite(door_a.bik,0,0,FRONT);\n"
             "}\n"
             "&Animate\n"
             "{\n"
             "1=PlayAVI(anim.bik,,100,200,LEFTT);\n"
             "2=PlayAVI_Revers(anim.bik,,0,0,FRONT);\n"
             "3=PlayAVI(missing.bik,,0,0,FRONT);\n"
             "4=PlayAVI(anim.bik,,0,0,RIGHT);\n"
             "8=PlayAVI(anim.bik,tick.wav,100,200,LEFTT);\n"
             "}\n"
             "&Fon_Animate\n"
             "{\n"
             "0=PlayAVI(anim.bik,,0,0,FRONT);\n"
             "5=PlayBINK_PRELOAD(anim.bik,,0,0,FRONT);\n"
             "7=PlayAVI(missing.bik,,0,0,FRONT);\n"
             "}\n"
             "&Mooved_Animate\n"
             "{\n"
             "6=PlayAVI(anim.bik,,0,0,FRONT);\n"
             ":(FRONT,0,10,100,200)\n"
             ":(LEFTT,10,20,50,60);\n"
             "9=PlayAVI(anim.bik,tick.wav,0,0,FRONT);\n"
             ":(FRONT,0,10,100,200);\n"
             "}\n"},
            {"a.ppm", Ppm(2, 2, 0xC01010)},
            {"anim.bik", Bink(32, 32, {40, 80, 120, 160, 200})},
            {"a_glow_A.bik", Bink(16, 16, {235}, 255)},
            {"door_a.bik", Bink(16, 16, {235}, 255)},
        });
        WriteWholeFile(GamePath() + "/subs.txt", "StartCadr:0,EndCadr:10\nline\n");
        const auto wav = soundtest::Wav(soundtest::Sine(4410, 44100, 0.5), 1, 44100);
        WriteWholeFile(GamePath() + "/tick.wav", std::string(wav.begin(), wav.end()));
    }

    void SetUp() override
    {
        MediaTest::SetUp();
        ASSERT_EQ(Load("Anims"), 1);
    }

    static QAVIArrayClass& Played() { return Quest_3D.SceneMedia.Play_AVIs; }
    static QAVIArrayClass& Background() { return Quest_3D.SceneMedia.Fon_AVIs; }
    static QAVIArrayClass& Moving() { return Quest_3D.SceneMedia.Mooved_AVIs; }
};

// A track that only says whether it can sound.
class FakeTrack : public QSoundTrackClass {
public:
    int isSoundOk() override { return 1; }
};

// Each start builds the class of its list and queues the animation for the next frame; a
// played record may run twice at once, a background record only once (suspended or not).
TEST_F(SceneAnimationsTest, EachOperationStartsItsKindOfAnimation)
{
    EXPECT_EQ(Quest_3D.PlayAVI(1), 1);
    EXPECT_EQ(Quest_3D.PlayAVI(1), 1);
    EXPECT_EQ(Quest_3D.PlayAVI_Revers(2, nullptr), 1);
    EXPECT_EQ(Quest_3D.PlayAVI_Revers(4, nullptr), 1);
    ASSERT_EQ(Played().Size(), 4);
    EXPECT_NE(Played()[0], Played()[1]);
    struct Want {
        int number, x, y, face, reverse;
    };
    const Want want[] = {{1, 100, 200, 3, 0}, {1, 100, 200, 3, 0}, {2, 0, 0, 0, 0}, {4, 0, 0, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        auto* avi = dynamic_cast<QMemPlay_BINK_External_Class*>(Played()[i]);
        ASSERT_NE(avi, nullptr) << i;
        EXPECT_EQ(avi->numAVI, want[i].number) << i;
        EXPECT_EQ(avi->X, want[i].x) << i;
        EXPECT_EQ(avi->Y, want[i].y) << i;
        EXPECT_EQ(avi->Face, want[i].face) << i;
        EXPECT_EQ(avi->isRevers, want[i].reverse) << i << ": a reversed record plays forwards, and back";
        EXPECT_EQ(Quest_3D.StartAVIs.GetIndex(avi), i) << i;
    }

    Quest_3D.LoadFonAVI(0);
    Quest_3D.LoadFonAVI(5);
    ASSERT_EQ(Background().Size(), 2);
    EXPECT_NE(dynamic_cast<QMemFon_BINK_External_Class*>(Background()[0]), nullptr);
    EXPECT_NE(dynamic_cast<QMemFon_BINK_PRELOAD_External_Class*>(Background()[1]), nullptr);
    static_cast<QFon_AVIClass*>(Background()[0])->Suspend();
    Quest_3D.LoadFonAVI(0);
    EXPECT_EQ(Background().Size(), 2);

    EXPECT_EQ(Quest_3D.PlayMoovedAVI(6, nullptr), 1);
    ASSERT_EQ(Moving().Size(), 1);
    auto* moving = dynamic_cast<QMemPlayMooved_BINK_External_Class*>(Moving()[0]);
    ASSERT_NE(moving, nullptr);
    QMoovedAnimateStruct* record = Quest_3D.ScriptManager.Scene.Mooved_Animates.GetAnimateByNum(6);
    EXPECT_EQ(moving->pMoovedPoints, &record->MoovedPoints);
    // The path's directions for the 32 x 32 picture: the FRONT point's centre (116, 216)
    // lies left of the middle, so a little less than half a turn.
    EXPECT_NE(record->MoovedPoints[0]->Yaw, 0.0);
    EXPECT_LT(record->MoovedPoints[0]->Yaw, 480.0);
    EXPECT_EQ(Quest_3D.StartAVIs.Size(), 7);
}

// Missing records and pack entries log their lines, answer 0 and change no list.
TEST_F(SceneAnimationsTest, AFailedStartChangesNothing)
{
    EXPECT_EQ(Quest_3D.PlayAVI(99), 0);
    EXPECT_EQ(Quest_3D.PlayAVI(3), 0);
    EXPECT_EQ(Quest_3D.PlayAVI_Revers(99, nullptr), 0);
    EXPECT_EQ(Quest_3D.PlayAVI_Revers(3, nullptr), 0);
    EXPECT_EQ(Quest_3D.PlayAVI_WithSubTitres(3, "subs.txt"), 0);
    Quest_3D.LoadFonAVI(99);
    Quest_3D.LoadFonAVI(7);
    EXPECT_EQ(Quest_3D.PlayMoovedAVI(99, nullptr), 0);
    EXPECT_EQ(Quest_3D.PlayMoovedAVI(1, nullptr), 0);
    EXPECT_EQ(Quest_3D.PlaySpriteAlphaBINK("missing.bik", 0, 0), 0);
    EXPECT_EQ(Played().Size() + Background().Size() + Moving().Size() + Quest_3D.StartAVIs.Size(), 0);
    EXPECT_EQ(Quest_3D.FullScrAnim.SubTitres, nullptr) << "no subtitles read for a failed start";
    for (const char* line : {
             "PlayAVI(99): Error!: GetAnimateByNum()==NULL!",
             "PlayAVI(3): Error!: GetMemPtr4File(missing.bik)==NULL!",
             "PlayAVI_Revers(99): Error!: GetAnimateByNum()==NULL!",
             "PlayAVI_Revers(3): Error GetMemPtr4File(missing.bik)==NULL",
             "LoadFonAVI(99): Error!: GetAnimateByNum()==NULL!",
             "LoadFonAVI(7): Error GetMemPtr4File(missing.bik)==NULL",
             "PlayMoovedAVI(99): Error Mooved_Animates.GetAnimateByNum()",
             "PlayMoovedAVI(1): Error Mooved_Animates.GetAnimateByNum()",
             "PlaySpriteAlphaBINK(): Error GetMemPtr4File(missing.bik)==NULL",
         })
        EXPECT_TRUE(LogHas(line)) << line;
}

// Clearing the scene before the next frame leaves no start queue holding what it deleted.
TEST_F(SceneAnimationsTest, AClearedSceneLeavesTheQueuesEmpty)
{
    Quest_3D.PlayAVI(1);
    Quest_3D.LoadFonAVI(0);
    Quest_3D.PlayMoovedAVI(6, nullptr);
    Quest_3D.Sound.StartSoundAVIs.Add(Played()[0]);
    Quest_3D.isPuzzleScreen = Quest_3D.isAlphaPuzzle = 1;
    Quest_3D.ShowSprite(0);
    ASSERT_EQ(Quest_3D.StartAVIs.Size(), 3);
    ASSERT_EQ(Quest_3D.StartSprites.Size(), 1);
    Quest_3D.ScriptManager.Scene.Clear();
    EXPECT_EQ(Quest_3D.StartAVIs.Size(), 0);
    EXPECT_EQ(Quest_3D.Sound.StartSoundAVIs.Size(), 0);
    EXPECT_EQ(Quest_3D.StartSprites.Size(), 0);
    FrameAfter(0.02);  // nothing freed is touched (the sanitizer build tells)
}

// When the sound list deletes a track, the animations that hold it let it go.
TEST_F(SceneAnimationsTest, ADeletedTrackLeavesItsAnimations)
{
    Quest_3D.PlayAVI(1);
    Quest_3D.PlayMoovedAVI(6, nullptr);
    auto* a = new FakeTrack;
    auto* b = new FakeTrack;
    Played()[0]->SoundTrack = a;
    Moving()[0]->SoundTrack = b;
    Quest_3D.Sound.Sounds.Add(a);
    Quest_3D.Sound.Sounds.Add(b);
    Quest_3D.Sound.Sounds.DeleteElem(0);
    EXPECT_EQ(Played()[0]->SoundTrack, nullptr);
    EXPECT_EQ(Moving()[0]->SoundTrack, b);
    Quest_3D.Sound.Sounds.Clear();
    EXPECT_EQ(Moving()[0]->SoundTrack, nullptr);
}

// The frame deletes the played and moving animations that ended; the sprite paired with a
// played one is shown once (through ShowAlphaSprite for a name with "_a.bik" in any case),
// in list order; subtitles started with an animation go with the first that ends.
TEST_F(SceneAnimationsTest, TheFrameDeletesEndedAnimationsAndShowsTheirSprites)
{
    ASSERT_EQ(Quest_3D.PlayAVI_WithSubTitres(1, "subs.txt"), 1);
    ASSERT_NE(Quest_3D.FullScrAnim.SubTitres, nullptr);
    Quest_3D.PlayAVI(2);
    Quest_3D.PlayAVI(4);
    Quest_3D.PlayMoovedAVI(6, nullptr);
    Quest_3D.mapAVI2Sprite = {{1, 0}, {2, 1}, {9, 0}};
    Quest_3D.isPuzzleScreen = 0;
    QAVIClass* still = Played()[2];
    Played()[0]->isLooped = Played()[1]->isLooped = 1;
    Moving()[0]->isLooped = 1;
    ClearLog();
    FrameAfter(0.02);
    ASSERT_EQ(Played().Size(), 1);
    EXPECT_EQ(Played()[0], still);
    EXPECT_EQ(Moving().Size(), 0);
    // The deleted ones left the start queue; the alpha sprite's animation joined it.
    ASSERT_EQ(Quest_3D.StartAVIs.Size(), 2);
    EXPECT_EQ(Quest_3D.StartAVIs[0], still);
    EXPECT_EQ(Quest_3D.FullScrAnim.SubTitres, nullptr);
    int deletions = 0;
    for (const std::string& line : Log())
        if (line == "OnClose_PlayAVI_Sinhro_With_Sprite(): Delete FullScrAnim.SubTitres for Play AVI!") ++deletions;
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(Quest_3D.SceneMedia.Sprites[0]->isHide, 0);
    ASSERT_EQ(Background().Size(), 1) << "the \"_A.BIK\" sprite runs as an alpha sprite";
    EXPECT_EQ(Background()[0]->numAVI, -1);
    ASSERT_EQ(Quest_3D.StartedSpritesNums.MaxElm, 2);
    EXPECT_EQ(Quest_3D.StartedSpritesNums.Get(0), 0);
    EXPECT_EQ(Quest_3D.StartedSpritesNums.Get(1), 1);
    EXPECT_EQ(Quest_3D.mapAVI2Sprite.size(), 1u);
    EXPECT_EQ(Quest_3D.mapAVI2Sprite.count(9), 1u);
}

// A script that played animations goes on in the frame after the last of them went.
TEST_F(SceneAnimationsTest, TheScriptGoesOnWhenTheLastPlayedAnimationEnded)
{
    ScriptProbe script;
    Quest_3D.PlayAVI(1);
    Quest_3D.PlayAVI(2);
    Quest_3D.isPlay_AVIs = 1;
    Played()[0]->isLooped = 1;
    FrameAfter(0.02);
    EXPECT_FALSE(script.Resumed()) << "one still plays";
    Played()[0]->isLooped = 1;
    FrameAfter(0.02);
    EXPECT_TRUE(script.Resumed());
}

// Through the cube handler: the frame after the start stamps the animation, later frames
// advance it into its face, the frame in which it ends deletes it and leaves its last
// picture in the face, and the script that played it goes on.
TEST_F(SceneAnimationsTest, APlayedAnimationRunsThroughTheCubeSceneToItsEnd)
{
    ScriptProbe script;
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderCubeScene;
    IDirect3DTexture8* left = Quest_3D.Env_Cube.textures[LEFTT].Get_Texture();
    Fill(left, 0xFF0000FF);
    ASSERT_EQ(Quest_3D.PlayAVI(1), 1);
    FrameAfter(0.0);
    EXPECT_EQ(Quest_3D.StartAVIs.Size(), 0);
    ASSERT_EQ(Played().Size(), 1);
    EXPECT_TRUE(Near(Pixel(left, 110, 210), 0x000000, 40)) << std::hex << Pixel(left, 110, 210) << ": frame 0";
    int frames = 0;
    while (Played().Size() > 0 && frames < 20) {
        FrameAfter(0.03);
        ++frames;
    }
    EXPECT_EQ(Played().Size(), 0);
    EXPECT_LE(frames, 8);
    EXPECT_TRUE(Near(Pixel(left, 110, 210), 0xD9D9D9, 12)) << std::hex << Pixel(left, 110, 210) << ": the last frame";
    EXPECT_TRUE(Near(Pixel(left, 99, 199), 0x0000FF)) << "outside the animation";
    FrameAfter(0.03);
    EXPECT_TRUE(script.Resumed());
}

// The frame shows a paired sprite as an alpha sprite by "_a.bik" in its name, while a video
// opens as alpha by "a_": "door_a.bik" runs as an alpha sprite whose video is not alpha.
TEST_F(SceneAnimationsTest, TheAlphaSpriteTestAndTheAlphaVideoTestDiffer)
{
    Quest_3D.PlayAVI(1);
    Quest_3D.mapAVI2Sprite = {{1, 2}};
    Played()[0]->isLooped = 1;
    FrameAfter(0.02);
    ASSERT_EQ(Background().Size(), 1);
    EXPECT_EQ(Background()[0]->numAVI, -2);
    ASSERT_NE(Background()[0]->Video, nullptr);
    EXPECT_EQ(Background()[0]->Video->VideoType, VIDEO_TYPE_BINK);
}

// The subtitles of a played animation stand below the band of the cube scene while it plays
// its first pass, by its frame index from 0.
TEST_F(SceneAnimationsTest, AnAnimationsSubtitlesAreDrawnWhileItPlays)
{
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderCubeScene;
    ASSERT_EQ(Quest_3D.PlayAVI_WithSubTitres(1, "subs.txt"), 1);
    const host::test::Frame frame = FrameAfter(0.0);
    int lit = 0;
    for (int y = 32 + 640; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            if ((frame.At(x, y) & 0xFFFFFF) == 0xC8C8C8) ++lit;
    EXPECT_GT(lit, 10);
}

// Without a sound device the track of an animation cannot sound: it is given up, and the
// animation plays silent. With one, a played or moving animation's track goes to the sound
// list and the animation to the sound queue; its direction is its place on its face in a
// cube scene, none (1000) on a flat screen, and 0 for a moving one (its path places it).
TEST_F(SceneAnimationsTest, AnAnimationsSoundGoesToTheSoundListOrIsGivenUp)
{
    ASSERT_EQ(Quest_3D.PlayAVI(8), 1);
    EXPECT_EQ(Played()[0]->SoundTrack, nullptr);
    EXPECT_EQ(Quest_3D.Sound.Sounds.Size(), 0);
    EXPECT_EQ(Quest_3D.Sound.StartSoundAVIs.Size(), 0);

    soundtest::UseLoopback();
    ASSERT_TRUE(Quest_3D.InitDirectSound());
    struct Case {
        int puzzle;
        int direction;
    };
    const double onFace = GetSoundDirection4FacePoint(LEFTT, 100, 200, 32, 32);
    const Case cases[] = {{0, int(std::floor(2.0 * onFace + 0.5))}, {1, 2000}};
    for (const Case& c : cases) {
        Quest_3D.isPuzzleScreen = c.puzzle;
        ASSERT_EQ(Quest_3D.PlayAVI(8), 1);
        QAVIClass* avi = Played()[Played().Size() - 1];
        ASSERT_NE(avi->SoundTrack, nullptr) << c.puzzle;
        EXPECT_EQ(avi->SoundTrack->isFon, 0);
        EXPECT_EQ(avi->SoundTrack->Direction, c.direction) << c.puzzle;
        EXPECT_GE(Quest_3D.Sound.Sounds.GetIndex(avi->SoundTrack), 0);
        EXPECT_GE(Quest_3D.Sound.StartSoundAVIs.GetIndex(avi), 0);
    }
    EXPECT_NE(cases[0].direction, 2000);
    Quest_3D.isPuzzleScreen = 0;
    ASSERT_EQ(Quest_3D.PlayMoovedAVI(9, nullptr), 1);
    ASSERT_NE(Moving()[0]->SoundTrack, nullptr);
    EXPECT_EQ(Moving()[0]->SoundTrack->Direction, 0);
    EXPECT_EQ(Quest_3D.Sound.Sounds.Size(), 3);

    // The moving animation's sound ends first: the track goes, the animation plays on
    // without one, and the frames that place the sounds pass it by.
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderCubeScene;
    Quest_3D.Sound.Sounds.DeleteElem(Quest_3D.Sound.Sounds.GetIndex(Moving()[0]->SoundTrack));
    EXPECT_EQ(Moving()[0]->SoundTrack, nullptr);
    for (int i = 0; i < 5; ++i) FrameAfter(0.02);
    Quest_3D.Sound.Sounds.Clear();
    Quest_3D.ReleaseDirectSound();
}

}  // namespace
