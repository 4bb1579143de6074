// velm-bink: writes Bink files for tests and the demo game, and describes them.
//
//   velm-bink OUT.bik [options] PICTURE...             one frame per picture
//   velm-bink OUT.bik --yuv WxH[:alpha] [options] FILE.yuv
//                                                      frames of planar YUV 4:2:0 (Y, U, V, then A)
//   velm-bink info FILE.bik                            header, tracks and frame index
// options: --fps NUM[/DEN] (25), --alpha, --keyframe-every N, --audio-silence RATE:CHANNELS
#include "bink_writer.h"
#include "pictures.h"

#include "platform/bink/bink_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace velm_bink;

namespace {

constexpr const char* kUsage =
    "usage: velm-bink OUT.bik [--fps NUM[/DEN]] [--alpha] [--keyframe-every N]\n"
    "                 [--audio-silence RATE:CHANNELS] PICTURE...\n"
    "       velm-bink OUT.bik --yuv WxH[:alpha] [--fps ...] [--keyframe-every N]\n"
    "                 [--audio-silence RATE:CHANNELS] FILE.yuv\n"
    "       velm-bink info FILE.bik\n"
    "Writes a Bink film of one frame per picture (BMP, JPEG, PNG, TGA, PPM or DDS) or of raw\n"
    "planar YUV 4:2:0 frames, or describes a film: its header, tracks and frame index.\n"
    "  --fps NUM[/DEN]                 frame rate (25)\n"
    "  --alpha                         keep the pictures' alpha as an alpha plane\n"
    "  --keyframe-every N              a key frame every N frames (only the first by default)\n"
    "  --audio-silence RATE:CHANNELS   a silent sound track\n"
    "  --yuv WxH[:alpha]               the input is raw YUV of that size (then A planes)\n";

int Error(const std::string& message)
{
    std::fprintf(stderr, "velm-bink: error: %s\n", message.c_str());
    return 1;
}

int Usage(const std::string& message)
{
    std::fprintf(stderr, "velm-bink: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// A whole decimal number in 1 .. max, nothing else.
bool ParseNumber(const std::string& text, std::uint64_t max, std::uint32_t& out)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    std::uint64_t v = std::strtoull(text.c_str(), nullptr, 10);
    if (v == 0 || v > max) return false;
    out = std::uint32_t(v);
    return true;
}

// "A<sep>B" with both parts numbers; B is optional when `optional` is given.
bool ParsePair(const std::string& text, char sep, std::uint64_t maxA, std::uint64_t maxB,
               std::uint32_t& a, std::uint32_t& b, const std::uint32_t* optional = nullptr)
{
    std::size_t at = text.find(sep);
    if (at == std::string::npos) {
        if (!optional) return false;
        b = *optional;
        return ParseNumber(text, maxA, a);
    }
    return ParseNumber(text.substr(0, at), maxA, a) && ParseNumber(text.substr(at + 1), maxB, b);
}

bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path + ": cannot read";
        return false;
    }
    return true;
}

int Info(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadWhole(path, bytes, error)) return Error(error);
    bink::BinkFileInfo info;
    if (!bink::ReadBinkFileInfo(bytes, info, error)) return Error(path + ": " + error);
    std::printf("revision: %c\n", info.revision);
    std::printf("file size: %u\n", info.fileSize);
    std::printf("size: %ux%u\n", info.width, info.height);
    std::printf("frames: %u\n", info.FrameCount());
    std::printf("frame rate: %u/%u\n", info.frameRate, info.frameRateDiv);
    std::printf("flags: 0x%08X%s\n", info.videoFlags, info.HasAlpha() ? " alpha" : "");
    std::printf("largest frame: %u\n", info.largestFrameSize);
    std::printf("audio tracks: %zu\n", info.audioTracks.size());
    for (std::size_t t = 0; t < info.audioTracks.size(); ++t) {
        const bink::AudioTrackInfo& a = info.audioTracks[t];
        std::printf("audio track %zu: id %u, %u Hz, %d channel%s, %s, flags 0x%04X, largest decoded %u\n",
                    t, a.id, a.sampleRate, a.Channels(), a.Channels() == 1 ? "" : "s",
                    a.UsesDct() ? "DCT" : "RDFT", a.flags, a.maxDecodedSize);
    }
    for (std::uint32_t i = 0; i < info.FrameCount(); ++i)
        std::printf("frame %u: offset %u size %u%s\n", i, info.frames[i].offset, info.frames[i].size,
                    info.frames[i].key ? " key" : "");
    return 0;
}

