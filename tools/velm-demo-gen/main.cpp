// velm-demo-gen: writes the generated parts of a game directory.
//   velm-demo-gen global GAMEDIR           the fixed files of GAMEDIR/Global
//   velm-demo-gen faces DIR SIZE [LABEL]   face0.png .. face5.png of a face film
#include "faces.h"
#include "global_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const char* const kUsage =
    "usage: velm-demo-gen global GAMEDIR          writes the generated files of GAMEDIR/Global\n"
    "                                             (meshes, shader, cursors, font, pictures)\n"
    "       velm-demo-gen faces DIR SIZE [LABEL]  writes face0.png .. face5.png of a face film\n"
    "                                             (SIZE 16 to 4096 pixels a side)\n"
    "       velm-demo-gen demo-faces DIR SIZE LABEL K\n"
    "                                             the same in the colours of the demo's scene K\n"
    "       velm-demo-gen picture OUT W H RRGGBB LABEL\n"
    "                                             one labelled flat picture (.png or .jpg)\n";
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
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "faces") == 0) {
        const int size = std::atoi(argv[3]);
        if (size < 16 || size > 4096) {
            std::fprintf(stderr, "velm-demo-gen: face size %s is not 16 to 4096\n", argv[3]);
            return 2;
        }
        if (WriteFacePictures(argv[2], size, argc == 5 ? argv[4] : "")) return 0;
        std::fprintf(stderr, "velm-demo-gen: cannot write the faces into %s\n", argv[2]);
        return 1;
    }
    if (argc == 6 && std::strcmp(argv[1], "demo-faces") == 0) {
        const int size = std::atoi(argv[3]);
        const int k = std::atoi(argv[5]);
        if (size < 16 || size > 4096 || k < 0 || k > 7) {
            std::fprintf(stderr, "velm-demo-gen: demo-faces needs a size of 16 to 4096 and K of 0 to 7\n");
            return 2;
        }
        if (WriteDemoFacePictures(argv[2], size, argv[4], k)) return 0;
        std::fprintf(stderr, "velm-demo-gen: cannot write the faces into %s\n", argv[2]);
        return 1;
    }
    if (argc == 7 && std::strcmp(argv[1], "picture") == 0) {
        const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
        if (w < 1 || h < 1 || w > 4096 || h > 4096) {
            std::fprintf(stderr, "velm-demo-gen: picture size %sx%s is not 1 to 4096\n", argv[3], argv[4]);
            return 2;
        }
        if (WriteLabelledPicture(argv[2], w, h, std::uint32_t(std::strtoul(argv[5], nullptr, 16)), argv[6])) return 0;
        std::fprintf(stderr, "velm-demo-gen: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc < 2)
        std::fprintf(stderr, "velm-demo-gen: no command\n");
    else if (std::strcmp(argv[1], "global") != 0 && std::strcmp(argv[1], "faces") != 0 &&
             std::strcmp(argv[1], "demo-faces") != 0 && std::strcmp(argv[1], "picture") != 0)
        std::fprintf(stderr, "velm-demo-gen: unknown command: %s\n", argv[1]);
    else if (std::strcmp(argv[1], "global") == 0)
        std::fprintf(stderr, "velm-demo-gen: global takes one game directory\n");
    else if (std::strcmp(argv[1], "faces") == 0)
        std::fprintf(stderr, "velm-demo-gen: faces takes a directory, a size and an optional label\n");
    else
        std::fprintf(stderr, "velm-demo-gen: wrong arguments for %s\n", argv[1]);
    std::fputs(kUsage, stderr);
    return 2;
}
