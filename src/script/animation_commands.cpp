// The command functions that play animations and films, show and hide sprites, drive the
// background animations and take an item into the hand.
#include "core/globals.h"
#include "core/log.h"
#include "media/scena_sprites.h"
#include "media/sprite.h"
#include "media/video/avi_class.h"
#include "scene/predmet.h"
#include "script/cube_func.h"

#include <cstdlib>
#include <cstring>

namespace {

QFon_AVIClass* FonAVI(QAVIArrayClass& fon, int number)
{
    // Only background records count: an alpha sprite's animation numbered -n is another thing.
    const int index = QAVI_FindIndex(fon, number, false);
    return index >= 0 ? dynamic_cast<QFon_AVIClass*>(fon[index]) : nullptr;
}

// The display objects of an item in the hand: its four pictures and its animation.
void DeletePredmetDisplayObjects(QPredmetClass& item)
{
    for (QSpriteClass** sprite : {&item.pSprite, &item.pSpriteActive, &item.pCursorSprite, &item.pCursorSpriteActive}) {
        delete *sprite;
        *sprite = nullptr;
    }
    delete item.pAnimate;
    item.pAnimate = nullptr;
}

}  // namespace

// ---- Played-once animations ----

int QDX9_Cube_func::F_PlayAVI(char* parm0, char*, char*, char*)
{
    if (!PlayAVI(std::atoi(parm0))) {
        WriteLog("Error PlayAVI(%s)\n", parm0);
        return FUNC_NEXT;
    }
    return FUNC_STOP;
}

namespace {

// Starts the animations in order up to the first that fails; true when all started.
bool PlayAll(QDX9_Cube_func& main, const int* numbers, int count)
{
    for (int i = 0; i < count; ++i)
        if (!main.PlayAVI(numbers[i])) return false;
    return true;
}

}  // namespace

int QDX9_Cube_func::F_Play2AVI(char* parm0, char* parm1, char*, char*)
{
    const int numbers[] = {std::atoi(parm0), std::atoi(parm1)};
    if (!PlayAll(*this, numbers, 2)) {
        WriteLog("Error Play2AVI(%s,%s)\n", parm0, parm1);
        return FUNC_NEXT;
    }
    return FUNC_STOP;
}

int QDX9_Cube_func::F_Play3AVI(char* parm0, char* parm1, char* parm2, char*)
{
    const int numbers[] = {std::atoi(parm0), std::atoi(parm1), std::atoi(parm2)};
    if (!PlayAll(*this, numbers, 3)) {
        WriteLog("Error Play3AVI(%s,%s)\n", parm0, parm1);
        return FUNC_NEXT;
    }
    return FUNC_STOP;
}

int QDX9_Cube_func::F_Play4AVI(char* parm0, char* parm1, char* parm2, char* parm3)
{
    const int numbers[] = {std::atoi(parm0), std::atoi(parm1), std::atoi(parm2), std::atoi(parm3)};
    if (!PlayAll(*this, numbers, 4)) {
        WriteLog("Error Play4AVI(%s,%s)\n", parm0, parm1);
        return FUNC_NEXT;
    }
    return FUNC_STOP;
}

int QDX9_Cube_func::F_PlayAVI_Revers(char* parm0, char*, char*, char*)
{
    if (!PlayAVI_Revers(std::atoi(parm0), nullptr)) {
        WriteLog("Error PlayAVI_Revers(%s)\n", parm0);
        return FUNC_NEXT;
    }
    return FUNC_STOP;
}

int QDX9_Cube_func::F_PlayAVI_WithSubTitles(char* parm0, char* parm1, char*, char*)
{
    if (!PlayAVI_WithSubTitres(std::atoi(parm0), parm1)) {
        WriteLog("Error PlayAVI_WithSubTitres(%s,%s)\n", parm0, parm1);
        return FUNC_NEXT;
    }
    return FUNC_STOP;
}

int QDX9_Cube_func::F_PlayMoovedAVI(char* parm0, char*, char*, char*)
{
    // A moving animation never holds the script.
    if (!PlayMoovedAVI(std::atoi(parm0), nullptr)) WriteLog("Error PlayMoovedAVI(%s)\n", parm0);
    return FUNC_NEXT;
}

// ---- Animations paired with sprites ----

