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
