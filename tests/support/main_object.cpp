#include "main_object_support.h"

#include "core/globals.h"
#include "script/cube_func.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

// The main object of the test programs, as the game defines it.
QDX9_Cube_func Quest_3D;

void RebuildMainObjectIn(const std::string& gameDir)
{
    // Building the object anywhere else would delete and write that directory's log and
    // read whatever game lies there: stop the test instead.
    if (chdir(gameDir.c_str()) != 0) {
        std::fprintf(stderr, "RebuildMainObjectIn: cannot enter the game directory %s\n", gameDir.c_str());
        std::abort();
    }
    // The old object's last log lines go to the new directory's log, which the new
    // object's construction then deletes.
    std::string log = gameDir + "/dump.log";
    std::strncpy(Glb::LogFileName, log.c_str(), sizeof Glb::LogFileName - 1);
    Quest_3D.~QDX9_Cube_func();
    new (&Quest_3D) QDX9_Cube_func();
}
