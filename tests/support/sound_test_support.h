// Helpers of the sound tests: the loopback mix, levels, WAV files and a window.
#pragma once
#include "platform/win32/win_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace soundtest {

constexpr int kRate = 44100;

// Switches the process to the loopback device (before the first sound object).
void UseLoopback();

// Root mean square of one channel (0 left, 1 right) of interleaved stereo frames.
double Rms(const std::vector<float>& mix, int channel, size_t firstFrame = 0, size_t endFrame = SIZE_MAX);

// 16-bit samples of a sine of 441 Hz at the given amplitude (0..1).
std::vector<std::int16_t> Sine(int frames, int rate, double amplitude, int channels = 1);

// A RIFF file from chunks, each written as given (id, declared size, bytes, and a pad byte
// when the bytes are odd in number).
struct Chunk {
    std::string id;
    std::uint32_t size;
    std::vector<unsigned char> bytes;
};
std::vector<unsigned char> Riff(const std::string& form, const std::vector<Chunk>& chunks, std::int64_t riffSize = -1);
std::vector<unsigned char> FmtBytes(int tag, int channels, int rate, int bits);
std::vector<unsigned char> PcmBytes(const std::vector<std::int16_t>& samples);
// A whole well-formed 16-bit PCM WAV.
std::vector<unsigned char> Wav(const std::vector<std::int16_t>& samples, int channels, int rate);

// Writes the bytes into the test's own folder and answers the path.
std::string WriteFile(const std::string& name, const std::vector<unsigned char>& bytes);

// The one window of the test process (made on first use).
HWND Window();

}  // namespace soundtest
