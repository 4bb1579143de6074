// The most-derived class level of the main object: the command table, the interpreter and
// the command functions.
#pragma once
#include "present/cube.h"

#include <map>
#include <string>
#include <vector>

class QDX9_Cube_func;

// A command function: the four argument texts of its line (writable buffers of the
// interpreter; those the line does not give are empty) in, what the interpreter does next
// out. Any answer other than these three counts as FUNC_NEXT.
using QFuncPtr = int (QDX9_Cube_func::*)(char* parm0, char* parm1, char* parm2, char* parm3);
enum {
    FUNC_NEXT = 0,   // go on with the next line
    FUNC_RERUN = 1,  // read the running script and its position again
    FUNC_STOP = 2,   // return from Run_Script: a wait has begun or the script has ended
};

#define QFUNC(name) int name(char* parm0, char* parm1, char* parm2, char* parm3)

class QDX9_Cube_func : public QDX9_Cube {
public:
    static constexpr int FuncCount = 101;

    QDX9_Cube_func();
    ~QDX9_Cube_func() override;
    int InitScriptManager() override;
    // Runs the running script from its next line until a command stops it or the scripts
    // run out; returns at once when there is none.
    void Run_Script() override;
    // The after-load callback of a reloaded stored scene, when one is pending.
    void RunPendingAfterLoad();

    // The row of the command table that runs the command word.
    int GetFuncNum(const std::string& word) const;

    // Control forms and variable statements.
    QFUNC(F_return);
    QFUNC(F_goto);
    QFUNC(F_Label);
    QFUNC(F_UnFade);
    QFUNC(F_Fade);
    QFUNC(F_Pause);
    QFUNC(F_if);
    QFUNC(F_else);
    QFUNC(F_Decrement);
    QFUNC(F_Increment);
    QFUNC(F_Subtract);
    QFUNC(F_Add);
    QFUNC(F_Assign);

    // Scene, view, background and cursor.
    QFUNC(F_LoadSceneTransfuse);
    QFUNC(F_LoadScene);
    QFUNC(F_LoadPuzzleTransfuse);
    QFUNC(F_LoadPuzzle);
    QFUNC(F_SetCursorEmpty);
    QFUNC(F_SetCursorDefault);
    QFUNC(F_Mouse_Go_To);
    QFUNC(F_SetMouse);
    QFUNC(F_MouseOff);
    QFUNC(F_MouseOn);
    QFUNC(F_Load_Fon);
    QFUNC(F_LoadSceneTransfuse_Slowly);
    QFUNC(F_LoadPuzzleTransfuse_Slowly);
    // The puzzle background picture of the current screen.
    void Load_Puzzle_Background(const char* path) override;
    // The start of a cross-fade by the line before the running one: from black after a Fade,
    // from a film's last frame after a film, else from the screen shown.
    void StartTransfuseFromPreviousLine();

    // General.
    QFUNC(F_SetViewRestriction);
    QFUNC(F_Exit);
    QFUNC(F_Dump);
    QFUNC(F_Puzzle_Text_AText_Down);

    // The built-in puzzles.
    QFUNC(F_Puzzle105_First_Init);
    QFUNC(F_Puzzle105_Draw);
    QFUNC(F_Cell_OnPress_Puzzle105_R);
    QFUNC(F_Cell_OnPress_Puzzle105_GRichag);
    QFUNC(F_Cell_OnPress_Puzzle105_Z);
    QFUNC(F_Cell_OnPress_Puzzle105_Joystick);
    QFUNC(F_Puzzle105_Check_Exit);
    QFUNC(F_Puzzle_Kuku_Center);
    // The presses of puzzle 105's cells: each cuts the running script back to its own lines
    // and appends the lines that play the press.
    void OnPress_Puzzle105_R(int r);
    void OnPress_Puzzle105_GRichag();
    void OnPress_Puzzle105_Z(int n);
    void OnPress_Puzzle105_Joystick();
    // The cursor-move handler while the joystick is held.
    D3DXMATRIX OnMouseMove_Puzzle105_Joystick(double* x, double* y, int dX, int dY);
    // A temporary block that turns the puzzle back home and then leaves through "Exit_105_1".
    QScriptBlockClass* Puzzle105_Build_Vozvrat_Script();
    // The Kuku drag mode and its cursor-move handler.
    void Puzzle_Kuku_Start();
    D3DXMATRIX OnMouseMove_Puzzle_Kuku(double* x, double* y, int dX, int dY);

