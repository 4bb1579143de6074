// The MP3 players: where music starts, how it fades, how the poll runs, how the list clears,
// and that it never runs dry while the engine blocks.
#include "sound_level_support.h"

#include "core/util/random.h"
#include "core/log.h"
#include "media/sound/mp3_player.h"
#include "platform/host/host.h"

#include <cmath>

using namespace soundlevel;

namespace {

class MP3Test : public SoundLevelTest {
protected:
    static std::string Tone() { return Game("Music/tone_3s.mp3"); }
    // The longest run of near-silent samples of the left channel.
    static size_t LongestSilence(const std::vector<float>& mix)
    {
        size_t longest = 0, run = 0;
        for (size_t i = 0; i < mix.size(); i += 2) {
            run = std::fabs(mix[i]) < 1e-4f ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    }
};

}  // namespace

// A start position inside the file is where the music starts; 0 or one at or beyond the
// length starts it at the beginning.
TEST_F(MP3Test, PlayClipStartsAtThePositionInsideTheFile)
{
    struct Case { std::int64_t position, expected; };
    for (const Case& c : {Case{0, 0}, Case{1500, 1500}, Case{2999, 2999}, Case{3000, 0}, Case{90000, 0}}) {
        QMP3PlayerClass mp3;
        ASSERT_EQ(mp3.PlayClip(Tone().c_str(), c.position), 1) << c.position;
        EXPECT_NEAR(double(mp3.GetPosition()), double(c.expected), 1.0) << c.position;
        EXPECT_EQ(mp3.g_psCurrent, 2);
        EXPECT_EQ(mp3.theFileName, Tone());
        EXPECT_FLOAT_EQ(mp3.currdbVol, 0.7f) << "offset 0 at global 100";
    }
}

// The random start is r mod (floor(length x 0.33 + 0.5) + 1) ms with r the generator's next
// number: r mod 991 for the 3-second file.
TEST_F(MP3Test, RandomStartLiesInTheFirstThird)
{
    for (unsigned seed : {1u, 77u, 4242u}) {
        srand_(seed);
        const int expected = rand_() % 991;
        srand_(seed);
        QMP3PlayerClass mp3;
        ASSERT_EQ(mp3.PlayClip_RandomPos(Tone().c_str()), 1);
        EXPECT_NEAR(double(mp3.GetPosition()), double(expected), 1.0) << seed;
    }
}

// Load and play failures are logged with the position as an int and leave the player closed.
TEST_F(MP3Test, FailedStartsAreLoggedAndLeaveThePlayerClosed)
{
    const std::string broken = Game("Music/Broken.mp3");
    QMP3PlayerClass mp3;
    EXPECT_EQ(mp3.PlayClip(broken.c_str(), 4294967396LL), 0);
    EXPECT_EQ(mp3.PlayClip_RandomPos(broken.c_str()), 0);
    EXPECT_EQ(mp3.PlayNoise(broken.c_str()), 0);
    host::test::SetFault("AIL_quick_play", 0);
    EXPECT_EQ(mp3.PlayNoise(Tone().c_str()), 0);
    host::test::ClearFaults();
    EXPECT_EQ(mp3.g_psCurrent, 0);
    EXPECT_EQ(mp3.Audio, nullptr);
    const Lines log = NewLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "QMP3PlayerClass::PlayClip(" + broken + ",100): Error AIL_quick_load();!");
    EXPECT_EQ(log[1], "QMP3PlayerClass::PlayClip_RandomPos(" + broken + "): Error AIL_quick_load();!");
    EXPECT_EQ(log[2], "QMP3PlayerClass::PlayNoise(" + broken + "): Error AIL_quick_load();!");
    EXPECT_EQ(log[3].rfind("QMP3PlayerClass::PlayNoise(" + Tone() + "): Error AIL_quick_play(", 0), 0u);
}

