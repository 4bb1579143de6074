#include "core/globals.h"
#include "core/log.h"
#include "script/cube_func.h"

#include <cstdlib>

int QDX9_Cube_func::F_SetViewRestriction(char* parm0, char* parm1, char* parm2, char* parm3)
{
    // Signed, so a negative limit stays the small number it was written as.
    Glb::ViewRestriction.xmin = 2.0 * std::atoi(parm0);
    Glb::ViewRestriction.xmax = 2.0 * std::atoi(parm1);
    Glb::ViewRestriction.ymin = 2.0 * std::atoi(parm2);
    Glb::ViewRestriction.ymax = 2.0 * std::atoi(parm3);
    Glb::ViewRestriction.isOn = 1;
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Exit(char*, char*, char*, char*)
{
    RunScript = nullptr;
    Exit();
    return FUNC_STOP;
}

int QDX9_Cube_func::F_Dump(char* parm0, char*, char*, char*)
{
    WriteLog("%s\n", parm0);
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Puzzle_Text_AText_Down(char*, char*, char*, char*)
{
    Glb::isSubTitresOn = Glb::isSubTitresOn == 0 ? 1 : 0;
    return FUNC_NEXT;
}
