// The ambient noise: blocks of MP3 files played one at a time with random pauses.
#include "sound_level_support.h"

#include "core/log.h"
#include "core/util/random.h"
#include "media/sound/noise.h"

using namespace soundlevel;

namespace {

class NoiseTest : public SoundLevelTest {
protected:
    QNoiseStruct& Noise() { return Quest_3D.Noise; }
    static float Now() { return float(Get_Time()); }
    // The generator's next value for the seed, as the noise will draw it.
    static int FirstRandom(unsigned seed)
    {
        srand_(seed);
        int r = rand_();
        srand_(seed);
        return r;
    }
    // Moves the clock to the noise's due time and runs its step.
    void RunWhenDue()
    {
        Advance(double(Noise().NextNoiseTime - Now()) + 0.01);
        Noise().OnHandleEventMP3(Glb::hWnd);
    }
    // Plays the current noise to its end and runs the step that ends it.
    void PlayToTheEnd()
    {
        Mix(2.1);
        Noise().OnHandleEventMP3(Glb::hWnd);
    }
};

}  // namespace

// The blocks that cannot run: a missing directory (no line), a file that is no directory and
// a directory without MP3s (a line each).
TEST_F(NoiseTest, BlocksThatCannotRunAreRefused)
{
    struct Case { const char* block; const char* line; };
    const Case cases[] = {
        {"Missing", nullptr},
        {"AFile", "QNoiseStruct::Start(AFile,-10): Error - Dir %s Not Exist!!!"},
        {"Empty", "QNoiseStruct::Start(Empty,-10): Error - No *.mp3 files in Dir %s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Noise().Start(c.block, -10, Glb::hWnd), 0) << c.block;
        EXPECT_EQ(Noise().isOn, 0) << c.block;
        Lines log = NewLog();
        if (!c.line) {
            EXPECT_EQ(log, Lines{}) << c.block;
            continue;
        }
        std::string line = c.line;
        line.replace(line.find("%s"), 2, Quest_3D.Noise.NoiseDir + "\\Music\\Noises\\" + c.block);
        EXPECT_EQ(log, Lines{line}) << c.block;
    }
    EXPECT_EQ(Noise().Start(std::string(120, 'b').c_str(), 0, Glb::hWnd), 0);
}

// With MP3 sound off Start answers 1 and nothing runs.
TEST_F(NoiseTest, OffSwitchStartsNothing)
{
    Glb::isOFF_MP3_SOUND = 1;
    EXPECT_EQ(Noise().Start("Two", 0, Glb::hWnd), 1);
    EXPECT_EQ(Noise().isOn, 0);
    EXPECT_TRUE(Noise().NoiseFiles.empty());
}

// The first noise comes r mod 47 + 4 seconds after the start, the next r mod 41 + 10 seconds
// after a noise ends; a block's files are listed in the order of their upper-cased names
// and a two-file block alternates.
TEST_F(NoiseTest, TwoFileBlockAlternatesAfterRandomPauses)
{
    const int r = FirstRandom(99);
    const float start = Now();
    ASSERT_EQ(Noise().Start("Two", -20, Glb::hWnd), 1);
    EXPECT_EQ(Noise().isOn, 1);
    const std::string dir = Noise().NoiseDir + "\\Music\\Noises\\Two\\";
    EXPECT_EQ(Noise().NoiseFiles, (std::vector<std::string>{dir + "a.mp3", dir + "B.MP3"}));
    EXPECT_NEAR(Noise().NextNoiseTime - start, float(r % 47 + 4), 1e-3);

    Advance(double(Noise().NextNoiseTime - Now()) - 0.5);
    Noise().OnHandleEventMP3(Glb::hWnd);
    EXPECT_EQ(Noise().pNoiseMP3, nullptr) << "not due yet";
    RunWhenDue();
    ASSERT_NE(Noise().pNoiseMP3, nullptr);
    EXPECT_EQ(Noise().NextNoiseTime, 0.0f);
    EXPECT_FLOAT_EQ(Noise().pNoiseMP3->currdbVol, 0.56f) << "offset -20 on the noise volume";
    const std::string first = Noise().OldNoiseMP3Namestr;

    const int next = FirstRandom(5);
    const float ended = Now();  // mixing does not move the clock
    PlayToTheEnd();
    EXPECT_EQ(Noise().pNoiseMP3, nullptr);
    EXPECT_NEAR(Noise().NextNoiseTime - ended, float(next % 41 + 10), 0.01);
    RunWhenDue();
    ASSERT_NE(Noise().pNoiseMP3, nullptr);
    EXPECT_NE(Noise().OldNoiseMP3Namestr, first);
    PlayToTheEnd();
    RunWhenDue();
    EXPECT_EQ(Noise().OldNoiseMP3Namestr, first);
}

// A block of one file plays it once; the next time no other file can be picked and the block
// stops with its lines.
TEST_F(NoiseTest, OneFileBlockStopsAfterItsFirstNoise)
{
    ASSERT_EQ(Noise().Start("One", 0, Glb::hWnd), 1);
    RunWhenDue();
    ASSERT_NE(Noise().pNoiseMP3, nullptr);
    const std::string only = Noise().OldNoiseMP3Namestr;
    PlayToTheEnd();
    NewLog();
    RunWhenDue();
    EXPECT_EQ(Noise().isOn, 0);
    EXPECT_EQ(Noise().pNoiseMP3, nullptr);
    const std::string pick = "QNoiseStruct::PlayNextRandomNoise(): Error Get next random NoiseFile from NoiseFiles[]!";
    EXPECT_EQ(NewLog(), (Lines{pick,
                               "QNoiseStruct::OnHandleEventMP3(): Error PlayNextRandomNoise(" + only +
                                   ",0) - After PlayNextRandomNoise(): pNoiseMP3 == NULL!",
                               pick,
                               "QNoiseStruct::OnHandleEventMP3(): Error For[0]- After PlayNextRandomNoise(" + only +
                                   ",0): pNoiseMP3 == NULL!",
                               "QNoiseStruct::OnHandleEventMP3(): Error Start PlayNextRandomNoise(,0)!!!"}));
}

// A film suspends the block: the noise playing is not cut, no new one starts, and at the end
// the block starts afresh with a first delay of 4 to 50 seconds. Resume after Stop does
// nothing.
TEST_F(NoiseTest, SuspendLetsTheNoiseEndAndResumeStartsAfresh)
{
    ASSERT_EQ(Noise().Start("Two", -10, Glb::hWnd), 1);
    RunWhenDue();
    ASSERT_NE(Noise().pNoiseMP3, nullptr);
    Noise().Suspend();
    EXPECT_EQ(Noise().isSuspended, 1);
    EXPECT_STREQ(Noise().SuspendedBlockName, "Two");
    EXPECT_EQ(Noise().SuspendedMP3Volume, -10);
    EXPECT_STREQ(Noise().NoiseBlockName, "");
    auto mix = Mix(1.0);
    EXPECT_GT(soundtest::Rms(mix, 0), 0.005) << "the noise plays on";
    Noise().OnHandleEventMP3(Glb::hWnd);
    EXPECT_NE(Noise().pNoiseMP3, nullptr);
    PlayToTheEnd();
    EXPECT_EQ(Noise().pNoiseMP3, nullptr);
    Advance(60.0);
    Noise().OnHandleEventMP3(Glb::hWnd);
    EXPECT_EQ(Noise().pNoiseMP3, nullptr) << "nothing new while suspended";

    const float resumed = Now();
    Noise().Resume();
    EXPECT_EQ(Noise().isSuspended, 0);
    EXPECT_STREQ(Noise().NoiseBlockName, "Two");
    EXPECT_EQ(Noise().Noise_MP3Volume, -10);
    EXPECT_GE(Noise().NextNoiseTime - resumed, 4.0f - 1e-3f);
    EXPECT_LE(Noise().NextNoiseTime - resumed, 50.0f + 1e-3f);

    Noise().Stop();
    Noise().Resume();
    EXPECT_EQ(Noise().isOn, 0);
    EXPECT_STREQ(Noise().NoiseBlockName, "");
}

// A Start while a block runs replaces it but keeps the noise that is playing.
TEST_F(NoiseTest, StartWhileRunningKeepsThePlayingNoise)
{
    ASSERT_EQ(Noise().Start("Two", 0, Glb::hWnd), 1);
    RunWhenDue();
    QMP3PlayerClass* playing = Noise().pNoiseMP3;
    ASSERT_NE(playing, nullptr);
    ASSERT_EQ(Noise().Start("One", 0, Glb::hWnd), 1);
    EXPECT_EQ(Noise().pNoiseMP3, playing);
    EXPECT_STREQ(Noise().NoiseBlockName, "One");
}

// A failed Start on a running block leaves it on without files: the next due noise ends the
// block through the error path, with its two lines.
TEST_F(NoiseTest, AFailedStartOnARunningBlockEndsItAtTheNextNoise)
{
    ASSERT_EQ(Noise().Start("Two", -10, Glb::hWnd), 1);
    EXPECT_EQ(Noise().Start("Missing", -10, Glb::hWnd), 0);
    EXPECT_EQ(Noise().isOn, 1);
    EXPECT_TRUE(Noise().NoiseFiles.empty());
    NewLog();
    RunWhenDue();
    EXPECT_EQ(Noise().isOn, 0);
    EXPECT_EQ(NewLog(), (Lines{"QNoiseStruct::OnHandleEventMP3(): Error PlayNextRandomNoise(,0) - After "
                               "PlayNextRandomNoise(): pNoiseMP3 == NULL!",
                               "QNoiseStruct::OnHandleEventMP3(): Error Start PlayNextRandomNoise(,0)!!!"}));
}