// A fade-in asked for before the start begins at 0.1 and reaches 0.7 after 5 s; a fade-out
// from 0.7 ends the player once it falls below 0.1, after 5 s, and the poll removes it.
TEST_F(MP3Test, FadesRunAtTheFixedRate)
{
    ASSERT_EQ(Quest_3D.StartMP3(Tone().c_str(), 0, 1, 1000), 1);
    QMP3PlayerClass* mp3 = Quest_3D.Sound.MP3Players[0];
    EXPECT_FLOAT_EQ(mp3->currdbVol, 0.1f);
    EXPECT_EQ(mp3->Growing, 1);
    Quest_3D.OnHandleEventMP3();  // the fade's first step takes the time
    Advance(2.5);
    Quest_3D.OnHandleEventMP3();
    EXPECT_NEAR(mp3->currdbVol, 0.4f, 1e-3);
    Advance(2.6);
    Quest_3D.OnHandleEventMP3();
    EXPECT_FLOAT_EQ(mp3->currdbVol, 0.7f);
    EXPECT_EQ(mp3->Growing, 0);

    Quest_3D.StopMP3(Tone().c_str(), 1);
    EXPECT_EQ(mp3->Growing, -1);
    Quest_3D.OnHandleEventMP3();
    Advance(4.9);
    Quest_3D.OnHandleEventMP3();
    ASSERT_EQ(Quest_3D.Sound.MP3Players.Size(), 1) << "still above 0.1";
    EXPECT_NEAR(mp3->currdbVol, 0.7f - 4.9f * 0.12f, 1e-3);
    Advance(0.2);
    Quest_3D.OnHandleEventMP3();
    EXPECT_EQ(Quest_3D.Sound.MP3Players.Size(), 0);
}

// While a player fades every call polls; otherwise the first call and then every 60th, and a
// player that has ended goes at the next poll.
TEST_F(MP3Test, PollRunsEveryCallWhileFadingElseEverySixtieth)
{
    ASSERT_EQ(Quest_3D.StartMP3(Tone().c_str(), 0, 0, 1000), 1);
    ASSERT_EQ(Quest_3D.StartMP3(Game("Music/tone_2s.mp3").c_str(), 0, 0, 500), 1);
    Quest_3D.OnHandleEventMP3();  // poll 0
    Quest_3D.Sound.MP3Players[0]->CloseClip();
    for (int call = 1; call < 60; ++call) {
        Quest_3D.OnHandleEventMP3();
        ASSERT_EQ(Quest_3D.Sound.MP3Players.Size(), 2) << call;
    }
    Quest_3D.OnHandleEventMP3();  // the 60th after the first
    ASSERT_EQ(Quest_3D.Sound.MP3Players.Size(), 1);

    QMP3PlayerClass* left = Quest_3D.Sound.MP3Players[0];
    left->SetGrowing(1);
    left->CloseClip();
    left->Growing = 1;  // a fade reported by a player that has ended
    Quest_3D.OnHandleEventMP3();
    EXPECT_EQ(Quest_3D.Sound.MP3Players.Size(), 0) << "a fade makes every call poll";
    EXPECT_EQ(Quest_3D.MP3PollCounter, 0);
}

// Clear takes every player's offset through -40, -64, -79, -88 and -93 (truncated toward
// zero), sleeping 20 ms per player and pass, then deletes them.
TEST_F(MP3Test, ClearFadesEveryPlayerDownInFivePasses)
{
    for (int i = 0; i < 3; ++i) {
        auto* mp3 = new QMP3PlayerClass;
        ASSERT_EQ(mp3->PlayClip(Tone().c_str(), 100 + i), 1);
        Quest_3D.Sound.MP3Players.Add(mp3);
    }
    static std::vector<std::vector<int>> seen;
    seen.clear();
    const int id = host::AddAudioService(
        [](void*) {
            std::vector<int> offsets;
            for (int i = 0; i < Quest_3D.Sound.MP3Players.Size(); ++i)
                if (Quest_3D.Sound.MP3Players[i]) offsets.push_back(Quest_3D.Sound.MP3Players[i]->Volume);
            seen.push_back(offsets);
        },
        nullptr);
    const double before = double(Get_Time());
    Quest_3D.Sound.MP3Players.Clear();
    host::RemoveAudioService(id);
    EXPECT_NEAR(double(Get_Time()) - before, 0.3, 1e-3) << "5 passes x 3 players x 20 ms";
    EXPECT_EQ(Quest_3D.Sound.MP3Players.Size(), 0);
    ASSERT_EQ(seen.size(), 15u);
    const int steps[] = {-40, -64, -79, -88, -93};
    for (int pass = 0; pass < 5; ++pass)
        for (int player = 0; player < 3; ++player) {
            // Each sleep follows one player's step: those before it are at this pass's value.
            const std::vector<int>& at = seen[size_t(pass * 3 + player)];
            ASSERT_EQ(at.size(), 3u);
            for (int p = 0; p < 3; ++p)
                EXPECT_EQ(at[size_t(p)], p <= player ? steps[pass] : (pass ? steps[pass - 1] : 0))
                    << pass << " " << player << " " << p;
        }
}

