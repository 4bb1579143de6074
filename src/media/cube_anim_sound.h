// The second class level of the main object: the script manager, the running script, the
// sound, the animations and films, the waits and the stored scene.
#pragma once
#include "core/cube_core.h"
#include "core/texture.h"
#include "core/util/nums_array.h"
#include "media/full_scr_anim.h"
#include "media/scena_sprites.h"
#include "media/sound/noise.h"
#include "media/sound/sound_lists.h"
#include "media/step_timer.h"
#include "media/video/avi_array.h"
#include "scene/scena_media.h"
#include "scene/script_manager.h"
#include "scene/store_load_info.h"

#include <map>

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
    // Draws frame n of the animation on a puzzle screen (the level above draws).
    virtual void DrawAVICadr(QAVIClass* a, unsigned n) { (void)a; (void)n; }
    virtual void Run_Script() {}
    virtual int CopyScreen2Texture(QScreenLayoutStruct*) { return 1; }

    // A cross-fade begins: the current screen (black when fromBlack) becomes the picture of
    // TEMPTex that the following frames fade out.
    void StartTransfuse(int fromBlack);
    // One step of the cross-fade: TEMPTex's alpha from the steps left.
    void OnTransfuse();

    // The sound operations. Sounds are created and queued, and the next frame starts them;
    // music starts at once.
    void StartSound(const char* name, double direction, int volume, int loop);
    void StartBackgroundSound(const char* name, int volume);
    int StartMP3(const char* name, int volume, int growing, std::int64_t position);
    void StopSound(const char* name);
    void StopBackgroundSound(const char* name);
    void StopMP3(const char* name, int fade);
    // The poll of the music players: every frame while one fades, else every 60th.
    void OnHandleEventMP3();
    // The noise of a frame, every 85th call (unless MP3 sound is off).
    void NoiseStep();
    // The one-shot handler that puts a reloaded stored scene's state back once its load
    // scripts have run out.
    void RestoreStoredAfterLoad();
    // The enabled notebook screens belong to the level above, which takes them here.
    virtual void SetEnabledNoteBookScreens(const QNumsArrayClass& screens) { (void)screens; }

    // Built while the main object is: it reads the globals and the items of the game in the
    // start directory.
    QScriptManagerClass ScriptManager;
    QCellClass* KeyCell = nullptr;  // not owned
    QScriptBlockClass* RunScript = nullptr;  // the running script; null when none
    QScriptBlockClass* PendingRunScript = nullptr;
    QSoundStruct Sound;
    QNoiseStruct Noise;
    QSpriteArrayClass StartSprites;  // refers: sprites for the alpha puzzle layer
    QNumsArrayClass StartedSpritesNums{1000};
    QNumsArrayClass StartedSpritesNumsTmp{1000};
    QAVIArrayClass StartAVIs;  // not owned
    int isPlay_AVIs = 0;
    QNumsArrayClass StartedSinhroAVINums{100};
    QNumsArrayClass StartedSinhroAVISpriteNums{100};
    std::map<int, int> mapAVI2Sprite;
    QFullScrAnimStruct FullScrAnim;
    QStepTimerStruct StepTimer;
    int isUnFade = 0;
    int isFade = 0;
    float FadeStep = 0.0f;
    int isTransfuse = 0;
    QESCInfoStruct ESCInfo;
    QStoreLoadInfoStruct StoreLoadInfo;
    QTexture ScreenDumpTex;
    float CurrFrameTime = 0.0f;
    int isPuzzleScreen = 0;
    int isAlphaPuzzle = 0;
    char PuzzleFonName[256] = {};
    QOnMouseMoveFunc pOnMouseMove = nullptr;
    QPlay_AVIClass* Pzl105_JoystickAVI = nullptr;  // owned
    QPlay_AVIClass* Pzl105_JoystickAVI2 = nullptr;  // owned
    int Pzl105_Mode = 0;
    int Pzl105_SelectedZ = 0;
    int Pzl105_Rings[4] = {};
    int Pzl105_PressCount = 0;
    int Pzl105_PressOrder[4] = {};
    int Pzl105_Indicators[4] = {};
    int Pzl105_Combination = 0;
    int isPzlFirstMove = 0;
    QPlay_AVIClass* KukuAVIs[5] = {};  // owned
    int Kuku_Part = 0;
    D3DXVECTOR2 Kuku_Center{};
    D3DXVECTOR2 Kuku_Target{};
    D3DXVECTOR2 Kuku_Way{};
    D3DXVECTOR2 Kuku_Ends[5] = {};
    D3DXVECTOR2 Kuku_Shift{};
    D3DXVECTOR2 Kuku_Dir{};

    // A built-in puzzle's drag ends with its screen: the joystick and Kuku animations
    // deleted, cell clicks on again (they were off only while one of them was held).
    void EndPuzzleDrags();

    // The frame's counters: music polls (shared by every poll), noise steps and placements
    // of the positional sounds.
    int MP3PollCounter = 0;
    int NoiseCounter = 0;
    int PositionCounter = 0;

    // ---- Scene animations, sprites and films ----
    // Start the scene's animation record n (played once, backwards, with subtitles, in the
    // background, along its path) with the next frame drawn. 1 when started.
    int PlayAVI(int n);
    int PlayAVI_Revers(int n, QNumsArrayClass* frames);
    int PlayAVI_WithSubTitres(int n, const char* subTitresFile);
    void LoadFonAVI(int n);
    // Background record n opened from the scene's video pack (the caller's name leads its log
    // lines); null, logged, when the record, its file or its video is missing.
    QFon_AVIClass* OpenFonAVI(int n, const char* caller);
    int PlayMoovedAVI(int n, QNumsArrayClass* frames);
    // Show scene sprite n: into its face texture or the puzzle picture, for the alpha
    // puzzle layer, or as the animation of a video sprite.
    void ShowSprite(int n);
    int PlaySpriteAlphaBINK(const char* fileName, int x, int y);
    void ShowAlphaSprite(int n);
    int PlayAlphaSpriteAlphaBINK(int number, QSpriteClass* sprite);
    // 2 when the film started (the script waits for its end), 0 otherwise.
    int StartFullScreenAnimate(const char* file, const char* text, const char* loopWord, const char* subTitresFile);
    void CopyLastFrameFullScreenAnim2TEMPTex4Transfuse();
    // The FRONT texture's strips beside the film's area blanked, the film's scale to the screen.
    void PrepareFilmPicture();
    // The film handler of the level above is installed, the current one kept for the end.
    virtual void InstallFullScrAnimHandler() {}

    // The start queues never hold what is deleted: whoever deletes an animation, a sprite
    // or a sound track of an animation tells these first.
    void ForgetAnimation(QAVIClass* avi);
    void ForgetSprite(QSpriteClass* sprite);
    void ForgetSoundTrack(const QSoundTrackClass* track);
    // The ended animations of the list (which the frame deletes next).
    void ForgetFinishedAnimations(const QAVIArrayClass& list);

    QScenaSpritesClass SceneMedia;  // the scene's playing animations and sprites

private:
    // The band of ScreenDumpTex into the film rectangle of TEMPTex, alpha made full.
    void CopyScreenDumpTex2TEMPTex4Transfuse(const RECT& source);
    int StartPlayedAnimation(int n, bool inverseReverse, const char* const* logs);
    // An animation's track that cannot sound is deleted; true when a usable one is left.
    bool TakeUsableSoundTrack(QAVIClass* avi);
    // 1000.0 (none) on flat screens, else the animation's centre on its face.
    double SoundDirectionOf(QAVIClass* avi);
    // Everything of the scene that the start queues may hold.
    void ForgetScenaMedia();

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
