// velm-demo-gen: writes the generated parts of a game directory.
//   velm-demo-gen global GAMEDIR           the fixed files of GAMEDIR/Global
//   velm-demo-gen faces DIR SIZE [LABEL]   face0.png .. face5.png of a face film
//   velm-demo-gen menu GAMEDIR STAGEDIR    the menus' pictures and the frames of their films
//   velm-demo-gen button / card ...        a menu button, a card of text lines
#include "faces.h"
#include "global_dir.h"
#include "menu_art.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Goes to stdout with exit code 0 when help is asked for, and to stderr with exit code 2 when the
// arguments fit no command.
const char* const kUsage =
    "usage: velm-demo-gen global GAMEDIR          writes the generated files of GAMEDIR/Global\n"
    "                                             (meshes, shader, cursors, font, pictures)\n"
    "       velm-demo-gen faces DIR SIZE [LABEL]  writes face0.png .. face5.png of a face film\n"
    "                                             (SIZE 16 to 4096 pixels a side)\n"
    "       velm-demo-gen demo-faces DIR SIZE LABEL K\n"
    "                                             the same in the colours of the demo's scene K\n"
    "       velm-demo-gen picture OUT W H RRGGBB LABEL\n"
    "                                             one labelled flat picture (.png or .jpg)\n"
    "       velm-demo-gen tone OUT.wav HZ SECONDS a sine that fades out, 16-bit mono 22050 Hz\n"
    "       velm-demo-gen menu GAMEDIR STAGEDIR   the menus' pictures of GAMEDIR/Global and the\n"
    "                                             frames of the menu films (PNG) in STAGEDIR\n"
    "       velm-demo-gen button OUT.png W H LABEL normal|active\n"
    "                                             a menu button, white or (active) yellow label\n"
    "       velm-demo-gen card OUT.png W H RRGGBB LINE...\n"
    "                                             a flat card with centred lines of text\n";

// A RIFF WAVE file of 16-bit mono PCM: a sine at the frequency whose level falls to
// nothing over its length, like a struck bell.
bool WriteTone(const char* path, double hz, double seconds)
{
    // main keeps the frequency below half of this rate, 11025 Hz, the highest that samples at this
    // spacing can carry.
    const int rate = 22050;
    // The product is cut down to whole samples: 0.5 seconds gives 11025 frames, and a length
    // shorter than one sample gives none, which leaves a file of headers only.
    const int frames = int(seconds * rate);
    std::vector<std::int16_t> samples(size_t(frames > 0 ? frames : 0));
    for (int i = 0; i < frames; ++i) {
        // Runs from 1 at the first sample down to 1/frames at the last: four frames get 1, 0.75,
        // 0.5 and 0.25. The cast to double keeps this from being an integer division, which would
        // give 0 throughout.
        const double fade = 1.0 - double(i) / frames;
        // The peak of 12000 stays well inside the 16-bit limit of 32767, so the narrowing cast
        // cannot overflow.
        samples[size_t(i)] = std::int16_t(std::lround(12000.0 * fade * std::sin(2.0 * 3.14159265358979 * hz * i / rate)));
    }
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    // Bytes go out lowest first, as RIFF requires, whatever the byte order of the host: 22050 is
    // 0x5622 and is written as 22 56 00 00.
    auto u32 = [&](std::uint32_t v) { for (int k = 0; k < 4; ++k) std::fputc(int((v >> (8 * k)) & 0xFF), f); };
    auto u16 = [&](std::uint16_t v) { std::fputc(v & 0xFF, f); std::fputc(v >> 8, f); };
    const std::uint32_t bytes = std::uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the format chunk
    // and 8 of the data chunk's header make the 36. One second of sound has 44100 data bytes, so
    // 44136 is written here.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    // The format chunk holds 16 bytes: PCM, one channel, sample rate, bytes per second, bytes per
    // frame and bits per sample. The rate, the doubled rate and the 2 below must change together
    // if the sample format does.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    // The cast to unsigned keeps the two's complement bits, so -1 is stored as FF FF.
    for (std::int16_t v : samples) u16(std::uint16_t(v));
    return std::fclose(f) == 0;
}
}  // namespace

