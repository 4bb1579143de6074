#include "core/miles_sound.h"

#include "core/globals.h"
#include "core/log.h"
#include "platform/miles/mss.h"

namespace {
const char* Flag() { return Glb::isAIL_SUCCES ? "TRUE" : "FALSE"; }
}  // namespace

int MilesSoundInit()
{
    WriteLog("MilesSoundInit(): <\n");
    WriteLog("Glb::isAIL_SUCCES==%s\n", Flag());
    AIL_set_redist_directory(".\\redist");
    if (!AIL_quick_startup(1, 0, 44100, 16, 2)) {
        WriteLog("MilesSoundInit(): Error AIL_quick_startup();!\n");
        Glb::isAIL_SUCCES = 0;
        return 0;
    }
    Glb::isAIL_SUCCES = 1;
    WriteLog("Glb::isAIL_SUCCES==%s\n", "TRUE");
    WriteLog("MilesSoundInit(): >\n");
    return 1;
}

void MilesSoundUnInit()
{
    WriteLog("MilesSoundUnInit(): <\n");
    WriteLog("Glb::isAIL_SUCCES==%s\n", Flag());
    if (Glb::isAIL_SUCCES == 1) {
        AIL_quick_shutdown();
        Glb::isAIL_SUCCES = 0;
        WriteLog("MilesSoundUnInit(): after AIL_quick_shutdown();\n");
    }
    WriteLog("Glb::isAIL_SUCCES==%s\n", Flag());
    WriteLog("MilesSoundUnInit(): >\n");
}
