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