// A noise played once reaches QSTAT_DONE at its end; the stop poll then closes it.
TEST_F(MP3Test, NoisePlayedOnceIsClosedWhenDone)
{
    QMP3PlayerClass noise;
    noise.SetVolume(-50);
    ASSERT_EQ(noise.PlayNoise(Game("Music/tone_2s.mp3").c_str()), 1);
    EXPECT_FLOAT_EQ(noise.currdbVol, 0.35f);
    EXPECT_EQ(noise.HandleEventMP3_4Stop(), 1);
    Mix(1.9);
    EXPECT_EQ(noise.HandleEventMP3_4Stop(), 1);
    Mix(0.2);
    EXPECT_EQ(noise.HandleEventMP3_4Stop(), 0);
    EXPECT_EQ(noise.Audio, nullptr);
    EXPECT_EQ(noise.g_psCurrent, 0);
}

// The offset rules: outside -100..0 is full; -100 is a target of 0 and still playing.
TEST_F(MP3Test, VolumeOffsetsOutsideTheRangeMeanFull)
{
    QMP3PlayerClass mp3;
    ASSERT_EQ(mp3.PlayClip(Tone().c_str(), 0), 1);
    const double full = soundtest::Rms(Mix(0.2), 0, 2000);
    EXPECT_GT(full, 0.02);
    struct Case { int offset; float target; };
    for (const Case& c : {Case{20, 0.7f}, Case{-150, 0.7f}, Case{-100, 0.0f}, Case{-50, 0.35f}}) {
        mp3.SetVolume(c.offset);
        EXPECT_FLOAT_EQ(mp3.dbVol, c.target) << c.offset;
        EXPECT_EQ(mp3.g_psCurrent, 2);
    }
    auto mix = Mix(0.2);
    EXPECT_NEAR(soundtest::Rms(mix, 0, 2000) / full, 0.5, 0.02) << "the target is heard";
}

// Music plays on without a gap while the engine blocks: across a 350 ms sleep with nothing
// serviced, and while a clear of four players sleeps between its steps.
TEST_F(MP3Test, MusicNeverRunsDryWhileTheEngineBlocks)
{
    ASSERT_EQ(Quest_3D.StartMP3(Tone().c_str(), 0, 0, 100), 1);
    Mix(0.5);
    Sleep(350);
    auto blocked = Mix(0.35, false);
    EXPECT_LT(LongestSilence(blocked), 20u);
    EXPECT_GT(soundtest::Rms(blocked, 0), 0.02);
    auto longer = Mix(0.5, false);
    EXPECT_LT(LongestSilence(longer), 20u) << "half a second is queued ahead";

    for (const char* file : {"Music/tone_2s.mp3", "Music/tone_b.mp3", "Music/tone_c.mp3"})
        ASSERT_EQ(Quest_3D.StartMP3(Game(file).c_str(), 0, 0, 0), 1) << file;
    ASSERT_EQ(Quest_3D.Sound.MP3Players.Size(), 4);
    // Clear's sleeps are real time for the device: each one's 20 ms is mixed as it passes.
    static std::vector<float> during;
    during.clear();
    const int id = host::AddAudioService(
        [](void*) {
            auto part = host::test::RenderAudio(soundtest::kRate / 50, false);
            during.insert(during.end(), part.begin(), part.end());
        },
        nullptr);
    Quest_3D.Sound.MP3Players.Clear();
    host::RemoveAudioService(id);
    EXPECT_GE(during.size(), size_t(soundtest::kRate / 50) * 2 * 5);
    EXPECT_LT(LongestSilence(during), 20u);
}
