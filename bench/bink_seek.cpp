// Going cold to a frame of a Bink film: through our video calls, which start at the key
// frame at or before it, beside FFmpeg's own seek, which rewinds to the first frame and
// decodes forward. A 640x480 film of 250 frames keyed every 25; targets 25k + j. Also one
// step forward and one step back. Prints milliseconds per go, the best of a few runs (the
// machine is shared).
#include "platform/bink/bink.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 640, kH = 480, kFrames = 250, kKeyEvery = 25, kRuns = 7;

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Frames with texture everywhere and a part that moves, so that non-key frames carry
// skipped and coded blocks alike.
bool WriteFilm(const std::string& dir, std::string& film)
{
    std::string raw = dir + "/film.yuv";
    film = dir + "/film.bik";
    std::FILE* f = std::fopen(raw.c_str(), "wb");
    if (!f) return false;
    std::vector<unsigned char> y(std::size_t(kW) * kH), uv(std::size_t(kW / 2) * (kH / 2));
    for (int n = 0; n < kFrames; ++n) {
        for (int r = 0; r < kH; ++r)
            for (int c = 0; c < kW; ++c) {
                bool moving = r > 160 && r < 320 && ((c + n * 4) / 24) % 2 == 0;
                y[std::size_t(r) * kW + c] = (unsigned char)(moving ? 200 : 30 + ((c * 7 + r * 13 + (c * r) % 17) % 180));
            }
        for (std::size_t i = 0; i < uv.size(); ++i) uv[i] = (unsigned char)(96 + (i * 31 + std::size_t(n)) % 64);
        std::fwrite(y.data(), 1, y.size(), f);
        std::fwrite(uv.data(), 1, uv.size(), f);
        std::fwrite(uv.data(), 1, uv.size(), f);
    }
    std::fclose(f);
    std::string command = std::string(VELM_BINARY_DIR "/tools/velm-bink '") + film + "' --yuv " + std::to_string(kW) +
                          "x" + std::to_string(kH) + " --keyframe-every " + std::to_string(kKeyEvery) + " '" + raw + "'";
    bool ok = std::system(command.c_str()) == 0;
    std::remove(raw.c_str());
    return ok;
}

double OursCold(const std::string& film, U32 target)
{
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        HBINK bink = BinkOpen(film.c_str(), BINKNOTHREADEDIO);
        if (!bink) return -1;
        auto start = Clock::now();
        BinkGoto(bink, target + 1, 0);
        BinkDoFrame(bink);
        runs.push_back(Ms(start, Clock::now()));
        BinkClose(bink);
    }
    return Best(runs);
}

// FFmpeg's way: seek (which goes back to frame 0) and decode until the target's time stamp.
double FfmpegCold(const std::string& film, int target)
{
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, film.c_str(), nullptr, nullptr) < 0) return -1;
        avformat_find_stream_info(format, nullptr);
        int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        AVStream* stream = format->streams[index];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, stream->codecpar);
        decoder->thread_count = 1;
        avcodec_open2(decoder, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        auto start = Clock::now();
        av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(decoder);
        bool found = false;
        while (!found && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
                while (avcodec_receive_frame(decoder, frame) >= 0)
                    if (frame->pts >= target) found = true;
            av_packet_unref(packet);
        }
        runs.push_back(Ms(start, Clock::now()));
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        if (!found) return -1;
    }
    return Best(runs);
}

// One step from frame `from` to frame `to` of an open film that stands at `from`.
double OursStep(const std::string& film, U32 from, U32 to)
{
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        HBINK bink = BinkOpen(film.c_str(), BINKNOTHREADEDIO);
        BinkGoto(bink, from + 1, 0);
        BinkDoFrame(bink);
        auto start = Clock::now();
        BinkGoto(bink, to + 1, 0);
        BinkDoFrame(bink);
        runs.push_back(Ms(start, Clock::now()));
        BinkClose(bink);
    }
    return Best(runs);
}

}  // namespace

int main()
{
    char dir[] = "/tmp/velm-bench-bink-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::string film;
    if (!WriteFilm(dir, film)) {
        std::fprintf(stderr, "bench_bink_seek: the film could not be written\n");
        return 1;
    }
    std::printf("Going cold to frame 25k + j of a %dx%d film of %d frames keyed every %d (ms, best of %d)\n", kW, kH,
                kFrames, kKeyEvery, kRuns);
    std::printf("%6s %4s %4s %10s %12s %10s\n", "frame", "k", "j", "ours", "ours/(k=0)", "ffmpeg");
    for (int j : {0, 12, 24}) {
        double base = 0;
        for (int k = 0; k < 10; ++k) {
            int target = 25 * k + j;
            double ours = OursCold(film, U32(target));
            double theirs = FfmpegCold(film, target);
            if (k == 0) base = ours;
            std::printf("%6d %4d %4d %10.3f %12.2f %10.3f\n", target, k, j, ours, base > 0 ? ours / base : 0.0, theirs);
        }
    }
    std::printf("one step forward (frame 137 to 138): %.3f ms\n", OursStep(film, 137, 138));
    std::printf("one step back within the group last jumped into (138 to 137): %.3f ms\n", OursStep(film, 138, 137));
    std::printf("one step back into the group before (150 to 149): %.3f ms\n", OursStep(film, 150, 149));
    std::remove(film.c_str());
    rmdir(dir);
    return 0;
}
