#include "commands_test_support.h"

#include "media/sound/sound_track.h"

#include <vector>

namespace {

using namespace commandtest;

// A track that records what the frame asks of it.
class RecordingTrack : public QSoundTrackClass {
public:
    int isSoundOk() override { return 1; }
    int PlayTheSound(int, int loop) override
    {
        plays.push_back(loop);
        playing = 1;
        return failStart ? 0 : 1;
    }
    int StopTheSound() override
    {
        playing = 0;
        return 1;
    }
    int isPlaing() override { return playing; }
    void SetVolume_FromDirection(int yaw) override { yaws.push_back(yaw); }

    std::vector<int> plays;
    std::vector<int> yaws;
    int playing = 0;
    bool failStart = false;
};

class PostRenderTest : public CommandTest {
protected:
    static RecordingTrack* Queue(QSoundTrackArrayClass& queue, const char* name)
    {
        auto* track = new RecordingTrack;
        std::snprintf(track->TrackName, sizeof track->TrackName, "%s", name);
        Quest_3D.Sound.Sounds.Add(track);
        queue.Add(track);
        return track;
    }
    static void StartFilm() { ASSERT_EQ(Quest_3D.StartFullScreenAnimate("film.bik", "", "", ""), 2); }
};

// The counters: music polls and noise steps move in every frame of both branches and of the
// logo's film step, not at all with MP3 sound off; sound placements only in cube scenes.
TEST_F(PostRenderTest, TheCountersOfBothBranches)
{
    struct Case {
        const char* what;
        bool cube, film, logoStep, off;
        int mp3, noise, position;
    };
    const Case cases[] = {
        {"cube scene", true, false, false, false, 1, 1, 1},
        {"puzzle screen", false, false, false, false, 1, 1, 0},
        {"film", true, true, false, false, 1, 1, 0},
        {"logo step", false, true, true, false, 1, 1, 0},
        {"cube scene, MP3 off", true, false, false, true, 0, 0, 1},
        {"film, MP3 off", false, true, false, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Quest_3D.pOnRender = c.cube ? &QDX9_Cube::OnRenderCubeScene : &QDX9_Cube::OnRenderPuzzleScreen;
        if (c.film) StartFilm();
        Glb::isOFF_MP3_SOUND = c.off ? 1 : 0;
        const int mp3 = Quest_3D.MP3PollCounter, noise = Quest_3D.NoiseCounter, pos = Quest_3D.PositionCounter;
        if (c.logoStep)
            Quest_3D.PostPresent_4FullAnim();
        else
            Quest_3D.PostRender();
        EXPECT_EQ(Quest_3D.MP3PollCounter - mp3, c.mp3) << c.what;
        EXPECT_EQ(Quest_3D.NoiseCounter - noise, c.noise) << c.what;
        EXPECT_EQ(Quest_3D.PositionCounter - pos, c.position) << c.what;
        Glb::isOFF_MP3_SOUND = 0;
        Quest_3D.FullScrAnim.Release();
    }
}

// Sounds start without direction (2000) off a cube scene and at the rounded view in one;
// a failed looped start is logged and dropped from its queue, the track stays.
TEST_F(PostRenderTest, StartsTakeTheViewOfTheScreen)
{
    struct Case {
        bool cube;
        double x;
        int yaw;
    };
    for (const Case c : {Case{true, 100.4, 100}, Case{true, 100.5, 101}, Case{false, 100.4, 2000}}) {
        Quest_3D.pOnRender = c.cube ? &QDX9_Cube::OnRenderCubeScene : &QDX9_Cube::OnRenderPuzzleScreen;
        Quest_3D.PositionCounter = 1;  // no placement in this frame
        Glb::X_x = c.x;
        RecordingTrack* once = Queue(Quest_3D.Sound.StartSounds, "once");
        RecordingTrack* loop = Queue(Quest_3D.Sound.StartSoundsLoop, "loop");
        loop->failStart = true;
        ClearLog();
        Quest_3D.PostRender();
        EXPECT_EQ(once->plays, std::vector<int>{0});
        EXPECT_EQ(loop->plays, std::vector<int>{1});
        EXPECT_EQ(once->yaws, (std::vector<int>{c.yaw, c.yaw})) << c.x;
        EXPECT_EQ(loop->yaws, (std::vector<int>{c.yaw, c.yaw})) << c.x;
        EXPECT_EQ(once->isFon, 0);
        EXPECT_TRUE(LogHas("PostRender(): Error StartSoundsLoop: TrackStartLoop{loop}->PlayTheSound(0,1)"));
        EXPECT_EQ(Quest_3D.Sound.StartSoundsLoop.Size(), 0);
        EXPECT_NE(Quest_3D.Sound.Sounds.GetIndex(loop), -1);
        Quest_3D.Sound.Sounds.Clear();
    }
}

// A sound queued while a film plays waits until the film has ended.
TEST_F(PostRenderTest, QueuesWaitThroughAFilm)
{
    StartFilm();
    RecordingTrack* once = Queue(Quest_3D.Sound.StartSounds, "once");
    Quest_3D.PostRender();
    EXPECT_TRUE(once->plays.empty());
    EXPECT_EQ(Quest_3D.Sound.StartSounds.Size(), 1);
    Quest_3D.FullScrAnim.AVI->isLooped = 1;
    Quest_3D.PostRender();  // the film closes in this call, nothing else runs
    EXPECT_TRUE(once->plays.empty());
    Quest_3D.PostRender();
    EXPECT_EQ(once->plays, std::vector<int>{0});
}

// The film's end: closed, the cross-fade ended with the cursor shown, the click dropped,
// the screen under it back, then the script resumed, in this order.
TEST_F(PostRenderTest, TheFilmEndInItsOrder)
{
    Run({"PlayFullScreenAVI_Transfuse(film.bik,,,)", "Dump(resumed)"});
    ASSERT_NE(Quest_3D.FullScrAnim.AVI, nullptr);
    Quest_3D.Cursor.isCursorHidden = 1;
    Quest_3D.MouseState.ButtonState = 1;
    Quest_3D.StepTimer.Counter = 0;
    Quest_3D.FullScrAnim.AVI->isLooped = 1;
    ClearLog();
    Quest_3D.PostRender();
    EXPECT_EQ(Quest_3D.FullScrAnim.AVI, nullptr);
    EXPECT_EQ(Quest_3D.isTransfuse, 0);
    EXPECT_EQ(Quest_3D.Cursor.isCursorHidden, 0);
    EXPECT_EQ(Quest_3D.MouseState.ButtonState, 0);
    EXPECT_EQ(Quest_3D.pOnRender, &QDX9_Cube::OnRenderCubeScene);
    const std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "  PostPresent_4FullAnim(): Close FullScrAnim");
    EXPECT_EQ(log[1].rfind("  PostPresent_4FullAnim(): pred  Run_Script()==", 0), 0u) << log[1];
    EXPECT_EQ(log.back(), "resumed");
}

}  // namespace
