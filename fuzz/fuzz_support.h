// What the engine's fuzz targets share: those of the platform, a log that goes nowhere,
// and the main object the engine refers to.
#pragma once
#include "platform_fuzz_support.h"

#include "core/globals.h"
#include "script/cube_func.h"

#include <cstdio>

QDX9_Cube_func Quest_3D;

namespace fuzz {

// The scratch directory, and the log silenced.
inline void Prepare()
{
    EnterScratchDirectory();
    std::snprintf(Glb::LogFileName, sizeof Glb::LogFileName, "/dev/null");
}

}  // namespace fuzz
