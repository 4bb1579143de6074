// The command functions whose own code has not been written yet: each logs once that it is
// not built yet, and the script goes on with its next line. Each leaves this file with the
// code it stands for.
#include "core/placeholder.h"
#include "script/cube_func.h"

#define NOT_BUILT(name)                                               \
    int QDX9_Cube_func::name(char*, char*, char*, char*)              \
    {                                                                 \
        PlaceholderStep("QDX9_Cube_func::" #name);                    \
        return FUNC_NEXT;                                             \
    }

NOT_BUILT(F_Puzzle105_First_Init)
NOT_BUILT(F_Puzzle105_Draw)
NOT_BUILT(F_Cell_OnPress_Puzzle105_R)
NOT_BUILT(F_Cell_OnPress_Puzzle105_GRichag)
NOT_BUILT(F_Cell_OnPress_Puzzle105_Z)
NOT_BUILT(F_Cell_OnPress_Puzzle105_Joystick)
NOT_BUILT(F_Puzzle105_Check_Exit)
NOT_BUILT(F_Puzzle_Kuku_Center)
NOT_BUILT(F_PlayAVI_CheckFrameRange)
NOT_BUILT(F_PlayFullScreenAVI_Transfuse)
NOT_BUILT(F_PlayFullScreenAVI)
NOT_BUILT(F_PlayAVI_Sinhro_With_Sprite)
NOT_BUILT(F_Start_AVIs_Sinhro_With_Sprite)
NOT_BUILT(F_PlayAVI_Revers)
NOT_BUILT(F_PlayAVI_WithSubTitles)
NOT_BUILT(F_PlayAVI)
NOT_BUILT(F_Play2AVI)
NOT_BUILT(F_Play3AVI)
NOT_BUILT(F_Play4AVI)
NOT_BUILT(F_LoadFonAVI)
NOT_BUILT(F_StopFonAVI)
NOT_BUILT(F_ImmediatelySuspendFonAVI)
NOT_BUILT(F_ScriptStopSuspendFonAVI)
NOT_BUILT(F_SuspendFonAVI)
NOT_BUILT(F_ResumeFonAVI)
NOT_BUILT(F_ShowSprite)
NOT_BUILT(F_ShowAlphaSprite)
NOT_BUILT(F_HideAlphaSprite)
NOT_BUILT(F_Sprite_SetXY)
NOT_BUILT(F_PlayMoovedAVI)
NOT_BUILT(F_SetCell4PlayAVI_CheckFrameRange)
NOT_BUILT(F_StartSound)
NOT_BUILT(F_SetSoundVolume_And_Pan)
NOT_BUILT(F_StopSound)
NOT_BUILT(F_StartMP3)
NOT_BUILT(F_Unnamed_MP3Volume)
NOT_BUILT(F_Unnamed_StopMP3)
NOT_BUILT(F_StartNoise)
NOT_BUILT(F_StopNoise)
NOT_BUILT(F_StartBackgroundSound)
NOT_BUILT(F_SetBackgroundSoundVolume)
NOT_BUILT(F_StopBackgroundSound)
NOT_BUILT(F_Pzl_Video_Col)
NOT_BUILT(F_Pzl_Video_ResLeft)
NOT_BUILT(F_Pzl_Video_ResRght)
NOT_BUILT(F_ChangeScreen)
NOT_BUILT(F_Pzl_Audio_MP3Left)
NOT_BUILT(F_Pzl_Audio_MP3Rght)
NOT_BUILT(F_Pzl_Audio_SndLeft)
NOT_BUILT(F_Unnamed_SndVolumeUp)
NOT_BUILT(F_Pzl_Audio_EnvSndLeft)
NOT_BUILT(F_Pzl_Audio_EnvSndRght)
NOT_BUILT(F_Pzl_Audio_Init)
NOT_BUILT(F_Pzl_Audio_Apply)
NOT_BUILT(F_Pzl_Audio_Cancel)
NOT_BUILT(F_NoteBook_Show)
NOT_BUILT(F_NoteBook_Next)
NOT_BUILT(F_NoteBook_Prev)
NOT_BUILT(F_EnableNotebookScreen)
NOT_BUILT(F_CloseNotebook)
NOT_BUILT(F_EnableNotebookScreen_Immediately)
NOT_BUILT(F_NewGame)
NOT_BUILT(F_Save)
NOT_BUILT(F_Pzl_Ld_Lft)
NOT_BUILT(F_Pzl_Ld_Rght)
NOT_BUILT(F_Load)
NOT_BUILT(F_Pzl_Ld_Delete)
NOT_BUILT(F_Pzl_Mnu_ShowConfrmDlg)
NOT_BUILT(F_Pzl_Mnu_HideConfrmDlg)
NOT_BUILT(F_Pzl_Ld_Chk_LoadList)

void QDX9_Cube_func::ActivatePredmet(const char*)
{
    PlaceholderStep("QDX9_Cube_func::ActivatePredmet");
}
