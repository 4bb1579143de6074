#include "test_window.h"
#include "sound_test_support.h"

#include "platform/host/test_controls.h"
#include "platform/win32/window.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace soundtest {

void UseLoopback() { host::test::UseLoopbackAudio(kRate); }

double Rms(const std::vector<float>& mix, int channel, size_t firstFrame, size_t endFrame)
{
    size_t frames = mix.size() / 2;
    if (endFrame > frames) endFrame = frames;
    if (firstFrame >= endFrame) return 0.0;
    double sum = 0.0;
    for (size_t i = firstFrame; i < endFrame; ++i) {
        double v = mix[i * 2 + size_t(channel)];
        sum += v * v;
    }
    return std::sqrt(sum / double(endFrame - firstFrame));
}

std::vector<std::int16_t> Sine(int frames, int rate, double amplitude, int channels)
{
    std::vector<std::int16_t> out(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i) {
        double v = amplitude * 32767.0 * std::sin(2.0 * M_PI * 441.0 * i / rate);
        for (int c = 0; c < channels; ++c) out[size_t(i) * size_t(channels) + size_t(c)] = std::int16_t(std::lround(v));
    }
    return out;
}

namespace {
void Put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back((unsigned char)(v >> (8 * i)));
}
void Put16(std::vector<unsigned char>& out, std::uint32_t v)
{
    out.push_back((unsigned char)v);
    out.push_back((unsigned char)(v >> 8));
}
}  // namespace

std::vector<unsigned char> Riff(const std::string& form, const std::vector<Chunk>& chunks, std::int64_t riffSize)
{
    std::vector<unsigned char> body(form.begin(), form.end());
    for (const Chunk& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        Put32(body, c.size);
        body.insert(body.end(), c.bytes.begin(), c.bytes.end());
        if (c.bytes.size() % 2) body.push_back(0);
    }
    std::vector<unsigned char> out = {'R', 'I', 'F', 'F'};
    Put32(out, riffSize >= 0 ? std::uint32_t(riffSize) : std::uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<unsigned char> FmtBytes(int tag, int channels, int rate, int bits)
{
    std::vector<unsigned char> out;
    Put16(out, std::uint32_t(tag));
    Put16(out, std::uint32_t(channels));
    Put32(out, std::uint32_t(rate));
    Put32(out, std::uint32_t(rate * channels * bits / 8));
    Put16(out, std::uint32_t(channels * bits / 8));
    Put16(out, std::uint32_t(bits));
    return out;
}

std::vector<unsigned char> PcmBytes(const std::vector<std::int16_t>& samples)
{
    std::vector<unsigned char> out;
    for (std::int16_t s : samples) Put16(out, std::uint16_t(s));
    return out;
}

std::vector<unsigned char> Wav(const std::vector<std::int16_t>& samples, int channels, int rate)
{
    auto pcm = PcmBytes(samples);
    return Riff("WAVE", {{"fmt ", 16, FmtBytes(1, channels, rate, 16)}, {"data", std::uint32_t(pcm.size()), pcm}});
}

namespace {
std::vector<std::string> g_written;
std::string g_dir;
void RemoveWritten()
{
    for (const std::string& p : g_written) std::remove(p.c_str());
    rmdir(g_dir.c_str());
}
}  // namespace

std::string WriteFile(const std::string& name, const std::vector<unsigned char>& bytes)
{
    if (g_dir.empty()) {
        g_dir = "/tmp/velm-sound-test-" + std::to_string(getpid());
        mkdir(g_dir.c_str(), 0700);
        std::atexit(RemoveWritten);
    }
    std::string path = g_dir + "/" + name;
    g_written.push_back(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

HWND Window() { return TestWindow(); }

}  // namespace soundtest