int QDX9_Cube_func::F_PlayAVI_Sinhro_With_Sprite(char* parm0, char* parm1, char*, char*)
{
    StartedSinhroAVINums.Add(WORD(std::atoi(parm0)));
    StartedSinhroAVISpriteNums.Add(WORD(std::atoi(parm1)));
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Start_AVIs_Sinhro_With_Sprite(char*, char*, char*, char*)
{
    if (StartedSinhroAVINums.MaxElm == 0) return FUNC_NEXT;
    for (int i = 0; i < StartedSinhroAVINums.MaxElm; ++i) {
        const int number = StartedSinhroAVINums.Get(i);
        if (!PlayAVI(number)) {
            // The queues keep what they hold; what started so far plays on.
            WriteLog("Error PlayAVI(%d)\n", number);
            return FUNC_NEXT;
        }
        // Get answers 0xFFFF past the end of a shorter sprite queue.
        mapAVI2Sprite[number] = StartedSinhroAVISpriteNums.Get(i);
    }
    StartedSinhroAVINums.MaxElm = 0;
    StartedSinhroAVISpriteNums.MaxElm = 0;
    return FUNC_STOP;
}

// ---- The frame-range click ----

int QDX9_Cube_func::F_PlayAVI_CheckFrameRange(char* parm0, char* parm1, char* parm2, char* parm3)
{
    if (!PlayAVI(std::atoi(parm0))) {
        WriteLog("Error PlayAVI_CheckFrameRange(%s)\n", parm0);
        return FUNC_NEXT;
    }
    QPlayAVICheckFrameRangeStruct& data = PlayAVI_CheckFrameRangeData;
    data.numAVI = std::atoi(parm0);
    data.from = unsigned(std::atoi(parm1));
    data.to = unsigned(std::atoi(parm2));
    std::snprintf(data.VarName, sizeof data.VarName, "%s", parm3);
    data.isActive = 1;
    if (QVariableClass* v = ScriptManager.Globals.Variables.GetVariableByName(data.VarName)) v->Set("FALSE");
    return FUNC_STOP;
}

int QDX9_Cube_func::F_SetCell4PlayAVI_CheckFrameRange(char* parm0, char*, char*, char*)
{
    std::snprintf(PlayAVI_CheckFrameRangeData.CellName, sizeof PlayAVI_CheckFrameRangeData.CellName, "%s", parm0);
    return FUNC_NEXT;
}

// ---- Films ----

int QDX9_Cube_func::F_PlayFullScreenAVI(char* parm0, char* parm1, char* parm2, char* parm3)
{
    // A scene command after the film takes no offset of the click before it.
    ClickViewOffset.isSet = 0;
    return StartFullScreenAnimate(parm0, parm1, parm2, parm3) == 2 ? FUNC_STOP : FUNC_NEXT;
}

int QDX9_Cube_func::F_PlayFullScreenAVI_Transfuse(char* parm0, char* parm1, char* parm2, char* parm3)
{
    ClickViewOffset.isSet = 0;
    StartTransfuseFromPreviousLine();
    if (StartFullScreenAnimate(parm0, parm1, parm2, parm3) != 2) {
        WriteLog("F_PlayFullScreenAVI_Transfuse(%s,%s,%s,%s): Error!\n", parm0, parm1, parm2, parm3);
        return FUNC_NEXT;
    }
    // Twenty steps at fifteen a second, counted from the film's first frame.
    isTransfuse = 1;
    StepTimer.Counter = QStepTimerStruct::ARMED;
    StepTimer.LastCounter = -1;
    StepTimer.StartCounter = 20;
    StepTimer.Rate = 15.0f;
    return FUNC_STOP;
}

// ---- Background animations ----

int QDX9_Cube_func::F_LoadFonAVI(char* parm0, char*, char*, char*)
{
    LoadFonAVI(std::atoi(parm0));
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_StopFonAVI(char* parm0, char*, char*, char*)
{
    QAVIArrayClass& fon = SceneMedia.Fon_AVIs;
    const int index = QAVI_FindIndex(fon, std::atoi(parm0), false);
    if (index < 0) return FUNC_NEXT;
    ForgetAnimation(fon[index]);
    fon.DeleteElem(index);
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_ImmediatelySuspendFonAVI(char* parm0, char*, char*, char*)
{
    QFon_AVIClass* a = FonAVI(SceneMedia.Fon_AVIs, std::atoi(parm0));
    if (!a) return FUNC_NEXT;
    a->Suspend();
    ForgetAnimation(a);
    return FUNC_NEXT;
}

namespace {

// Ends the animation now when its last update ended a pass, else at the end of this one.
void SuspendAtPassEnd(QFon_AVIClass* a)
{
    if (a->isLooped) {
        a->Suspend();
        a->isLooped = 0;
    } else {
        a->isSuspendQuery = 1;
    }
}

}  // namespace

int QDX9_Cube_func::F_SuspendFonAVI(char* parm0, char*, char*, char*)
{
    if (QFon_AVIClass* a = FonAVI(SceneMedia.Fon_AVIs, std::atoi(parm0))) SuspendAtPassEnd(a);
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_ScriptStopSuspendFonAVI(char* parm0, char*, char*, char*)
{
    QFon_AVIClass* a = FonAVI(SceneMedia.Fon_AVIs, std::atoi(parm0));
    if (a)
        SuspendAtPassEnd(a);
    else
        // Nothing will carry out a suspension: the script stays parked until a load or a
        // click replaces it.
        WriteLog("ScriptStopSuspendFonAVI(%s): no such background animation, the script stays parked\n", parm0);
    PendingRunScript = RunScript;
    RunScript = nullptr;
    return FUNC_STOP;
}

int QDX9_Cube_func::F_ResumeFonAVI(char* parm0, char*, char*, char*)
{
    QFon_AVIClass* a = FonAVI(SceneMedia.Fon_AVIs, std::atoi(parm0));
    if (!a) return FUNC_NEXT;
    a->isEnded = 0;
    a->isLooped = 0;
    // From frame 0 with the next frame; the queues hold it once.
    ForgetAnimation(a);
    StartAVIs.Add(a);
    if (a->SoundTrack) Sound.StartSoundAVIs.Add(a);
    return FUNC_NEXT;
}

// ---- Sprites ----

int QDX9_Cube_func::F_ShowSprite(char* parm0, char*, char*, char*)
{
    ShowSprite(std::atoi(parm0));
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_ShowAlphaSprite(char* parm0, char*, char*, char*)
{
    ShowAlphaSprite(std::atoi(parm0));
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_HideAlphaSprite(char* parm0, char*, char*, char*)
{
    const int n = std::atoi(parm0);
    QSpriteClass* sprite = SceneMedia.Sprites[n];
    if (!sprite || !QSprite_NameHas(sprite->FileName, ".bik")) return FUNC_NEXT;
    sprite->isHide = 1;
    QAVIArrayClass& fon = SceneMedia.Fon_AVIs;
    // The sprite's own animation, never a background record of the same number.
    const int index = QAVI_FindIndex(fon, -n, true);
    if (index < 0) {
        WriteLog("HideAlphaSprite(%d): Delete sprite Alpha animate Error - ScriptManager.Scene.Fon_AVIs not find "
                 "element with this numAVI!!!\n",
                 n);
    } else {
        ForgetAnimation(fon[index]);
        fon.DeleteElem(index);
    }
    for (int i = StartedSpritesNums.MaxElm - 1; i >= 0; --i)
        if (StartedSpritesNums.Get(i) == WORD(n)) StartedSpritesNums.DeleteElem(i);
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Sprite_SetXY(char* parm0, char* parm1, char* parm2, char*)
{
    if (QSpriteClass* sprite = SceneMedia.Sprites[std::atoi(parm0)]) {
        sprite->X = std::atoi(parm1);
        sprite->Y = std::atoi(parm2);
    }
    return FUNC_NEXT;
}

// ---- The item in the hand ----

void QDX9_Cube_func::SetCursorPredmet(IDirect3DTexture8* texture, IDirect3DTexture8* activeTexture)
{
    Cursor.CurrTex = texture;
    Cursor.DrawTex = texture;
    Cursor.CurrActiveTex = activeTexture;
    ScriptManager.CursorName = "Predmet";
}

void QDX9_Cube_func::ActivatePredmet(const char* name)
{
    QVariableClass* found = ScriptManager.Predmets.GetVariableByName(name);
    QPredmetClass* item = dynamic_cast<QPredmetClass*>(found);
    if (!item) return;
    if (item->Equals("ACTIVE") && item->pCursorSprite) {
        SetCursorPredmet(item->pCursorSprite->SpriteTex,
                         item->pCursorSpriteActive ? item->pCursorSpriteActive->SpriteTex : nullptr);
        return;
    }
    QPredmetClass::DeleteDisplayObjects = DeletePredmetDisplayObjects;
    ResetActivePredmets();
    // Only an item the player has can be taken: anything else leaves the default cursor.
    if (!item->Set("ACTIVE")) {
        WriteLog("ActivatePredmet(%s): the item cannot be taken into the hand, the cursor stays the default\n", name);
        return;
    }
    QPackSceneFiles* pack = &ScriptManager.PredmetsSprites;
    auto picture = [&](const std::string& file) {
        auto* sprite = new QSpriteClass(file.c_str(), D3DFMT_A8R8G8B8, 0, 0, 0, 0xFF000000, pack);
        sprite->isHide = 0;
        return sprite;
    };
    item->pSprite = picture(item->Sprite);
    item->pSpriteActive = picture(item->SpriteActive);
    item->pCursorSprite = picture(item->CursorSprite);
    item->pCursorSpriteActive = picture(item->CursorSpriteActive);
    SetCursorPredmet(item->pCursorSprite->SpriteTex, item->pCursorSpriteActive->SpriteTex);
}
