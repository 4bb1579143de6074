#include "commands_test_support.h"

#include "media/scena_sprites.h"
#include "media/sprite.h"
#include "media/video/avi_class.h"
#include "scene/predmet.h"

#include <algorithm>

namespace {

using namespace commandtest;
using Ints = std::vector<int>;

class AnimationCommandsTest : public CommandTest {};

QFon_AVIClass* Fon(int number)
{
    const int i = QAVI_FindIndex(Quest_3D.SceneMedia.Fon_AVIs, number, false);
    return i >= 0 ? dynamic_cast<QFon_AVIClass*>(Quest_3D.SceneMedia.Fon_AVIs[i]) : nullptr;
}

// The played-once rows: what each starts, whether the script waits, and its log line when
// a number names nothing (a text that is no number counts as 0, which names nothing).
TEST_F(AnimationCommandsTest, PlayedOnceRowsStartTheirAnimationsAndWait)
{
    struct Case {
        const char* line;
        Ints played;
        bool waits;
        const char* log;
    };
    const Case cases[] = {
        {"PlayAVI(5)", {5}, true, nullptr},
        {"PlayAVI(8)", {}, false, "Error PlayAVI(8)"},
        {"PlayAVI(five)", {}, false, "Error PlayAVI(five)"},
        {"Play2AVI(5,7)", {5, 7}, true, nullptr},
        {"Play3AVI(5,,7)", {5}, false, "Error Play3AVI(5,)"},
        {"Play3AVI(5,6,7)", {5, 6, 7}, true, nullptr},
        {"Play4AVI(5,6,7,99)", {5, 6, 7}, false, "Error Play4AVI(5,6)"},
        {"PlayAVI_Revers(6)", {6}, true, nullptr},
        {"PlayAVI_Revers(99)", {}, false, "Error PlayAVI_Revers(99)"},
        {"PlayAVI_WithSubTitles(8,subs.txt)", {}, false, "Error PlayAVI_WithSubTitres(8,subs.txt)"},
        {"PlayMoovedAVI(99)", {}, false, "Error PlayMoovedAVI(99)"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Load("Cmds"), 1);
        ClearLog();
        Run({c.line, "Dump(went_on)"});
        EXPECT_EQ(Played(), c.played) << c.line;
        EXPECT_EQ(LogHas("went_on"), !c.waits) << c.line;
        EXPECT_EQ(Quest_3D.RunScript != nullptr, c.waits) << c.line;
        if (c.log) EXPECT_TRUE(LogHas(c.log)) << c.line;
        Quest_3D.RunScript = nullptr;
    }
}

// PlayAVI then PlayAVI: the second starts only after the first has ended; Play2AVI goes on
// once both have ended, not when the shorter one has.
TEST_F(AnimationCommandsTest, AWaitEndsWhenEveryPlayedAnimationHasEnded)
{
    Run({"PlayAVI(5)", "PlayAVI(7)", "Dump(both_played)"});
    EXPECT_EQ(Played(), Ints{5});
    for (int i = 0; i < 100 && Played() == Ints{5}; ++i) Frame(0.05);
    EXPECT_EQ(Played(), Ints{7}) << "the resume started the second";
    EXPECT_FALSE(LogHas("both_played"));
    FramesUntilPlayedEnd();
    Frame();
    EXPECT_TRUE(LogHas("both_played"));

    ClearLog();
    Run({"Play2AVI(5,6)", "Dump(pair_played)"});
    EXPECT_EQ(Played(), (Ints{5, 6}));
    bool sawSixAlone = false;
    for (int i = 0; i < 100 && !Played().empty(); ++i) {
        Frame(0.05);
        if (Played() == Ints{6}) {
            sawSixAlone = true;
            EXPECT_FALSE(LogHas("pair_played")) << "no resume while 6 still plays";
        }
    }
    EXPECT_TRUE(sawSixAlone);
    Frame();
    EXPECT_TRUE(LogHas("pair_played"));
}

// A resume does not ask which wait it ends: a Pause's script waiting while a played
// animation of another script ends goes on too.
TEST_F(AnimationCommandsTest, AResumeDoesNotAskWhichWaitItEnds)
{
    Quest_3D.PlayAVI(5);
    Run({"Pause(100)", "Dump(resumed)"});
    FramesUntilPlayedEnd();
    Frame();
    EXPECT_TRUE(LogHas("resumed"));
}

// The Sinhro rows: nothing starts while queueing; the start plays all, pairs each with its
// sprite (0xFFFF past a shorter sprite queue) and empties the queues; a failure keeps them.
TEST_F(AnimationCommandsTest, SinhroPairsStartTogetherAndShowTheirSpritesAtTheEnd)
{
    Run({"Start_AVIs_Sinhro_With_Sprite()", "Dump(empty_queue)"});
    EXPECT_TRUE(LogHas("empty_queue"));

    Quest_3D.StartedSinhroAVISpriteNums.Add(2);
    Run({"PlayAVI_Sinhro_With_Sprite(5,0)", "PlayAVI_Sinhro_With_Sprite(7)", "Dump(queued)"});
    // (the second line's empty sprite reads as 0; the extra queued sprite 2 shifts nothing)
    EXPECT_TRUE(LogHas("queued"));
    EXPECT_TRUE(Played().empty());
    Quest_3D.StartedSinhroAVISpriteNums.MaxElm = 1;  // a sprite queue shorter than the other
    Quest_3D.StartedSinhroAVISpriteNums.NumsArray[0] = 2;
    Run({"Start_AVIs_Sinhro_With_Sprite()", "Dump(after)"});
    EXPECT_EQ(Played(), (Ints{5, 7}));
    EXPECT_FALSE(LogHas("after"));
    EXPECT_EQ(Quest_3D.mapAVI2Sprite[5], 2);
    EXPECT_EQ(Quest_3D.mapAVI2Sprite[7], 0xFFFF);
    EXPECT_EQ(Quest_3D.StartedSinhroAVINums.MaxElm, 0);
    EXPECT_EQ(Quest_3D.StartedSinhroAVISpriteNums.MaxElm, 0);
    QSpriteClass* sprite = Quest_3D.SceneMedia.Sprites[2];
    ASSERT_NE(sprite, nullptr);
    sprite->isHide = 1;
    FramesUntilPlayedEnd();
    EXPECT_EQ(sprite->isHide, 0) << "the paired sprite is shown when its animation ends";
    Frame();
    EXPECT_TRUE(LogHas("after"));

    ClearLog();
    Run({"PlayAVI_Sinhro_With_Sprite(5,0)", "PlayAVI_Sinhro_With_Sprite(99,1)", "Start_AVIs_Sinhro_With_Sprite()",
         "Dump(failed)"});
    EXPECT_TRUE(LogHas("Error PlayAVI(99)"));
    EXPECT_TRUE(LogHas("failed"));
    EXPECT_EQ(Played(), Ints{5});
    EXPECT_EQ(Quest_3D.StartedSinhroAVINums.MaxElm, 2) << "a failure keeps the queues";
}

// PlayAVI_CheckFrameRange(7,10,20,Hit) end to end: FALSE at once, a click in the cell
// counts at frames 11 and 20, not at 10 or 21.
TEST_F(AnimationCommandsTest, FrameRangeClickEndToEnd)
{
    struct Case {
        unsigned frame;
        bool counts;
    };
    for (const Case c : {Case{10, false}, Case{11, true}, Case{20, true}, Case{21, false}}) {
        ASSERT_EQ(Load("Cmds"), 1);
        Quest_3D.ScriptManager.Globals.Variables.GetVariableByName("Hit")->Set("TRUE");
        ClearLog();
        Run({"SetCell4PlayAVI_CheckFrameRange(Button)", "PlayAVI_CheckFrameRange(6,10,20,Hit)", "Dump(checked)"});
        EXPECT_EQ(Global("Hit"), "FALSE") << c.frame;
        ASSERT_EQ(Played(), Ints{6});
        EXPECT_STREQ(Quest_3D.PlayAVI_CheckFrameRangeData.CellName, "Button");
        Quest_3D.SceneMedia.Play_AVIs[0]->CurrFrame = c.frame;
        Glb::X_x = 10;  // the cube scene's cell point (5, 5)
        Glb::Y_y = 10;
        Quest_3D.MouseState.ButtonState = 1;
        Quest_3D.Check_Mouse();
        EXPECT_EQ(Global("Hit"), c.counts ? "TRUE" : "FALSE") << c.frame;
        EXPECT_EQ(LogHas("checked"), c.counts) << c.frame;
        EXPECT_EQ(Played().empty(), c.counts) << c.frame;
        Quest_3D.RunScript = nullptr;
    }
    ClearLog();
    Quest_3D.PlayAVI_CheckFrameRangeData.isActive = 0;
    Run({"PlayAVI_CheckFrameRange(8,1,2,Hit)", "Dump(went_on)"});
    EXPECT_TRUE(LogHas("Error PlayAVI_CheckFrameRange(8)"));
    EXPECT_TRUE(LogHas("went_on"));
    EXPECT_EQ(Quest_3D.PlayAVI_CheckFrameRangeData.isActive, 0);
}

// The background rows on numbers that name nothing do nothing; ScriptStopSuspendFonAVI
// parks the script in any case, and with no animation it stays parked, logged.
TEST_F(AnimationCommandsTest, BackgroundRowsOnMissingNumbers)
{
    Run({"StopFonAVI(4)", "ImmediatelySuspendFonAVI(4)", "SuspendFonAVI(4)", "ResumeFonAVI(4)", "LoadFonAVI(4)",
         "Dump(went_on)", "ScriptStopSuspendFonAVI(4)", "Dump(never)"});
    EXPECT_TRUE(LogHas("went_on"));
    EXPECT_EQ(Quest_3D.SceneMedia.Fon_AVIs.Size(), 0);
    EXPECT_EQ(Quest_3D.RunScript, nullptr);
    EXPECT_EQ(Quest_3D.PendingRunScript, script_.get());
    EXPECT_TRUE(LogHas("ScriptStopSuspendFonAVI(4): no such background animation, the script stays parked"));
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(LogHas("never"));
}

// Suspend ends at the pass end (the parked script goes on then); an immediate suspension
// ends at once and leaves the start queues; Resume restarts from frame 0 with its sound.
TEST_F(AnimationCommandsTest, BackgroundSuspendAndResume)
{
    Run({"LoadFonAVI(0)", "LoadFonAVI(1)"});
    Frame();
    QFon_AVIClass* a = Fon(0);
    QFon_AVIClass* b = Fon(1);
    ASSERT_TRUE(a && b);
    Run({"ImmediatelySuspendFonAVI(1)"});
    EXPECT_EQ(b->isEnded, 1);
    EXPECT_EQ(b->ShownFrame, 0xFFFFu);
    EXPECT_EQ(Quest_3D.StartAVIs.GetIndex(b), -1);

    Run({"ScriptStopSuspendFonAVI(0)", "Dump(suspended)"});
    EXPECT_EQ(a->isSuspendQuery, 1);
    EXPECT_EQ(Quest_3D.PendingRunScript, script_.get());
    for (int i = 0; i < 20 && !LogHas("suspended"); ++i) Frame(0.05);
    EXPECT_TRUE(LogHas("suspended")) << "the end of the pass carried the suspension out";
    EXPECT_EQ(a->isEnded, 1);

    auto* track = new QSoundTrackClass;
    a->SoundTrack = track;
    Run({"ResumeFonAVI(0)", "ResumeFonAVI(0)"});
    EXPECT_EQ(a->isEnded, 0);
    EXPECT_EQ(Quest_3D.StartAVIs.GetIndex(a), 0);
    EXPECT_EQ(Quest_3D.StartAVIs.Size(), 1) << "queued once";
    EXPECT_EQ(Quest_3D.Sound.StartSoundAVIs.GetIndex(a), 0);
    Run({"StopFonAVI(0)"});
    EXPECT_EQ(Fon(0), nullptr);
    EXPECT_EQ(Quest_3D.StartAVIs.Size(), 0);
    EXPECT_EQ(Quest_3D.Sound.StartSoundAVIs.Size(), 0);
    Frame();  // nothing freed is touched (the sanitizer build tells)
}

// HideAlphaSprite takes the sprite's own animation, never background record 0, and hides a
// never-started sprite with its log line; plain pictures are left alone.
TEST_F(AnimationCommandsTest, HideAlphaSpriteTellsSpritesFromBackgroundRecords)
{
    Run({"LoadFonAVI(0)", "HideAlphaSprite(1)"});
    EXPECT_TRUE(LogHas("HideAlphaSprite(1): Delete sprite Alpha animate Error - ScriptManager.Scene.Fon_AVIs not find "
                       "element with this numAVI!!!"));
    EXPECT_EQ(Quest_3D.SceneMedia.Sprites[1]->isHide, 1);
    EXPECT_NE(Fon(0), nullptr);

    Run({"ShowAlphaSprite(1)", "ShowSprite(0)"});
    EXPECT_EQ(QAVI_FindIndex(Quest_3D.SceneMedia.Fon_AVIs, -1, true), 1);
    Run({"HideAlphaSprite(1)", "HideAlphaSprite(0)", "HideAlphaSprite(42)"});
    EXPECT_EQ(QAVI_FindIndex(Quest_3D.SceneMedia.Fon_AVIs, -1, true), -1);
    EXPECT_NE(Fon(0), nullptr) << "background record 0 is no sprite's";
    EXPECT_EQ(Quest_3D.SceneMedia.Sprites[0]->isHide, 0) << "a picture sprite is no alpha sprite";
    for (int i = 0; i < Quest_3D.StartedSpritesNums.MaxElm; ++i) EXPECT_NE(Quest_3D.StartedSpritesNums.Get(i), 1);

    Run({"Sprite_SetXY(2,30,40)", "Sprite_SetXY(42,1,1)"});
    EXPECT_EQ(Quest_3D.SceneMedia.Sprites[2]->X, 30);
    EXPECT_EQ(Quest_3D.SceneMedia.Sprites[2]->Y, 40);
}

// The films clear the click offset; the cross-fade into a film counts 20 steps at 15 a
// second; a film that cannot start lets the script go on.
TEST_F(AnimationCommandsTest, FilmRows)
{
    Quest_3D.ClickViewOffset.isSet = 1;
    Run({"PlayFullScreenAVI(film.bik,,,)", "Dump(after_film)"});
    EXPECT_EQ(Quest_3D.ClickViewOffset.isSet, 0);
    ASSERT_NE(Quest_3D.FullScrAnim.AVI, nullptr);
    for (int i = 0; i < 50 && Quest_3D.FullScrAnim.AVI; ++i) Frame(0.05);
    EXPECT_EQ(Quest_3D.FullScrAnim.AVI, nullptr);
    EXPECT_TRUE(LogHas("after_film"));

    Quest_3D.ClickViewOffset.isSet = 1;
    Run({"PlayFullScreenAVI_Transfuse(film.bik,,,)"});
    EXPECT_EQ(Quest_3D.ClickViewOffset.isSet, 0);
    EXPECT_EQ(Quest_3D.isTransfuse, 1);
    EXPECT_EQ(Quest_3D.StepTimer.StartCounter, 20);
    EXPECT_FLOAT_EQ(Quest_3D.StepTimer.Rate, 15.0f);
    EXPECT_EQ(Quest_3D.StepTimer.LastCounter, -1);
    EXPECT_NE(Quest_3D.StepTimer.Counter, 0);
    for (int i = 0; i < 50 && Quest_3D.FullScrAnim.AVI; ++i) Frame(0.05);
    EXPECT_EQ(Quest_3D.isTransfuse, 0) << "the cross-fade ends with the film";

    ClearLog();
    Run({"PlayFullScreenAVI(missing.bik,,,)", "PlayFullScreenAVI_Transfuse(missing.bik,a,b,c)", "Dump(went_on)"});
    EXPECT_TRUE(LogHas("F_PlayFullScreenAVI_Transfuse(missing.bik,a,b,c): Error!"));
    EXPECT_TRUE(LogHas("went_on"));
}

// 'Predmet.Key=active' on an unowned, an owned and a held item.
TEST_F(AnimationCommandsTest, TakingAnItemIntoTheHand)
{
    QPredmetClass* key = static_cast<QPredmetClass*>(Quest_3D.ScriptManager.Predmets.GetVariableByName("Key"));
    ASSERT_NE(key, nullptr);
    Run({"Predmet.Key=active"});
    EXPECT_FALSE(key->Equals("ACTIVE"));
    EXPECT_EQ(key->pCursorSprite, nullptr);
    EXPECT_EQ(Quest_3D.ScriptManager.CursorName, "Default");
    EXPECT_EQ(Quest_3D.Cursor.CurrTex, Quest_3D.Cursor.TexDefault);
    EXPECT_TRUE(LogHas("ActivatePredmet(Key): the item cannot be taken into the hand, the cursor stays the default"));

    key->Set("TRUE");
    Run({"Predmet.Key=ACTIVE"});
    EXPECT_TRUE(key->Equals("ACTIVE"));
    ASSERT_NE(key->pCursorSprite, nullptr);
    ASSERT_NE(key->pCursorSprite->SpriteTex, nullptr);
    EXPECT_EQ(Quest_3D.Cursor.CurrTex, key->pCursorSprite->SpriteTex);
    EXPECT_EQ(Quest_3D.Cursor.DrawTex, key->pCursorSprite->SpriteTex);
    EXPECT_EQ(Quest_3D.Cursor.CurrActiveTex, key->pCursorSpriteActive->SpriteTex);
    EXPECT_EQ(Quest_3D.ScriptManager.CursorName, "Predmet");

    QSpriteClass* held = key->pCursorSprite;
    Quest_3D.Cursor.CurrTex = nullptr;
    Run({"Predmet.Key=ACTIVE"});
    EXPECT_EQ(key->pCursorSprite, held) << "a held item only gets its cursor again";
    EXPECT_EQ(Quest_3D.Cursor.CurrTex, held->SpriteTex);
}

}  // namespace
