#include "../../support/sound_test_support.h"

#include "platform/winmm/mmsystem.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

using soundtest::Chunk;
using soundtest::Riff;

// The wave reader's walk: RIFF "WAVE", "fmt " (18 bytes read), ascend, "data" read whole.
// Answers the step it stopped at ("open", "riff", "fmt", "read fmt", "ascend", "data", or
// "done"), with what was read.
struct Walk {
    std::string stopped;
    WAVEFORMATEX format{};
    DWORD dataSize = 0;
    LONG dataRead = -2;
    std::vector<unsigned char> data;
};

Walk WalkWave(const std::string& path)
{
    Walk w;
    HMMIO mmio = mmioOpen(const_cast<char*>(path.c_str()), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (!mmio) {
        w.stopped = "open";
        return w;
    }
    MMCKINFO riff{}, chunk{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    w.stopped = "riff";
    if (mmioDescend(mmio, &riff, nullptr, MMIO_FINDRIFF) == 0) {
        chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
        w.stopped = "fmt";
        if (mmioDescend(mmio, &chunk, &riff, MMIO_FINDCHUNK) == 0) {
            w.stopped = "read fmt";
            if (mmioRead(mmio, reinterpret_cast<HPSTR>(&w.format), 18) != -1) {
                w.stopped = "ascend";
                if (mmioAscend(mmio, &chunk, 0) == 0) {
                    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
                    w.stopped = "data";
                    if (mmioDescend(mmio, &chunk, &riff, MMIO_FINDCHUNK) == 0) {
                        w.dataSize = chunk.cksize;
                        w.data.resize(std::min<DWORD>(chunk.cksize, 1 << 20));
                        w.dataRead = mmioRead(mmio, reinterpret_cast<HPSTR>(w.data.data()), LONG(w.data.size()));
                        w.stopped = "done";
                    }
                }
            }
        }
    }
    EXPECT_EQ(mmioClose(mmio, 0), 0u);
    return w;
}

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Well-formed, padded, truncated and lying RIFF files: the walk stops where the data ends,
// never reading outside the file or the parent chunk.
TEST(Mmio, WalksWellFormedAndBrokenWaves)
{
    const auto fmt = soundtest::FmtBytes(1, 2, 22050, 16);
    const auto pcm = Bytes("0123456789abcdef");
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* stopped;
        DWORD dataSize;
        LONG dataRead;
    };
    auto truncated = Riff("WAVE", {{"fmt ", 16, fmt}, {"data", 16, pcm}});
    truncated.resize(truncated.size() - 10);
    auto cutHeader = Riff("WAVE", {{"fmt ", 16, fmt}, {"data", 16, pcm}});
    cutHeader.resize(12 + 8 + 16 + 5);  // three bytes short of the "data" header
    const Case cases[] = {
        {"plain", Riff("WAVE", {{"fmt ", 16, fmt}, {"data", 16, pcm}}), "done", 16, 16},
        {"odd list before data", Riff("WAVE", {{"fmt ", 16, fmt}, {"LIST", 5, Bytes("INFOx")}, {"data", 16, pcm}}),
         "done", 16, 16},
        {"data larger than the file", truncated, "done", 16, 6},
        {"header cut short", cutHeader, "data", 0, -2},
        {"no fmt", Riff("WAVE", {{"data", 16, pcm}}), "fmt", 0, -2},
        {"no data", Riff("WAVE", {{"fmt ", 16, fmt}, {"fact", 4, Bytes("1234")}}), "data", 0, -2},
        {"not WAVE", Riff("AVI ", {{"fmt ", 16, fmt}, {"data", 16, pcm}}), "riff", 0, -2},
        {"data outside the RIFF", Riff("WAVE", {{"fmt ", 16, fmt}, {"data", 16, pcm}}, 4 + 24), "data", 0, -2},
        {"RIFF larger than the file", Riff("WAVE", {{"fmt ", 16, fmt}, {"data", 16, pcm}}, 1 << 30), "done", 16, 16},
        {"lying chunk size", Riff("WAVE", {{"fmt ", 16, fmt}, {"junk", 0xFFFFFFF0u, Bytes("ab")}, {"data", 16, pcm}}),
         "data", 0, -2},
        {"empty file", {}, "riff", 0, -2},
        {"not RIFF", Bytes("RIFX\x10\0\0\0WAVEfmt "), "riff", 0, -2},
    };
    for (const Case& c : cases) {
        std::string path = soundtest::WriteFile(std::string("walk_") + std::to_string(&c - cases) + ".wav", c.bytes);
        Walk w = WalkWave(path);
        EXPECT_EQ(w.stopped, c.stopped) << c.name;
        EXPECT_EQ(w.dataSize, c.dataSize) << c.name;
        EXPECT_EQ(w.dataRead, c.dataRead) << c.name;
        if (w.stopped == std::string("done")) {
            EXPECT_EQ(w.format.nChannels, 2) << c.name;
            EXPECT_EQ(w.format.nSamplesPerSec, 22050u) << c.name;
            EXPECT_EQ(std::memcmp(w.data.data(), pcm.data(), size_t(c.dataRead)), 0) << c.name;
            // A 16-byte "fmt " chunk: the two bytes after it are the next chunk's first.
            const unsigned char* after = reinterpret_cast<const unsigned char*>(&w.format.cbSize);
            EXPECT_TRUE(after[0] == 'd' || after[0] == 'L') << c.name;
        }
    }
    EXPECT_EQ(WalkWave("/nonexistent/none.wav").stopped, "open");
}

// Names are Windows paths: backslashes and any case find the file.
TEST(Mmio, OpensWindowsPathsWithoutRegardToCase)
{
    std::string path = soundtest::WriteFile("Case.WAV", Riff("WAVE", {}));
    std::string windows = path;
    for (char& ch : windows) ch = ch == '/' ? '\\' : ch;
    windows.replace(windows.size() - 8, 8, "cASE.wav");
    HMMIO mmio = mmioOpen(windows.data(), nullptr, MMIO_READ);
    ASSERT_NE(mmio, nullptr);
    mmioClose(mmio, 0);
    EXPECT_EQ(mmioOpen(path.data(), nullptr, MMIO_WRITE), nullptr) << "read only";
}

}  // namespace