int WriteFromYuv(const std::string& out, WriterSettings settings, const std::string& input)
{
    std::FILE* in = std::fopen(input.c_str(), "rb");
    if (!in) return Error(input + ": cannot open: " + std::strerror(errno));
    const std::size_t w = settings.width, h = settings.height, c = ((w + 1) / 2) * ((h + 1) / 2);
    const std::size_t frameBytes = w * h * (settings.alpha ? 2 : 1) + 2 * c;
    std::fseek(in, 0, SEEK_END);
    long size = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    if (size <= 0 || std::size_t(size) % frameBytes != 0) {
        std::fclose(in);
        return Error(input + ": " + std::to_string(size) + " bytes is not a whole number of " +
                     std::to_string(frameBytes) + "-byte frames");
    }
    settings.frameCount = std::uint32_t(std::min<std::size_t>(std::size_t(size) / frameBytes, 0xFFFFFFFFu));
    BinkWriter writer;
    std::string error;
    bool ok = writer.Open(out, settings, error);
    YuvFrame frame;
    for (std::uint32_t i = 0; ok && i < settings.frameCount; ++i) {
        frame.y.resize(w * h);
        frame.u.resize(c);
        frame.v.resize(c);
        frame.a.resize(settings.alpha ? w * h : 0);
        for (auto* plane : {&frame.y, &frame.u, &frame.v, &frame.a}) {
            if (ok && std::fread(plane->data(), 1, plane->size(), in) != plane->size()) {
                error = input + ": cannot read";
                ok = false;
            }
        }
        ok = ok && writer.AddFrame(frame, error);
    }
    std::fclose(in);
    ok = ok && writer.Finish(error);
    return ok ? 0 : Error(error);
}

int WriteFromPictures(const std::string& out, WriterSettings settings, const std::vector<std::string>& inputs)
{
    Picture picture;
    std::string error;
    if (!LoadPicture(inputs[0], picture, error)) return Error(error);
    settings.width = picture.width;
    settings.height = picture.height;
    settings.frameCount = std::uint32_t(inputs.size());
    BinkWriter writer;
    if (!writer.Open(out, settings, error)) return Error(error);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (i > 0) {
            if (!LoadPicture(inputs[i], picture, error)) return Error(error);
            if (picture.width != settings.width || picture.height != settings.height)
                return Error(inputs[i] + ": " + std::to_string(picture.width) + "x" +
                             std::to_string(picture.height) + " differs from the first picture's " +
                             std::to_string(settings.width) + "x" + std::to_string(settings.height));
        }
        if (!writer.AddFrame(PictureToYuv(picture, settings.alpha), error)) return Error(error);
    }
    return writer.Finish(error) ? 0 : Error(error);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage("nothing to do: name the film to write and its pictures, or use info FILE.bik to describe one");
    if (args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args[0].rfind("--", 0) == 0)
        return Usage("the film to write comes first, before the options (" + args[0] + ")");
    if (args[0] == "info") {
        if (args.size() != 2) return Usage("info takes one file");
        return Info(args[1]);
    }

    const std::string out = args[0];
    WriterSettings settings;
    bool yuv = false;
    std::vector<std::string> inputs;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        const std::uint32_t one = 1;
        if (a == "--alpha") {
            settings.alpha = true;
        } else if (a == "--fps") {
            if (!value(v) || !ParsePair(v, '/', 0xFFFFFFFFu, 0xFFFFFFFFu, settings.fpsNum, settings.fpsDen, &one))
                return Usage("--fps takes NUM or NUM/DEN, both above 0");
        } else if (a == "--keyframe-every") {
            if (!value(v) || !ParseNumber(v, 0xFFFFFFFFu, settings.keyframeEvery))
                return Usage("--keyframe-every takes a number above 0");
        } else if (a == "--audio-silence") {
            std::uint32_t channels = 0;
            if (!value(v) || !ParsePair(v, ':', 65535, 2, settings.audioRate, channels))
                return Usage("--audio-silence takes RATE:CHANNELS, a rate of 1 .. 65535 and 1 or 2 channels");
            settings.audioChannels = int(channels);
        } else if (a == "--yuv") {
            std::string size;
            if (!value(v)) return Usage("--yuv takes WxH or WxH:alpha");
            size = v;
            if (size.size() > 6 && size.compare(size.size() - 6, 6, ":alpha") == 0) {
                settings.alpha = true;
                size.resize(size.size() - 6);
            }
            // 0 and sizes past the format's limits are refused with the writer's message.
            std::size_t x = size.find('x');
            if (x == std::string::npos || x == 0 || x + 1 >= size.size() ||
                size.find_first_not_of("0123456789x") != std::string::npos || size.find('x', x + 1) != std::string::npos ||
                x > 9 || size.size() - x - 1 > 9)
                return Usage("--yuv takes WxH or WxH:alpha");
            settings.width = std::uint32_t(std::strtoul(size.substr(0, x).c_str(), nullptr, 10));
            settings.height = std::uint32_t(std::strtoul(size.substr(x + 1).c_str(), nullptr, 10));
            yuv = true;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return Usage("unknown option " + a);
        } else {
            inputs.push_back(a);
        }
    }
    if (inputs.empty())
        return Usage(yuv ? "no input: name the raw YUV file after the options"
                         : "no input: name the pictures of the frames after the options, one picture a frame");
    if (yuv) {
        if (inputs.size() != 1) return Usage("--yuv takes exactly one input file");
        if (settings.width == 0 || settings.width > bink::kMaxWidth || settings.height == 0 ||
            settings.height > bink::kMaxHeight)
            return Error("picture size " + std::to_string(settings.width) + "x" +
                         std::to_string(settings.height) + " is outside 1x1 .. 7680x4800");
        return WriteFromYuv(out, settings, inputs[0]);
    }
    if (inputs.size() > bink::kMaxFrames) return Error("more than 1000000 pictures");
    return WriteFromPictures(out, settings, inputs);
}
