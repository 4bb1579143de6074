// velm-dds: writes a picture (BMP, JPEG, PNG, TGA, PPM or DDS) as an uncompressed DDS file,
// the way the game's cursors, fonts and save screenshots are stored.
//
//   velm-dds [--format A8R8G8B8|X8R8G8B8|R5G6B5|X1R5G5B5|A1R5G5B5|A4R4G4B4|R8G8B8]
//            [--key 0xAARRGGBB] input output.dds
//
// The default format is A8R8G8B8; the key turns pixels of exactly that colour transparent
// black, as the texture loaders do.
#include "platform/d3dx8/dds_format.h"
#include "platform/d3dx8/image_codec.h"
#include "platform/d3dx8/image_file.h"
#include "platform/d3dx8/surface_blit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct FormatName { const char* name; D3DFORMAT format; };
const FormatName kFormats[] = {
    {"A8R8G8B8", D3DFMT_A8R8G8B8}, {"X8R8G8B8", D3DFMT_X8R8G8B8}, {"R5G6B5", D3DFMT_R5G6B5},
    {"X1R5G5B5", D3DFMT_X1R5G5B5}, {"A1R5G5B5", D3DFMT_A1R5G5B5}, {"A4R4G4B4", D3DFMT_A4R4G4B4},
    {"R8G8B8", D3DFMT_R8G8B8},
};

const char* const kUsage =
    "usage: velm-dds [--format FORMAT] [--key 0xAARRGGBB] INPUT OUTPUT.dds\n"
    "Writes a picture (BMP, JPEG, PNG, TGA, PPM or DDS) as an uncompressed DDS file.\n"
    "  --format FORMAT   A8R8G8B8 (the default), X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5,\n"
    "                    A4R4G4B4 or R8G8B8\n"
    "  --key COLOUR      pixels of exactly this colour become transparent black\n";

// A wrong argument: what was wrong, then the usage, on stderr.
int Wrong(const char* what, const char* arg)
{
    std::fprintf(stderr, "velm-dds: %s%s%s\n%s", what, arg ? ": " : "", arg ? arg : "", kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    std::uint32_t key = 0;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        const bool known = std::strcmp(argv[i], "--format") == 0 || std::strcmp(argv[i], "--key") == 0;
        if (!known) return Wrong("unknown option", argv[i]);
        if (i + 1 >= argc) return Wrong("this option needs a value", argv[i]);
        const char* value = argv[++i];
        if (std::strcmp(argv[i - 1], "--format") == 0) {
            format = D3DFMT_UNKNOWN;
            for (const FormatName& f : kFormats)
                if (std::strcmp(value, f.name) == 0) format = f.format;
            if (format == D3DFMT_UNKNOWN) return Wrong("unknown format", value);
        } else {
            char* end = nullptr;
            key = static_cast<std::uint32_t>(std::strtoul(value, &end, 0));
            if (end == value || *end) return Wrong("the key is no number", value);
        }
    }
    if (argc - i < 2) return Wrong("an input picture and an output file are needed", nullptr);
    if (argc - i > 2) return Wrong("too many arguments, starting at", argv[i + 2]);

    std::vector<BYTE> bytes;
    if (!d3dx::ReadWholeFile(argv[i], &bytes)) {
        std::fprintf(stderr, "velm-dds: cannot read %s\n", argv[i]);
        return 1;
    }
    d3dx::Image image;
    if (FAILED(d3dx::ReadImage(bytes.data(), bytes.size(), nullptr, &image))) {
        std::fprintf(stderr,
                     "velm-dds: %s is not a picture velm-dds reads; it reads BMP, JPEG, PNG, TGA, PPM and "
                     "DDS (plain or DXT1-5); convert it to one of these first\n",
                     argv[i]);
        return 1;
    }
    d3dx::ApplyColorKey(image, key);
    const UINT bpp = d3dx::BytesPerPixel(format);
    std::vector<BYTE> pixels(std::size_t(image.width) * image.height * bpp);
    const INT pitch = static_cast<INT>(image.width * bpp);
    for (UINT y = 0; y < image.height; ++y) d3dx::WriteRow(format, image.Row(y), image.width, &pixels[y * pitch]);
    const std::vector<BYTE> file = d3dx::dds::Write(pixels.data(), pitch, format, image.width, image.height);
    if (!d3dx::WriteWholeFile(argv[i + 1], file)) {
        std::fprintf(stderr, "velm-dds: cannot write %s\n", argv[i + 1]);
        return 1;
    }
    return 0;
}
