// The second class level of the main object: the script manager, the running script, the
// sound, the animations and films, the waits and the stored scene.
#pragma once
#include "core/cube_core.h"
#include "core/texture.h"
#include "core/util/nums_array.h"
#include "media/full_scr_anim.h"
#include "media/step_timer.h"
#include "media/video/avi_array.h"
#include "scene/scena_media.h"
#include "scene/script_manager.h"
#include "scene/store_load_info.h"

class QDX9_Cube;
// The cursor-move handler of flat screens: the view position (cursor) and the mouse deltas
// in; a copy of Glb::matWorld out, which no caller uses.
using QOnMouseMoveFunc = D3DXMATRIX (QDX9_Cube::*)(double* x, double* y, int dX, int dY);

class QDX9_Cube_AnimSound : public QDX9_Cube_Core, public QScenaHolderClass {
public:
    QDX9_Cube_AnimSound();
    ~QDX9_Cube_AnimSound() override;
    void Release() override;
    int InitScriptManager() override;
    void Init() override;
    // Slots 10 to 12 start at this level.
    virtual void DrawAVICadr() {}
    virtual void Run_Script() {}
    virtual int CopyScreen2Texture(QScreenLayoutStruct*) { return 1; }

    // A cross-fade begins: the current screen (black when fromBlack) becomes the picture of
    // TEMPTex that the following frames fade out.
    void StartTransfuse(int fromBlack);
    // One step of the cross-fade: TEMPTex's alpha from the steps left.
    void OnTransfuse();
    // A cross-fade begins from the last frame of the film just played.
    void CopyLastFrameFullScreenAnim2TEMPTex4Transfuse();

    // The one-shot handler that puts a reloaded stored scene's state back once its load
    // scripts have run out.
    void RestoreStoredAfterLoad();

    // Built while the main object is: it reads the globals and the items of the game in the
    // start directory.
    QScriptManagerClass ScriptManager;
    QScriptBlockClass* RunScript = nullptr;  // the running script; null when none
    QFullScrAnimStruct FullScrAnim;
    QStepTimerStruct StepTimer;
    int isUnFade = 0;
    int isFade = 0;
    float FadeStep = 0.0f;
    int isTransfuse = 0;
    QESCInfoStruct ESCInfo;
    QStoreLoadInfoStruct StoreLoadInfo;
    QTexture ScreenDumpTex;
    QOnMouseMoveFunc pOnMouseMove = nullptr;

    // The screen shown and the frame's animations.
    QCellClass* KeyCell = nullptr;  // not owned
    QScriptBlockClass* PendingRunScript = nullptr;
    QNumsArrayClass StartedSpritesNums{1000};
    QAVIArrayClass StartAVIs;  // not owned
    int isPlay_AVIs = 0;
    QNumsArrayClass StartedSinhroAVINums{100};
    QNumsArrayClass StartedSinhroAVISpriteNums{100};
    float CurrFrameTime = 0.0f;
    int isPuzzleScreen = 0;
    int isAlphaPuzzle = 0;
    char PuzzleFonName[256] = {};

private:
    // The band of ScreenDumpTex into the film rectangle of TEMPTex, alpha made full.
    void CopyScreenDumpTex2TEMPTex4Transfuse(const RECT& source);

protected:
    // A scene that is emptied takes the running script with it when the script is one of
    // its blocks (or a body inside one).
    void OnScenaClear(QScenaClass& scene) override;
    // Whether the global script variable of that name exists and equals "TRUE".
    int IsGlobalTrue(const char* name);

    // Counts the running scripts dropped with their scene, so that a command that emptied
    // the scene can be told apart from one that left the running script alone.
    unsigned RunScriptDrops = 0;
};
