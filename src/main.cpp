#include "program_entry.h"
#include "script/cube_func.h"

QDX9_Cube_func Quest_3D;

int main()
{
    WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOWNORMAL);
    return ReportProgramEnd();
}
