// The Bink writer checked against FFmpeg: its command-line tools decode what the writer
// wrote, and its Bink decoder, fed packet by packet, decodes key frames on their own.
#include "platform/bink/bink_file.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "velm-bink-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        path_ = pattern;
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

struct Result {
    int exitCode = -1;
    std::string out, err;
};

// Runs a shell command with its output captured in the folder.
Result RunCommand(const TempDir& dir, const std::string& command)
{
    std::string out = dir / "run.out", err = dir / "run.err";
    int status = std::system((command + " >'" + out + "' 2>'" + err + "' </dev/null").c_str());
    Result r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    Bytes o = ReadFile(out), e = ReadFile(err);
    r.out.assign(o.begin(), o.end());
    r.err.assign(e.begin(), e.end());
    fs::remove(out);
    fs::remove(err);
    return r;
}

const std::string kTool = VELM_BINARY_DIR "/tools/velm-bink";

// ---- Raw YUV frames ----

struct Geometry {
    int w, h;
    bool alpha;
    int Cw() const { return (w + 1) / 2; }
    int Ch() const { return (h + 1) / 2; }
    // Plane sizes in the order of a raw yuv420p / yuva420p frame: Y, U, V, A.
    std::vector<std::pair<int, int>> Planes() const
    {
        std::vector<std::pair<int, int>> p = {{w, h}, {Cw(), Ch()}, {Cw(), Ch()}};
        if (alpha) p.push_back({w, h});
        return p;
    }
    std::size_t FrameBytes() const
    {
        return std::size_t(w) * h * (alpha ? 2 : 1) + 2 * std::size_t(Cw()) * Ch();
    }
    const char* PixFmt() const { return alpha ? "yuva420p" : "yuv420p"; }
    std::string YuvArg() const { return std::to_string(w) + "x" + std::to_string(h) + (alpha ? ":alpha" : ""); }
};