// Each command is a block that tests the name together with the argument count and returns on
// every path. A known name with the wrong count therefore falls through to the messages at the
// end. The exit code is 0 when done, 1 when writing failed and 2 for bad arguments.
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
        // atoi gives 0 for text that is not a number, so the lower bound below turns that away as
        // well.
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
        // Checked before the canvas is made, so a side is never zero or negative and the pixels
        // take at most 4096 x 4096 x 4 bytes, 64 MiB.
        if (w < 1 || h < 1 || w > 4096 || h > 4096) {
            std::fprintf(stderr, "velm-demo-gen: picture size %sx%s is not 1 to 4096\n", argv[3], argv[4]);
            return 2;
        }
        if (WriteLabelledPicture(argv[2], w, h, std::uint32_t(std::strtoul(argv[5], nullptr, 16)), argv[6])) return 0;
        std::fprintf(stderr, "velm-demo-gen: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "tone") == 0) {
        const double hz = std::atof(argv[3]), seconds = std::atof(argv[4]);
        // The ranges are written as negated conditions because atof accepts "nan": every
        // comparison with it is false, so the negation rejects it, where a test such as hz <= 0
        // would let it pass.
        if (!(hz > 0 && hz < 11025) || !(seconds > 0 && seconds <= 30)) {
            std::fprintf(stderr, "velm-demo-gen: tone %s Hz for %s s is out of range\n", argv[3], argv[4]);
            return 2;
        }
        if (WriteTone(argv[2], hz, seconds)) return 0;
        std::fprintf(stderr, "velm-demo-gen: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "menu") == 0) {
        if (WriteMenuArt(argv[2], argv[3])) return 0;
        std::fprintf(stderr, "velm-demo-gen: cannot write the menu art into %s/Global and %s\n", argv[2], argv[3]);
        return 1;
    }
    // A button takes exactly a label and a state after its size; a card takes a colour and at
    // least one line, with no upper limit on the lines.
    if ((argc == 7 && std::strcmp(argv[1], "button") == 0) || (argc >= 7 && std::strcmp(argv[1], "card") == 0)) {
        const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
        if (w < 8 || h < 8 || w > 4096 || h > 4096) {
            std::fprintf(stderr, "velm-demo-gen: %s size %sx%s is not 8 to 4096\n", argv[1], argv[3], argv[4]);
            return 2;
        }
        bool ok = false;
        // Only "button" and "card" get this far, so the first letter is enough to tell them apart.
        // From here argv[5] is the label of a button but the colour of a card.
        if (argv[1][0] == 'b') {
            const bool active = std::strcmp(argv[6], "active") == 0;
            if (!active && std::strcmp(argv[6], "normal") != 0) {
                std::fprintf(stderr, "velm-demo-gen: button state %s is not normal or active\n", argv[6]);
                return 2;
            }
            ok = WriteButtonPicture(argv[2], w, h, argv[5], active);
        } else {
            // Base 16 reads RRGGBB with red in the highest of the three bytes, which is how
            // WriteCardPicture takes it apart. Every argument from argv[6] on becomes one line of
            // text.
            ok = WriteCardPicture(argv[2], w, h, unsigned(std::strtoul(argv[5], nullptr, 16)),
                                  std::vector<std::string>(argv + 6, argv + argc));
        }
        if (ok) return 0;
        std::fprintf(stderr, "velm-demo-gen: cannot write %s\n", argv[2]);
        return 1;
    }
    // Since a matched block always returns, a known command that arrives here has the wrong number
    // of arguments; any other name is reported as unknown.
    if (argc < 2)
        std::fprintf(stderr, "velm-demo-gen: no command\n");
    else if (std::strcmp(argv[1], "global") != 0 && std::strcmp(argv[1], "faces") != 0 &&
             std::strcmp(argv[1], "demo-faces") != 0 && std::strcmp(argv[1], "picture") != 0 &&
             std::strcmp(argv[1], "tone") != 0 && std::strcmp(argv[1], "menu") != 0 &&
             std::strcmp(argv[1], "button") != 0 && std::strcmp(argv[1], "card") != 0)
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