    // Animations, films, sprites and items.
    QFUNC(F_PlayAVI_CheckFrameRange);
    QFUNC(F_PlayFullScreenAVI_Transfuse);
    QFUNC(F_PlayFullScreenAVI);
    QFUNC(F_PlayAVI_Sinhro_With_Sprite);
    QFUNC(F_Start_AVIs_Sinhro_With_Sprite);
    QFUNC(F_PlayAVI_Revers);
    QFUNC(F_PlayAVI_WithSubTitles);
    QFUNC(F_PlayAVI);
    QFUNC(F_Play2AVI);
    QFUNC(F_Play3AVI);
    QFUNC(F_Play4AVI);
    QFUNC(F_LoadFonAVI);
    QFUNC(F_StopFonAVI);
    QFUNC(F_ImmediatelySuspendFonAVI);
    QFUNC(F_ScriptStopSuspendFonAVI);
    QFUNC(F_SuspendFonAVI);
    QFUNC(F_ResumeFonAVI);
    QFUNC(F_ShowSprite);
    QFUNC(F_ShowAlphaSprite);
    QFUNC(F_HideAlphaSprite);
    QFUNC(F_Sprite_SetXY);
    QFUNC(F_PlayMoovedAVI);
    QFUNC(F_SetCell4PlayAVI_CheckFrameRange);
    // Takes the item of that name into the hand.
    void ActivatePredmet(const char* name);
    // The cursor shows the item in the hand: its picture now, its active picture over cells.
    void SetCursorPredmet(IDirect3DTexture8* texture, IDirect3DTexture8* activeTexture);

    // Sound.
    QFUNC(F_StartSound);
    QFUNC(F_SetSoundVolume_And_Pan);
    QFUNC(F_StopSound);
    QFUNC(F_StartMP3);
    QFUNC(F_Unnamed_MP3Volume);
    QFUNC(F_Unnamed_StopMP3);
    QFUNC(F_StartNoise);
    QFUNC(F_StopNoise);
    QFUNC(F_StartBackgroundSound);
    QFUNC(F_SetBackgroundSoundVolume);
    QFUNC(F_StopBackgroundSound);

    // Video and audio settings.
    QFUNC(F_Pzl_Video_Col);
    QFUNC(F_Pzl_Video_ResLeft);
    QFUNC(F_Pzl_Video_ResRght);
    QFUNC(F_ChangeScreen);
    QFUNC(F_Pzl_Audio_MP3Left);
    QFUNC(F_Pzl_Audio_MP3Rght);
    QFUNC(F_Pzl_Audio_SndLeft);
    QFUNC(F_Unnamed_SndVolumeUp);
    QFUNC(F_Pzl_Audio_EnvSndLeft);
    QFUNC(F_Pzl_Audio_EnvSndRght);
    QFUNC(F_Pzl_Audio_Init);
    QFUNC(F_Pzl_Audio_Apply);
    QFUNC(F_Pzl_Audio_Cancel);
    // A changed volume applied to what plays; the audio screen's test sounds stopped.
    void ApplyMusicVolume();
    void ApplySoundVolume();
    void ApplyEnvVolume();
    void StopAudioTestSounds();
    // The volumes when the audio screen was opened.
    int Saved_Sound_Volume = 0;
    int Saved_Sound_MP3Volume = 0;
    int Saved_Env_Volume = 0;

    // Notebook.
    QFUNC(F_NoteBook_Show);
    QFUNC(F_NoteBook_Next);
    QFUNC(F_NoteBook_Prev);
    QFUNC(F_EnableNotebookScreen);
    QFUNC(F_CloseNotebook);
    QFUNC(F_EnableNotebookScreen_Immediately);
    // Notebook_Next (1) and Notebook_Prev (-1): the page moved, the page sound plays.
    void TurnNotebookPage(int step, const char* who);

    // New game, save, load and the list of saves.
    QFUNC(F_NewGame);
    QFUNC(F_Save);
    QFUNC(F_Pzl_Ld_Lft);
    QFUNC(F_Pzl_Ld_Rght);
    QFUNC(F_Load);
    QFUNC(F_Pzl_Ld_Delete);
    QFUNC(F_Pzl_Mnu_ShowConfrmDlg);
    QFUNC(F_Pzl_Mnu_HideConfrmDlg);
    QFUNC(F_Pzl_Ld_Chk_LoadList);
    // The selection kept within the list, its screenshot and date shown.
    void ShowSelectedSave(const std::vector<std::string>& saves);

    QFuncPtr FuncPtrArray[FuncCount] = {};
    std::map<int, int> mapFuncKey2Num;  // command key to row
    char* Run_Script_line = nullptr;    // the line being executed (the running block's copy of it)
    std::string Curr_Func_Name;         // its command word; empty: the line is skipped
    int Curr_Line_Num = 0;              // its index in RunScript

private:
    // The steps the scene commands share.
    int LoadSceneWithView(const char* scene, const char* yawOrLetter, const char* pitch);
    int LoadSceneTransfuse(char* parm0, char* parm1, char* parm2, int slowly);
    int LoadPuzzleTransfuse(char* parm0, int slowly);
    void ArmTransfuse(int slowly);
    // The answer after a failed load: the script stops when its scene is gone.
    int AfterFailedLoad();
    // A puzzle's drag has reached its end: the plain puzzle cursor handler back, the drag's
    // animations deleted and clicks on again, then the end cell's script run from its first
    // line; a missing cell gets the log line (its one %s the cell's name) and nothing runs.
    void EndDragAtCell(const char* cellName, const char* missingLogFormat);

    // Counts the calls of Run_Script, so that a call can tell that a command ran the
    // interpreter again inside it.
    unsigned Run_Script_Calls = 0;
};

#undef QFUNC

// The one main object, defined by the program (or by a test).
extern QDX9_Cube_func Quest_3D;