// Frames by a pattern: N new content (every 8x8 block differs from the frame before, half
// of them flat, half noise), R a repeat, C the frame before with one luma pixel changed.
std::vector<Bytes> MakeFrames(const Geometry& g, const std::string& pattern, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<Bytes> frames;
    for (char kind : pattern) {
        Bytes frame = frames.empty() ? Bytes(g.FrameBytes()) : frames.back();
        if (kind == 'N') {
            std::size_t at = 0;
            for (auto [pw, ph] : g.Planes()) {
                std::uint8_t* p = &frame[at];
                for (int by = 0; by < ph; by += 8) {
                    for (int bx = 0; bx < pw; bx += 8) {
                        bool flat = rng() & 1;
                        std::uint8_t value = std::uint8_t(rng());
                        std::uint8_t corner = p[by * pw + bx];
                        for (int y = by; y < std::min(ph, by + 8); ++y)
                            for (int x = bx; x < std::min(pw, bx + 8); ++x)
                                p[y * pw + x] = flat ? value : std::uint8_t(rng());
                        if (!frames.empty() && p[by * pw + bx] == corner) p[by * pw + bx] ^= 0x55;
                    }
                }
                at += std::size_t(pw) * ph;
            }
        } else if (kind == 'C') {
            frame[std::size_t(g.h / 2) * g.w + g.w / 2] += 37;
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

Bytes Concat(const std::vector<Bytes>& frames)
{
    Bytes all;
    for (const Bytes& f : frames) all.insert(all.end(), f.begin(), f.end());
    return all;
}

// The index of the first differing frame, or -1.
int FirstDifferingFrame(const Bytes& expected, const Bytes& actual, std::size_t frameBytes)
{
    if (expected == actual) return -1;
    std::size_t n = std::min(expected.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i)
        if (expected[i] != actual[i]) return int(i / frameBytes);
    return int(n / frameBytes);
}

bink::BinkFileInfo ReadInfo(const std::string& path)
{
    bink::BinkFileInfo info;
    std::string error;
    Bytes bytes = ReadFile(path);
    EXPECT_TRUE(bink::ReadBinkFileInfo(bytes, info, error)) << path << ": " << error;
    return info;
}

// Writes frames as raw YUV and runs the tool on them; answers the .bik's path.
std::string WriteBink(const TempDir& dir, const Geometry& g, const std::vector<Bytes>& frames,
                      const std::string& options)
{
    WriteFile(dir / "in.yuv", Concat(frames));
    std::string out = dir / "out.bik";
    Result r = RunCommand(dir, kTool + " " + out + " --yuv " + g.YuvArg() + " " + options + " " + (dir / "in.yuv"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return out;
}

Bytes DecodeWithFfmpeg(const TempDir& dir, const std::string& bik, const char* pixFmt)
{
    std::string out = dir / "decoded.raw";
    Result r = RunCommand(dir, "ffmpeg -nostdin -v error -y -i " + bik + " -map 0:v -f rawvideo -pix_fmt " +
                            pixFmt + " " + out);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Bytes bytes = ReadFile(out);
    fs::remove(out);
    return bytes;
}

TEST(VelmBink, RawYuvDecodesToTheSameBytes) {
    struct Case { Geometry g; const char* pattern; const char* fps; };
    const Case cases[] = {
        {{1, 1, false}, "NRN", "25"},
        {{1, 1, true}, "NC", "25"},
        {{7, 5, false}, "NCRN", "15"},
        {{8, 8, false}, "NRC", "25"},
        {{8, 8, true}, "NRCN", "30000/1001"},
        {{9, 17, true}, "NCN", "12"},
        {{71, 37, false}, "NCCRN", "24/1"},
        {{640, 480, false}, "NRCN", "25"},
        {{640, 480, true}, "NC", "30000/1001"},
        {{1024, 1024, false}, "NC", "25"},
        {{1024, 1024, true}, "N", "25"},
    };
    TempDir dir;
    unsigned seed = 1;
    for (const Case& c : cases) {
        std::string label = c.g.YuvArg() + " " + c.pattern + " at " + c.fps;
        std::vector<Bytes> frames = MakeFrames(c.g, c.pattern, seed++);
        std::string bik = WriteBink(dir, c.g, frames, std::string("--fps ") + c.fps);
        EXPECT_EQ(FirstDifferingFrame(Concat(frames), DecodeWithFfmpeg(dir, bik, c.g.PixFmt()), c.g.FrameBytes()), -1)
            << label;

        bink::BinkFileInfo info = ReadInfo(bik);
        ASSERT_EQ(info.FrameCount(), frames.size()) << label;
        EXPECT_EQ(info.width, std::uint32_t(c.g.w)) << label;
        EXPECT_EQ(info.height, std::uint32_t(c.g.h)) << label;
        EXPECT_EQ(info.HasAlpha(), c.g.alpha) << label;
        EXPECT_EQ(std::to_string(info.frameRate) + "/" + std::to_string(info.frameRateDiv),
                  std::string(c.fps).find('/') == std::string::npos ? std::string(c.fps) + "/1" : c.fps)
            << label;
        // A frame that uses no SKIP block is flagged key; new content cannot use SKIP.
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(info.frames[i].key, c.pattern[i] == 'N') << label << ", frame " << i;
    }
}

// The worked example from the format notes: an 8x8 frame of Y 0x10, U 0x80, V 0xF0.
TEST(VelmBink, WritesTheKnownBytesOfASolidFrame) {
    TempDir dir;
    Bytes yuv(64, 0x10);
    yuv.resize(80, 0x80);
    yuv.resize(96, 0xF0);
    std::string bik = WriteBink(dir, {8, 8, false}, {yuv}, "");
    Bytes expected = {0x42, 0x49, 0x4B, 0x69, 0x84, 0, 0, 0, 1, 0, 0, 0, 0x58, 0, 0, 0, 1, 0, 0, 0,
                      8, 0, 0, 0, 8, 0, 0, 0, 0x19, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      0x35, 0, 0, 0, 0x8C, 0, 0, 0, 0x1C, 0, 0, 0};
    auto plane = [&](std::initializer_list<std::uint8_t> middle) {
        Bytes p(11, 0);
        p.insert(p.end(), middle);
        p.resize(28, 0);
        expected.insert(expected.end(), p.begin(), p.end());
    };
    plane({0x10, 0x40, 0x03, 0x10, 0xC0});
    plane({0x10, 0x40, 0x03, 0x10, 0xC0, 0x07});
    plane({0x10, 0x40, 0x03, 0x10, 0x40, 0x04});
    EXPECT_EQ(ReadFile(bik), expected);
}

// ---- info against ffprobe ----

std::map<std::string, std::string> KeyValues(const std::string& text, char sep)
{
    std::map<std::string, std::string> kv;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t at = line.find(sep);
        if (at != std::string::npos) kv[line.substr(0, at)] = line.substr(at + 1 + (sep == ':'));
    }
    return kv;
}

TEST(VelmBink, InfoAgreesWithFfprobe) {
    struct Case { Geometry g; const char* pattern; const char* options; const char* rate; int sampleRate, channels; };
    const Case cases[] = {
        {{64, 48, true}, "NRCNR", "--fps 30000/1001 --audio-silence 48000:2", "30000/1001", 48000, 2},
        {{33, 17, false}, "NCCCN", "--fps 15 --keyframe-every 2", "15/1", 0, 0},
        {{16, 16, false}, "NRRRRRR", "--audio-silence 22050:1", "25/1", 22050, 1},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string bik = WriteBink(dir, c.g, MakeFrames(c.g, c.pattern, 7), c.options);
        Result info = RunCommand(dir, kTool + " info " + bik);
        ASSERT_EQ(info.exitCode, 0) << info.err;
        auto header = KeyValues(info.out, ':');
        std::vector<bink::FrameIndexEntry> frames;
        std::istringstream lines(info.out);
        for (std::string line; std::getline(lines, line);) {
            unsigned n, offset, size;
            char key[8] = "";
            if (std::sscanf(line.c_str(), "frame %u: offset %u size %u %7s", &n, &offset, &size, key) >= 3) {
                EXPECT_EQ(n, frames.size());
                frames.push_back({offset, size, std::strcmp(key, "key") == 0});
            }
        }
        ASSERT_EQ(frames.size(), std::strlen(c.pattern)) << c.options;

        Result video = RunCommand(dir, "ffprobe -v error -select_streams v:0 -show_entries "
                                "stream=width,height,r_frame_rate,pix_fmt -of default=noprint_wrappers=1 " + bik);
        ASSERT_EQ(video.exitCode, 0) << video.err;
        auto v = KeyValues(video.out, '=');
        EXPECT_EQ(header["size"], v["width"] + "x" + v["height"]) << c.options;
        EXPECT_EQ(header["frame rate"], v["r_frame_rate"]) << c.options;
        EXPECT_EQ(header["frame rate"], c.rate) << c.options;
        EXPECT_EQ(header["flags"].find("alpha") != std::string::npos, v["pix_fmt"] == "yuva420p") << c.options;
        EXPECT_EQ(header["frames"], std::to_string(frames.size())) << c.options;

        Result audio = RunCommand(dir, "ffprobe -v error -select_streams a -show_entries stream=sample_rate,channels "
                                "-of default=noprint_wrappers=1 " + bik);
        ASSERT_EQ(audio.exitCode, 0) << audio.err;
        auto a = KeyValues(audio.out, '=');
        EXPECT_EQ(header["audio tracks"], c.sampleRate ? "1" : "0") << c.options;
        if (c.sampleRate) {
            char expected[128];
            std::snprintf(expected, sizeof expected, "id 0, %s Hz, %s channel", a["sample_rate"].c_str(),
                          a["channels"].c_str());
            EXPECT_EQ(header["audio track 0"].rfind(expected, 0), 0u) << header["audio track 0"];
            EXPECT_EQ(a["sample_rate"], std::to_string(c.sampleRate));
            EXPECT_EQ(a["channels"], std::to_string(c.channels));
        } else {
            EXPECT_EQ(audio.out, "");
        }

        // Packets: a frame's audio right after its record's size word, its video packet
        // ending where the record ends, the key flag as in the index.
        Result packets = RunCommand(dir, "ffprobe -v error -show_entries packet=stream_index,pos,size,flags -of compact " + bik);
        ASSERT_EQ(packets.exitCode, 0) << packets.err;
        std::size_t videoPackets = 0;
        std::istringstream in(packets.out);
        for (std::string line; std::getline(in, line);) {
            unsigned stream, size;
            unsigned long pos;
            char flags[8];
            ASSERT_EQ(std::sscanf(line.c_str(), "packet|stream_index=%u|size=%u|pos=%lu|flags=%7s", &stream,
                                  &size, &pos, flags), 4) << line;
            ASSERT_LT(videoPackets, frames.size()) << line;
            const bink::FrameIndexEntry& f = frames[videoPackets];
            if (stream == 0) {
                EXPECT_EQ(pos + size, f.offset + f.size) << c.options << ", frame " << videoPackets;
                EXPECT_EQ(flags[0] == 'K', f.key) << c.options << ", frame " << videoPackets;
                ++videoPackets;
            } else {
                EXPECT_EQ(pos, f.offset + 4) << c.options << ", audio of frame " << videoPackets;
            }
        }
        EXPECT_EQ(videoPackets, frames.size()) << c.options;
    }
}

// ---- Key frames decode on their own ----

// A fresh binkvideo decoder fed the video packets of frames first..last of the file.
std::vector<Bytes> DecodeFrom(const Bytes& file, const bink::BinkFileInfo& info, const Geometry& g,
                              std::uint32_t first)
{
    std::vector<Bytes> out;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_BINKVIDEO);
    EXPECT_NE(codec, nullptr);
    if (!codec) return out;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = int(info.width);
    ctx->height = int(info.height);
    ctx->codec_tag = info.CodecTag();
    ctx->extradata = static_cast<std::uint8_t*>(av_mallocz(4 + AV_INPUT_BUFFER_PADDING_SIZE));
    ctx->extradata_size = 4;
    for (int i = 0; i < 4; ++i) ctx->extradata[i] = std::uint8_t(info.videoFlags >> (8 * i));
    EXPECT_EQ(avcodec_open2(ctx, codec, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (std::uint32_t i = first; i < info.FrameCount(); ++i) {
        bink::FramePackets packets;
        std::string error;
        EXPECT_TRUE(bink::SplitFrameRecord(file, info, i, packets, error)) << error;
        EXPECT_EQ(av_new_packet(packet, int(packets.video.size())), 0);
        std::memcpy(packet->data, packets.video.data(), packets.video.size());
        EXPECT_EQ(avcodec_send_packet(ctx, packet), 0) << "frame " << i;
        av_packet_unref(packet);
        EXPECT_EQ(avcodec_receive_frame(ctx, frame), 0) << "frame " << i;
        Bytes raw;
        int p = 0;
        for (auto [pw, ph] : g.Planes()) {
            for (int y = 0; y < ph; ++y) {
                const std::uint8_t* row = frame->data[p] + std::ptrdiff_t(y) * frame->linesize[p];
                raw.insert(raw.end(), row, row + pw);
            }
            ++p;
        }
        out.push_back(std::move(raw));
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return out;
}

TEST(VelmBink, AFrameFlaggedKeyDecodesOnItsOwn) {
    struct Case { Geometry g; const char* options; };
    const Case cases[] = {
        {{40, 24, true}, "--keyframe-every 2"},
        {{23, 30, false}, "--keyframe-every 2 --audio-silence 44100:2"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // Only the frames forced to be key avoid SKIP: 'C' and 'R' would use it.
        std::vector<Bytes> frames = MakeFrames(c.g, "NCCRCC", 3);
        std::string bik = WriteBink(dir, c.g, frames, c.options);
        Bytes file = ReadFile(bik);
        bink::BinkFileInfo info = ReadInfo(bik);
        ASSERT_EQ(info.FrameCount(), 6u);
        for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(info.frames[i].key, i % 2 == 0) << "frame " << i;
        for (std::uint32_t first : {0u, 2u, 4u}) {
            std::vector<Bytes> decoded = DecodeFrom(file, info, c.g, first);
            ASSERT_EQ(decoded.size(), 6 - first);
            for (std::uint32_t i = first; i < 6; ++i)
                EXPECT_TRUE(decoded[i - first] == frames[i]) << c.options << ": from " << first << ", frame " << i;
        }
    }
}

// ---- The silent track ----

TEST(VelmBink, TheSilentTrackDecodesToSilenceOfTheFilmsLength) {
    struct Case { int rate, channels; std::uint32_t fpsNum, fpsDen; };
    const Case cases[] = {
        {48000, 1, 25, 1}, {48000, 2, 25, 1}, {44100, 2, 15, 1}, {22050, 1, 30000, 1001}, {11025, 1, 12, 1},
    };
    const Geometry g{24, 16, false};
    const int frameCount = 7;
    TempDir dir;
    for (const Case& c : cases) {
        std::string label = std::to_string(c.rate) + ":" + std::to_string(c.channels);
        std::vector<Bytes> frames = MakeFrames(g, "NRCNRCN", 5);
        std::string bik = WriteBink(dir, g, frames, "--audio-silence " + label + " --fps " +
                                                     std::to_string(c.fpsNum) + "/" + std::to_string(c.fpsDen));
        std::string pcm = dir / "audio.pcm", yuv = dir / "video.yuv";
        Result r = RunCommand(dir, "ffmpeg -nostdin -v error -y -i " + bik + " -map 0:a -f s16le " + pcm +
                                " -map 0:v -f rawvideo -pix_fmt yuv420p " + yuv);
        EXPECT_EQ(r.exitCode, 0) << label << ": " << r.err;
        EXPECT_EQ(r.err, "") << label;
        EXPECT_TRUE(ReadFile(yuv) == Concat(frames)) << label;
        Bytes samples = ReadFile(pcm);
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::uint8_t b) { return b == 0; })) << label;
        // At least the film's length, less than one more block (at most 1920 samples).
        double due = double(frameCount) * c.rate * c.fpsDen / c.fpsNum;
        double got = double(samples.size()) / (2 * c.channels);
        EXPECT_GE(got, due) << label;
        EXPECT_LT(got, due + 1920) << label;
    }
}

// ---- Pictures ----

// RGBA tiles (tile x tile pixels) in strong and mid colours with varied alpha.
Bytes TilePicture(int w, int h, int tile, unsigned seed, bool blackAndWhite = false)
{
    std::mt19937 rng(seed);
    static const std::uint8_t kColours[][3] = {
        {0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0},
        {0, 255, 255}, {255, 0, 255}, {128, 128, 128}, {200, 120, 40}, {30, 90, 160}, {17, 230, 99},
    };
    int tilesWide = (w + tile - 1) / tile, tilesHigh = (h + tile - 1) / tile;
    std::vector<std::array<std::uint8_t, 4>> tiles(std::size_t(tilesWide) * tilesHigh);
    for (auto& t : tiles) {
        const auto& c = kColours[blackAndWhite ? rng() % 2 : rng() % 12];
        t = {c[0], c[1], c[2], blackAndWhite ? std::uint8_t(255) : std::uint8_t(rng() % 3 == 0 ? 255 : rng())};
    }
    Bytes rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(&rgba[(std::size_t(y) * w + x) * 4], tiles[std::size_t(y / tile) * tilesWide + x / tile].data(), 4);
    return rgba;
}

// Converts raw RGBA to a picture file with ffmpeg.
void FfmpegPicture(const TempDir& dir, const Bytes& rgba, int w, int h, const std::string& out,
                   const std::string& options)
{
    WriteFile(dir / "picture.rgba", rgba);
    Result r = RunCommand(dir, "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(w) + "x" +
                            std::to_string(h) + " -i " + (dir / "picture.rgba") + " " + options + " " + out);
    ASSERT_EQ(r.exitCode, 0) << out << ": " << r.err;
}

// Largest channel difference over the inside of each tile, where neither encoder's nor
// decoder's chroma filter reaches across a tile edge.
int InteriorDifference(const Bytes& a, const Bytes& b, int w, int h, int tile, int margin, int channels)
{
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x % tile < margin || x % tile >= tile - margin || y % tile < margin || y % tile >= tile - margin)
                continue;
            for (int k = 0; k < channels; ++k) {
                std::size_t i = (std::size_t(y) * w + x) * 4 + k;
                worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
            }
        }
    return worst;
}

TEST(VelmBink, APictureDecodesWithinTheRoundingOfTheColourConversion) {
    const int w = 53, h = 37;
    TempDir dir;
    Bytes first = TilePicture(w, h, 16, 11), second = first;
    for (int y = 0; y < 16; ++y)  // the top-left tile changes
        for (int x = 0; x < 16 * 4; ++x) second[std::size_t(y) * w * 4 + x] ^= 0xFF;
    FfmpegPicture(dir, first, w, h, dir / "a.png", "");
    FfmpegPicture(dir, second, w, h, dir / "b.png", "");
    std::string bik = dir / "pictures.bik";
    Result r = RunCommand(dir, kTool + " " + bik + " --alpha " + (dir / "a.png") + " " + (dir / "b.png"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    bink::BinkFileInfo info = ReadInfo(bik);
    ASSERT_EQ(info.FrameCount(), 2u);
    EXPECT_FALSE(info.frames[1].key);  // most of the second picture is SKIP

    // Alpha is carried exactly; colour within the rounding of limited-range BT.601.
    Bytes yuva = DecodeWithFfmpeg(dir, bik, "yuva420p"), rgba = DecodeWithFfmpeg(dir, bik, "rgba");
    const Geometry g{w, h, true};
    ASSERT_EQ(yuva.size(), 2 * g.FrameBytes());
    ASSERT_EQ(rgba.size(), 2 * std::size_t(w) * h * 4);
    const Bytes* pictures[] = {&first, &second};
    for (int f = 0; f < 2; ++f) {
        const std::uint8_t* alpha = &yuva[f * g.FrameBytes() + g.FrameBytes() - std::size_t(w) * h];
        for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
            ASSERT_EQ(alpha[i], (*pictures[f])[4 * i + 3]) << "frame " << f << ", pixel " << i;
        Bytes decoded(rgba.begin() + f * w * h * 4, rgba.begin() + (f + 1) * w * h * 4);
        EXPECT_LE(InteriorDifference(*pictures[f], decoded, w, h, 16, 4, 3), 3) << "frame " << f;
    }
}

// A DDS of 16-, 24- or 32-bit (A)RGB pixels, written here: ffmpeg writes none.
Bytes DdsOf(const Bytes& rgba, int w, int h, bool alpha, int bits)
{
    Bytes d(128, 0);
    auto put = [&](std::size_t at, std::uint32_t v) { for (int i = 0; i < 4; ++i) d[at + i] = std::uint8_t(v >> (8 * i)); };
    std::memcpy(d.data(), "DDS ", 4);
    put(4, 124), put(8, 0x100F), put(12, h), put(16, w), put(20, w * bits / 8);
    put(76, 32), put(80, alpha ? 0x41 : 0x40), put(88, bits);
    if (bits == 16) {
        put(92, 0xF800), put(96, 0x07E0), put(100, 0x001F);
    } else {
        put(92, 0xFF0000), put(96, 0xFF00), put(100, 0xFF), put(104, alpha ? 0xFF000000 : 0);
    }
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        const std::uint8_t* p = &rgba[4 * i];
        if (bits == 16) {
            std::uint32_t v = (p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3;
            d.push_back(std::uint8_t(v)), d.push_back(std::uint8_t(v >> 8));
        } else {
            d.insert(d.end(), {p[2], p[1], p[0]});
            if (bits == 32) d.push_back(alpha ? p[3] : 0);
        }
    }
    return d;
}

// A DXT1 or DXT5 DDS whose 4x4 blocks are one colour (and one alpha) each: the colour of
// each block's top-left pixel.
Bytes DxtOf(const Bytes& rgba, int w, int h, bool five)
{
    Bytes d = DdsOf(rgba, w, h, false, 32);
    d.resize(128);
    d[80] = 0x4, d[84] = 'D', d[85] = 'X', d[86] = 'T', d[87] = five ? '5' : '1';
    for (int by = 0; by < h; by += 4)
        for (int bx = 0; bx < w; bx += 4) {
            const std::uint8_t* p = &rgba[(std::size_t(by) * w + bx) * 4];
            std::uint16_t c = std::uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
            if (five) d.insert(d.end(), {p[3], p[3], 0, 0, 0, 0, 0, 0});
            d.insert(d.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c), std::uint8_t(c >> 8), 0, 0, 0, 0});
        }
    return d;
}

// Lossless picture files of one picture give the very same Bink file as its PNG.
TEST(VelmBink, EveryLosslessPictureFormatGivesTheSameFile) {
    const int w = 20, h = 12;
    TempDir dir;
    // Tiles of 4x4 fall on DXT blocks; black and white survive 5:6:5 and gray unchanged.
    const Bytes colour = TilePicture(w, h, 4, 5), blackAndWhite = TilePicture(w, h, 4, 6, true);
    Bytes opaque = colour, colour565 = colour;
    for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    for (std::size_t i = 0; i < colour565.size(); i += 4) {
        std::uint8_t* p = &colour565[i];
        p[0] = std::uint8_t((p[0] & 0xF8) | p[0] >> 5), p[1] = std::uint8_t((p[1] & 0xFC) | p[1] >> 6);
        p[2] = std::uint8_t((p[2] & 0xF8) | p[2] >> 5);
    }

    struct Case {
        const char* what;
        const Bytes* picture;
        bool alpha;
        std::string file;     // written by ffmpeg with `options` unless `bytes` is set
        std::string options;
        std::function<Bytes()> bytes;
    };
    const std::vector<Case> cases = {
        {"TGA 32-bit RLE", &colour, true, "c.tga", "-pix_fmt bgra", nullptr},
        {"TGA 32-bit raw", &colour, true, "r.tga", "-pix_fmt bgra -rle 0", nullptr},
        {"TGA 24-bit", &opaque, false, "o.tga", "-pix_fmt bgr24", nullptr},
        {"TGA gray", &blackAndWhite, false, "g.tga", "-pix_fmt gray -rle 0", nullptr},
        {"BMP 32-bit with alpha", &colour, true, "c.bmp", "-pix_fmt bgra", nullptr},
        {"BMP 24-bit", &opaque, false, "o.bmp", "-pix_fmt bgr24", nullptr},
        {"BMP 8-bit gray palette", &blackAndWhite, false, "g.bmp", "-pix_fmt gray", nullptr},
        {"BMP 5:6:5 bit fields", &blackAndWhite, false, "565.bmp", "-pix_fmt rgb565le", nullptr},
        {"BMP 5:5:5", &blackAndWhite, false, "555.bmp", "-pix_fmt rgb555le", nullptr},
        {"DDS A8R8G8B8", &colour, true, "c.dds", "", [&] { return DdsOf(colour, w, h, true, 32); }},
        {"DDS X8R8G8B8", &opaque, false, "x.dds", "", [&] { return DdsOf(opaque, w, h, false, 32); }},
        {"DDS R8G8B8", &opaque, false, "o.dds", "", [&] { return DdsOf(opaque, w, h, false, 24); }},
        {"DDS R5G6B5", &blackAndWhite, false, "565.dds", "", [&] { return DdsOf(blackAndWhite, w, h, false, 16); }},
        {"DDS DXT1", &blackAndWhite, false, "1.dds", "", [&] { return DxtOf(blackAndWhite, w, h, false); }},
        {"DDS DXT5", &colour565, true, "5.dds", "", [&] { return DxtOf(colour565, w, h, true); }},
    };
    for (const Case& c : cases) {
        std::string file = dir / c.file;
        if (c.bytes)
            WriteFile(file, c.bytes());
        else
            FfmpegPicture(dir, *c.picture, w, h, file, c.options);
        FfmpegPicture(dir, *c.picture, w, h, dir / "reference.png", "");
        const std::string alpha = c.alpha ? " --alpha " : " ";
        Result r1 = RunCommand(dir, kTool + " " + (dir / "expected.bik") + alpha + (dir / "reference.png"));
        Result r2 = RunCommand(dir, kTool + " " + (dir / "actual.bik") + alpha + file);
        ASSERT_EQ(r1.exitCode, 0) << c.what << ": " << r1.err;
        ASSERT_EQ(r2.exitCode, 0) << c.what << ": " << r2.err;
        EXPECT_TRUE(ReadFile(dir / "expected.bik") == ReadFile(dir / "actual.bik")) << c.what;
    }
}

TEST(VelmBink, AJpegDecodesCloseToWhatFfmpegMakesOfIt) {
    const int w = 48, h = 32;
    TempDir dir;
    Bytes picture = TilePicture(w, h, 16, 9);
    FfmpegPicture(dir, picture, w, h, dir / "p.jpg", "-q:v 1");
    Result ref = RunCommand(dir, "ffmpeg -nostdin -v error -y -i " + (dir / "p.jpg") + " -f rawvideo -pix_fmt rgba " +
                              (dir / "p.rgba"));
    ASSERT_EQ(ref.exitCode, 0) << ref.err;
    std::string bik = dir / "jpeg.bik";
    Result r = RunCommand(dir, kTool + " " + bik + " " + (dir / "p.jpg"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Bytes decoded = DecodeWithFfmpeg(dir, bik, "rgba");
    ASSERT_EQ(decoded.size(), std::size_t(w) * h * 4);
    EXPECT_LE(InteriorDifference(ReadFile(dir / "p.rgba"), decoded, w, h, 16, 4, 3), 6);
}

// ---- Errors ----

// Cut short, a picture file is refused without a crash and without a file left behind.
TEST(VelmBink, TruncatedPicturesAreRefusedCleanly) {
    const int w = 20, h = 12;
    TempDir dir;
    const Bytes picture = TilePicture(w, h, 4, 8);
    struct Source { const char* file; const char* options; };
    const Source sources[] = {
        {"p.png", ""}, {"p.jpg", ""}, {"p.bmp", "-pix_fmt bgr24"}, {"g.bmp", "-pix_fmt gray"},
        {"565.bmp", "-pix_fmt rgb565le"}, {"p.tga", "-pix_fmt bgra"}, {"r.tga", "-pix_fmt bgr24 -rle 0"},
    };
    std::vector<std::string> files;
    for (const Source& s : sources) {
        FfmpegPicture(dir, picture, w, h, dir / s.file, s.options);
        files.push_back(s.file);
    }
    WriteFile(dir / "p.dds", DdsOf(picture, w, h, true, 32));
    WriteFile(dir / "x.dds", DxtOf(picture, w, h, true));
    files.insert(files.end(), {"p.dds", "x.dds"});
    const std::string out = dir / "out.bik";
    for (const std::string& file : files) {
        Bytes whole = ReadFile(dir / file);
        const std::string cut = dir / ("cut." + file);
        for (std::size_t size : {std::size_t(0), std::size_t(17), std::size_t(60), std::size_t(127), whole.size() / 2, whole.size() - 1}) {
            WriteFile(cut, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
            Result r = RunCommand(dir, kTool + " " + out + " --alpha " + cut);
            ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << file << " cut to " << size << ": " << r.err;
            if (r.exitCode == 1) {
                EXPECT_NE(r.err.find("error"), std::string::npos) << file << " cut to " << size;
                EXPECT_FALSE(fs::exists(out)) << file << " cut to " << size;
            }
            // PNG's last bytes are the end chunk's checksum and TGA's a footer: the picture is whole.
            bool stillWhole = size == whole.size() - 1 && (file.ends_with(".png") || file.ends_with(".tga"));
            EXPECT_TRUE(stillWhole || r.exitCode == 1) << file << " cut to " << size;
            fs::remove(out);
        }
    }
}


TEST(VelmBink, ErrorsAreReportedAndLeaveNoFileBehind) {
    TempDir dir;
    FfmpegPicture(dir, TilePicture(8, 8, 4, 1), 8, 8, dir / "a8.png", "");
    FfmpegPicture(dir, TilePicture(9, 8, 4, 1), 9, 8, dir / "b9.png", "");
    Bytes png = ReadFile(dir / "a8.png");
    WriteFile(dir / "half.png", Bytes(png.begin(), png.begin() + png.size() / 2));
    WriteFile(dir / "garbage.png", Bytes{'h', 'e', 'l', 'l', 'o'});
    WriteFile(dir / "odd.yuv", Bytes(97));
    WriteFile(dir / "empty.yuv", Bytes());
    WriteFile(dir / "frame.yuv", Bytes(96));
    WriteFile(dir / "broken.bik", Bytes{'B', 'I', 'K', 'i', 0, 0, 0, 0});

    struct Case { const char* what; std::string args; const char* message; };  // @name: a file here
    const Case cases[] = {
        {"pictures of different sizes", "@a8.png @b9.png", "differs"},
        {"an unreadable second picture", "@a8.png @garbage.png", "not a JPEG"},
        {"a truncated PNG", "@half.png", "PNG"},
        {"a missing picture", "@a8.png @missing.png", "cannot open"},
        {"size 0", "--yuv 0x8 @frame.yuv", "outside"},
        {"width past the limit", "--yuv 7681x8 @frame.yuv", "outside"},
        {"height past the limit", "--yuv 8x4801 @frame.yuv", "outside"},
        {"raw YUV of part of a frame", "--yuv 8x8 @odd.yuv", "whole number"},
        {"empty raw YUV", "--yuv 8x8 @empty.yuv", "whole number"},
        {"missing raw YUV", "--yuv 8x8 @missing.yuv", "cannot open"},
        {"frame rate 0", "--fps 0 @a8.png", "--fps"},
        {"a frame rate divider of 0", "--fps 25/0 @a8.png", "--fps"},
        {"three audio channels", "--audio-silence 48000:3 @a8.png", "--audio-silence"},
        {"no pictures", "--alpha", "no input"},
    };
    const std::string out = dir / "out.bik";
    for (const Case& c : cases) {
        WriteFile(out, Bytes{'o', 'l', 'd'});
        std::string args;
        std::istringstream words(c.args);
        for (std::string word; words >> word;) {
            args += ' ';
            args += word[0] == '@' ? dir / word.substr(1) : word;
        }
        Result r = RunCommand(dir, kTool + " " + out + args);
        EXPECT_NE(r.exitCode, 0) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_TRUE(ReadFile(out) == (Bytes{'o', 'l', 'd'})) << c.what;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << c.what << ": " << entry.path();
    }

    Result info = RunCommand(dir, kTool + " info " + (dir / "broken.bik"));
    EXPECT_NE(info.exitCode, 0);
    EXPECT_NE(info.err.find("shorter than"), std::string::npos) << info.err;
}

}  // namespace
