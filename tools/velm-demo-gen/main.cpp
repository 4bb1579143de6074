// velm-demo-gen: writes the generated parts of a game directory.
//   velm-demo-gen global GAMEDIR   the fixed files of GAMEDIR/Global
#include "global_dir.h"

#include <cstdio>
#include <cstring>

namespace {
const char* const kUsage =
    "usage: velm-demo-gen global GAMEDIR   writes the generated files of GAMEDIR/Global\n"
    "                                      (meshes, shader, cursors, font, pictures)\n";
}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "global") == 0) {
        if (WriteGlobalDirectory(argv[2])) return 0;
        std::fprintf(stderr, "velm-demo-gen: cannot write %s/Global\n", argv[2]);
        return 1;
    }
    if (argc < 2)
        std::fprintf(stderr, "velm-demo-gen: no command\n");
    else if (std::strcmp(argv[1], "global") != 0)
        std::fprintf(stderr, "velm-demo-gen: unknown command: %s\n", argv[1]);
    else
        std::fprintf(stderr, "velm-demo-gen: global takes one game directory\n");
    std::fputs(kUsage, stderr);
    return 2;
}
