// The AVI stream calls over files that FFmpeg's own tool wrote: packed bottom-up DIBs in
// the stored depth of raw streams and in 24 bits for compressed ones, every frame exact in
// any order, against the tool's own decode.
#include "platform/avifile/vfw.h"

#include "../../support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1 </dev/null").c_str()); }

struct Clip {
    std::string path;
    int w = 0, h = 0, frames = 0, bits = 0;
    int refBytes = 0;  // bytes a pixel in the reference
    int refExtra = 0;  // bytes after each frame of the reference (a palette)
    Bytes ref;         // ffmpeg's decode, top row first, unpadded
};

// Writes a clip of a moving test picture with the given encoder options, and its decode by
// the tool in the pixel format the DIB should hold.
Clip MakeClip(const TempDir& dir, const std::string& name, int w, int h, const std::string& encode,
              const std::string& refFormat, int refBytes, int bits)
{
    const int extra = refFormat == "pal8" ? 1024 : 0;
    Clip c;
    c.path = dir / name;
    c.w = w;
    c.h = h;
    c.frames = 12;
    c.bits = bits;
    c.refBytes = refBytes;
    c.refExtra = extra;
    std::string size = std::to_string(w) + "x" + std::to_string(h);
    EXPECT_EQ(Run("ffmpeg -v error -y -nostdin -f lavfi -i testsrc=size=" + size + ":rate=10 -frames:v 12 " + encode +
                  " '" + c.path + "'"),
              0)
        << name;
    std::string ref = c.path + ".ref";
    EXPECT_EQ(Run("ffmpeg -v error -y -nostdin -i '" + c.path + "' -f rawvideo -pix_fmt " + refFormat + " '" + ref + "'"), 0);
    c.ref = ReadBytes(ref);
    EXPECT_EQ(c.ref.size(), (std::size_t(w) * h * refBytes + extra) * 12) << name;
    return c;
}

// Whether the DIB holds frame n: a 40-byte header of the clip's size and depth, then the
// rows bottom-up, each padded to 4 bytes.
::testing::AssertionResult HoldsFrame(const void* dibPointer, const Clip& c, int n, int tolerance)
{
    if (!dibPointer) return ::testing::AssertionFailure() << "no frame " << n;
    auto* header = static_cast<const BITMAPINFOHEADER*>(dibPointer);
    if (header->biSize != 40 || header->biWidth != c.w || header->biHeight != c.h || header->biBitCount != c.bits)
        return ::testing::AssertionFailure() << "header " << header->biWidth << "x" << header->biHeight << " at "
                                             << header->biBitCount << " bits";
    auto* pixels = static_cast<const std::uint8_t*>(dibPointer) + 40;
    std::size_t rowBytes = (std::size_t(c.w) * c.bits / 8 + 3) & ~std::size_t(3);
    std::size_t refRow = std::size_t(c.w) * c.refBytes;
    for (int y = 0; y < c.h; ++y) {
        const std::uint8_t* got = pixels + rowBytes * std::size_t(c.h - 1 - y);
        const std::uint8_t* want = &c.ref[std::size_t(n) * (refRow * c.h + c.refExtra) + std::size_t(y) * refRow];
        for (std::size_t i = 0; i < refRow; ++i)
            if (std::abs(int(got[i]) - int(want[i])) > tolerance)
                return ::testing::AssertionFailure() << "frame " << n << " row " << y << " byte " << i << ": "
                                                     << int(got[i]) << " against " << int(want[i]);
    }
    return ::testing::AssertionSuccess();
}

TEST(AVIStream, DeliversEveryFrameInAnyOrderAsABottomUpDib) {
    TempDir dir;
    struct Case {
        const char* name;
        int w, h;
        const char* encode;
        const char* refFormat;
        int refBytes, bits, tolerance;
    };
    const Case cases[] = {
        {"bgr24.avi", 302, 20, "-c:v rawvideo -pix_fmt bgr24", "bgr24", 3, 24, 0},
        {"rgb555.avi", 301, 18, "-c:v rawvideo -pix_fmt rgb555le", "rgb555le", 2, 16, 0},
        {"pal8.avi", 33, 10, "-c:v rawvideo -pix_fmt pal8", "pal8", 1, 8, 0},
        {"mjpeg.avi", 64, 32, "-c:v mjpeg -q:v 3", "bgr24", 3, 24, 3},
    };
    for (const Case& k : cases) {
        Clip clip = MakeClip(dir, k.name, k.w, k.h, k.encode, k.refFormat, k.refBytes, k.bits);
        PAVISTREAM stream = nullptr;
        ASSERT_EQ(AVIStreamOpenFromFileA(&stream, clip.path.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK)
            << k.name;
        AVISTREAMINFOA info{};
        ASSERT_EQ(AVIStreamInfoA(stream, &info, sizeof info), AVIERR_OK);
        EXPECT_DOUBLE_EQ(double(info.dwRate) / info.dwScale, 10.0) << k.name;
        EXPECT_EQ(AVIStreamLength(stream), 12) << k.name;
        PGETFRAME frames = AVIStreamGetFrameOpen(stream, nullptr);
        ASSERT_NE(frames, nullptr) << k.name;
        for (int n : {0, 1, 2, 11, 3, 3, 10, 0, 7, 8, 9, 5})
            EXPECT_TRUE(HoldsFrame(AVIStreamGetFrame(frames, n), clip, n, k.tolerance)) << k.name;
        EXPECT_EQ(AVIStreamGetFrame(frames, 12), nullptr) << "past the last frame";
        EXPECT_EQ(AVIStreamGetFrame(frames, -1), nullptr);
        EXPECT_EQ(AVIStreamGetFrameClose(frames), AVIERR_OK);
        EXPECT_EQ(AVIStreamRelease(stream), 0u) << "the last reference";
    }
}

TEST(AVIStream, MissingEmptyAndForeignFilesDoNotOpen) {
    TempDir dir;
    WriteWholeFile(dir / "empty.avi", "");
    WriteWholeFile(dir / "text.avi", "this is no AVI file at all, just some text to read\n");
    struct Case {
        const char* name;
        HRESULT result;
    };
    const Case cases[] = {
        {"missing.avi", AVIERR_FILEOPEN},
        {"empty.avi", AVIERR_BADFORMAT},
        {"text.avi", AVIERR_BADFORMAT},
    };
    for (const Case& c : cases) {
        PAVISTREAM stream = reinterpret_cast<PAVISTREAM>(&dir);
        EXPECT_EQ(AVIStreamOpenFromFileA(&stream, (dir / c.name).c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), c.result)
            << c.name;
        EXPECT_EQ(stream, nullptr) << c.name;
    }
    EXPECT_EQ(AVIERR_FILEOPEN, HRESULT(0x8004406F)) << "the documented value";
}

}  // namespace
