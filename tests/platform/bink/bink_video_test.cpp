// The Bink video calls: frames reached in any order from files and from mapped memory,
// copied into each surface type as FFmpeg's own tool decodes them, with the key-frame
// seeking and the group cache counted, the pacing on the manual clock, and damaged files
// refused without reading past their bytes.
#include "platform/bink/bink.h"

#include "../d3dx8/test_devices.h"
#include "platform/host/test_controls.h"
#include "platform/win32/file_api.h"
#include "../../support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int RunCommand(const std::string& command) { return std::system((command + " >/dev/null 2>&1 </dev/null").c_str()); }

// A film of moving squares over a still background: most blocks of a frame are SKIP, so a
// frame decodes right only after the frames before it since its key frame.
struct Film {
    int w = 40, h = 24, frames = 60, keyEvery = 25;
    bool alpha = false;
    std::string path;     // the .bik
    Bytes bgra;           // ffmpeg's decode, all frames, B,G,R,A
    std::vector<Bytes> alphaPlanes;

    std::size_t FrameBytes() const { return std::size_t(w) * h * 4; }
    const std::uint8_t* Ref(int frame, int x, int y) const
    {
        return &bgra[std::size_t(frame) * FrameBytes() + (std::size_t(y) * w + x) * 4];
    }
};

Film MakeFilm(const std::string& dir, const std::string& name, bool alpha, int w = 40, int h = 24, int frames = 60,
              int keyEvery = 25)
{
    Film f;
    f.w = w;
    f.h = h;
    f.frames = frames;
    f.keyEvery = keyEvery;
    f.alpha = alpha;
    f.path = dir + "/" + name;
    int cw = (w + 1) / 2, ch = (h + 1) / 2;
    std::mt19937 rng(7);
    Bytes y0(std::size_t(w) * h), u0(std::size_t(cw) * ch), v0(std::size_t(cw) * ch);
    for (int yy = 0; yy < h; ++yy)
        for (int x = 0; x < w; ++x) y0[std::size_t(yy) * w + x] = std::uint8_t(30 + (x * 5 + yy * 3) % 190);
    for (std::size_t i = 0; i < u0.size(); ++i) {
        u0[i] = std::uint8_t(80 + rng() % 90);
        v0[i] = std::uint8_t(80 + rng() % 90);
    }
    Bytes yuv;
    for (int n = 0; n < frames; ++n) {
        Bytes y = y0, u = u0, v = v0, a(alpha ? std::size_t(w) * h : 0, 0);
        int sx = (n * 8) % (w - 7), sy = ((n / 3) * 8) % (h - 7);
        for (int yy = sy; yy < sy + 8; ++yy)
            for (int x = sx; x < sx + 8; ++x) y[std::size_t(yy) * w + x] = std::uint8_t(16 + (n * 13) % 220);
        u[std::size_t(sy / 2) * cw + sx / 2] = std::uint8_t(n * 7);
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = std::uint8_t((i * 3 + std::size_t(n) * 11) % 256);
        yuv.insert(yuv.end(), y.begin(), y.end());
        yuv.insert(yuv.end(), u.begin(), u.end());
        yuv.insert(yuv.end(), v.begin(), v.end());
        yuv.insert(yuv.end(), a.begin(), a.end());
        if (alpha) f.alphaPlanes.push_back(a);
    }
    std::string raw = f.path + ".yuv";
    WriteBytes(raw, yuv);
    std::string size = std::to_string(w) + "x" + std::to_string(h) + (alpha ? ":alpha" : "");
    EXPECT_EQ(RunCommand(std::string(VELM_BINARY_DIR "/tools/velm-bink '") + f.path + "' --yuv " + size +
                  " --fps 25 --keyframe-every " + std::to_string(keyEvery) + " '" + raw + "'"),
              0);
    std::string ref = f.path + ".bgra";
    EXPECT_EQ(RunCommand("ffmpeg -v error -y -nostdin -i '" + f.path + "' -f rawvideo -pix_fmt bgra '" + ref + "'"), 0);
    f.bgra = ReadBytes(ref);
    EXPECT_EQ(f.bgra.size(), f.FrameBytes() * std::size_t(frames));
    return f;
}

class Films : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir;
        plain_ = new Film(MakeFilm(dir_->path(), "film.bik", false));
        alpha_ = new Film(MakeFilm(dir_->path(), "alpha.bik", true));
    }
    static void TearDownTestSuite()
    {
        delete plain_;
        delete alpha_;
        delete dir_;
    }
    static TempDir* dir_;
    static Film* plain_;
    static Film* alpha_;
};
TempDir* Films::dir_ = nullptr;
Film* Films::plain_ = nullptr;
Film* Films::alpha_ = nullptr;

// A file mapped as a pack is: the film at an offset inside a larger mapped view.
class MappedFile {
public:
    explicit MappedFile(const std::string& path)
    {
        file_ = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
        mapping_ = file_ != INVALID_HANDLE_VALUE ? CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, nullptr) : nullptr;
        view_ = mapping_ ? static_cast<const char*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0)) : nullptr;
    }
    ~MappedFile()
    {
        if (view_) UnmapViewOfFile(view_);
        if (mapping_) CloseHandle(mapping_);
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    }
    const char* At(std::size_t offset) const { return view_ ? view_ + offset : nullptr; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE mapping_ = nullptr;
    const char* view_ = nullptr;
};

struct BinkCloser {
    void operator()(BINK* b) const { BinkClose(b); }
};
using BinkPtr = std::unique_ptr<BINK, BinkCloser>;

// The film's picture in a surface of that format, read back as B,G,R,A per pixel the way
// the format stores it (X bits and missing alpha as 0xFF).
struct Copied {
    std::vector<std::uint32_t> argb;
    int w = 0, h = 0;
};

std::uint32_t Expand(D3DFORMAT format, const BYTE* p)
{
    switch (format) {
    case D3DFMT_A8R8G8B8: return std::uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
    case D3DFMT_X8R8G8B8: return std::uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | 0xFF000000u;
    case D3DFMT_R8G8B8: return std::uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | 0xFF000000u;
    case D3DFMT_R5G6B5: {
        unsigned v = p[0] | p[1] << 8;
        unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        return (b << 3 | b >> 2) | (g << 2 | g >> 4) << 8 | (r << 3 | r >> 2) << 16 | 0xFF000000u;
    }
    case D3DFMT_X1R5G5B5: {
        unsigned v = p[0] | p[1] << 8;
        unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        return (b << 3 | b >> 2) | (g << 3 | g >> 2) << 8 | (r << 3 | r >> 2) << 16 | 0xFF000000u;
    }
    default: return 0;
    }
}

int Tolerance(D3DFORMAT format) { return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 ? 8 : 2; }

// Copies the current frame into a fresh surface of the format, at its top-left corner.
Copied CopyInto(HBINK bink, D3DFORMAT format)
{
    Copied out;
    IDirect3DDevice8* device = d3dx_test::RealDevice();
    IDirect3DTexture8* texture = nullptr;
    if (!device || FAILED(device->CreateTexture(bink->Width, bink->Height, 1, 0, format, D3DPOOL_MANAGED, &texture))) {
        ADD_FAILURE() << "no texture";
        return out;
    }
    IDirect3DSurface8* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    S32 type = BinkDX8SurfaceType(surface);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(BinkCopyToBuffer(bink, locked.pBits, locked.Pitch, bink->Height, 0, 0, U32(type)), 0);
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    int bpp = format == D3DFMT_R8G8B8 ? 3 : format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 ? 2 : 4;
    out.w = int(bink->Width);
    out.h = int(bink->Height);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x)
            out.argb.push_back(Expand(format, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * bpp));
    surface->UnlockRect();
    surface->Release();
    texture->Release();
    return out;
}

// Whether the copy shows frame n of the film: colours within the format's rounding, alpha
// from the alpha plane where it is taken, else 0xFF.
::testing::AssertionResult ShowsFrame(const Copied& c, const Film& film, int n, D3DFORMAT format, bool alphaTaken)
{
    int tol = Tolerance(format);
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            std::uint32_t got = c.argb[std::size_t(y) * c.w + x];
            const std::uint8_t* ref = film.Ref(n, x, y);
            for (int k = 0; k < 3; ++k) {
                int g = int((got >> (8 * k)) & 0xFF);
                if (std::abs(g - int(ref[k])) > tol)
                    return ::testing::AssertionFailure() << "frame " << n << " pixel (" << x << "," << y << ") channel " << k
                                                         << ": " << g << " against " << int(ref[k]);
            }
            int wantAlpha = alphaTaken ? film.alphaPlanes[std::size_t(n)][std::size_t(y) * c.w + x] : 0xFF;
            if (int(got >> 24) != wantAlpha)
                return ::testing::AssertionFailure() << "frame " << n << " pixel (" << x << "," << y << ") alpha "
                                                     << (got >> 24) << " against " << wantAlpha;
        }
    }
    return ::testing::AssertionSuccess();
}

void GotoAndDo(HBINK bink, U32 frame)
{
    BinkGoto(bink, frame + 1, 0);
    ASSERT_EQ(BinkDoFrame(bink), 0);
}

const D3DFORMAT kFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};

TEST_F(Films, EveryGotoOrderShowsTheFrameInEveryFormatFromFileAndMemory) {
    struct Case {
        const char* label;
        std::vector<U32> order;
    };
    const Case cases[] = {
        {"first", {0}},
        {"last", {59}},
        {"3 after 7", {7, 3}},
        {"across key frames", {30, 24, 26, 50, 49, 51, 0, 59}},
        {"steps over a key frame", {23, 24, 25, 26}},
    };
    for (bool fromMemory : {false, true}) {
        for (const Film* film : {plain_, alpha_}) {
            MappedFile mapped(film->path);
            for (const Case& c : cases) {
                for (U32 flags : {0u, U32(BINKALPHA)}) {
                    BinkPtr bink(fromMemory ? BinkOpen(mapped.At(0), flags | BINKFROMMEMORY | BINKNOTHREADEDIO)
                                            : BinkOpen(film->path.c_str(), flags | BINKNOTHREADEDIO));
                    ASSERT_TRUE(bink) << BinkGetError();
                    EXPECT_EQ(bink->Frames, 60u);
                    EXPECT_EQ(bink->Width, 40u);
                    EXPECT_EQ(bink->FrameRate / bink->FrameRateDiv, 25u);
                    for (U32 n : c.order) {
                        GotoAndDo(bink.get(), n);
                        EXPECT_EQ(bink->FrameNum, n + 1);
                        for (D3DFORMAT format : kFormats) {
                            bool alphaTaken = film->alpha && flags && format == D3DFMT_A8R8G8B8;
                            EXPECT_TRUE(ShowsFrame(CopyInto(bink.get(), format), *film, int(n), format, alphaTaken))
                                << c.label << (fromMemory ? " from memory" : " from file") << (film->alpha ? " alpha film" : "")
                                << (flags ? " BINKALPHA" : "") << " format " << format;
                        }
                    }
                }
            }
        }
    }
}

TEST_F(Films, APreloadedFilmNeedsNeitherFileNorMappingAfterOpen) {
    TempDir dir;
    std::string copy = dir / "copy.bik";
    WriteBytes(copy, ReadBytes(plain_->path));
    BinkPtr bink(BinkOpen(copy.c_str(), BINKPRELOADALL | BINKNOTHREADEDIO));
    ASSERT_TRUE(bink) << BinkGetError();
    // The file can be opened without sharing: nothing of the open holds it.
    HANDLE h = CreateFileA(copy.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    std::remove(copy.c_str());
    GotoAndDo(bink.get(), 41);
    EXPECT_TRUE(ShowsFrame(CopyInto(bink.get(), D3DFMT_X8R8G8B8), *plain_, 41, D3DFMT_X8R8G8B8, false));
}

TEST_F(Films, DecodesFromTheKeyFrameStepsOnceAndPlaysBackwardsOncePerFrame) {
    BinkPtr bink(BinkOpen(plain_->path.c_str(), BINKNOTHREADEDIO));
    ASSERT_TRUE(bink);
    auto decodes = [&](auto&& action) {
        std::uint64_t before = host::test::BinkFramesDecoded();
        action();
        return host::test::BinkFramesDecoded() - before;
    };
    // Key frames at 0, 25 and 50.
    EXPECT_EQ(decodes([&] { GotoAndDo(bink.get(), 49); }), 25u) << "cold to 49: 25 .. 49";
    EXPECT_EQ(decodes([&] { GotoAndDo(bink.get(), 50); }), 1u) << "a step";
    EXPECT_EQ(decodes([&] { GotoAndDo(bink.get(), 50); }), 0u) << "the same frame";
    EXPECT_EQ(decodes([&] { GotoAndDo(bink.get(), 10); }), 11u) << "back to 10: 0 .. 10";
    EXPECT_EQ(decodes([&] { BinkDoFrame(bink.get()); }), 0u) << "DoFrame again";
    EXPECT_EQ(decodes([&] { BinkNextFrame(bink.get()); BinkDoFrame(bink.get()); }), 1u) << "NextFrame, DoFrame";
    EXPECT_EQ(bink->FrameNum, 12u);

    BinkPtr reversed(BinkOpen(plain_->path.c_str(), BINKNOTHREADEDIO));
    std::uint64_t pass = decodes([&] {
        for (int n = 59; n >= 0; --n) {
            GotoAndDo(reversed.get(), U32(n));
            if (n % 7 == 0) {
                EXPECT_TRUE(ShowsFrame(CopyInto(reversed.get(), D3DFMT_X8R8G8B8), *plain_, n, D3DFMT_X8R8G8B8, false));
            }
        }
    });
    EXPECT_EQ(pass, 60u) << "each frame of a backward pass decoded once";
}

TEST_F(Films, TheFaceFilmStepsWithDoFrameAndNextFrame) {
    MappedFile mapped(plain_->path);
    BinkPtr bink(BinkOpen(mapped.At(0), BINKFROMMEMORY | BINKNOTHREADEDIO));
    ASSERT_TRUE(bink);
    for (int face = 0; face < 6; ++face) {
        ASSERT_EQ(BinkDoFrame(bink.get()), 0);
        EXPECT_TRUE(ShowsFrame(CopyInto(bink.get(), D3DFMT_R5G6B5), *plain_, face, D3DFMT_R5G6B5, false)) << face;
        if (face < 5) BinkNextFrame(bink.get());
    }
    EXPECT_EQ(bink->FrameNum, 6u);
    BinkGoto(bink.get(), 60, 0);
    BinkNextFrame(bink.get());
    EXPECT_EQ(bink->FrameNum, 1u) << "past the last frame comes the first";
}

TEST_F(Films, TheCopyLandsAtTheRectanglesCornerAndStaysInsideIt) {
    IDirect3DDevice8* device = d3dx_test::RealDevice();
    ASSERT_TRUE(device);
    BinkPtr bink(BinkOpen(plain_->path.c_str(), BINKNOTHREADEDIO));
    GotoAndDo(bink.get(), 33);
    struct Case {
        const char* label;
        RECT rect;
    };
    const Case cases[] = {
        {"the video's size", {10, 5, 50, 29}},
        {"smaller than the video", {3, 4, 23, 14}},
        {"at the surface's edge", {44, 40, 64, 64}},
    };
    for (const Case& c : cases) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        IDirect3DSurface8* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        d3dx_test::FillRaw(surface, 0x12345678u);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(surface->LockRect(&locked, &c.rect, 0), D3D_OK);
        // The full height of the video, as the frame sources pass it.
        EXPECT_EQ(BinkCopyToBuffer(bink.get(), locked.pBits, locked.Pitch, bink->Height, 0, 0, BINKSURFACE32A), 0);
        surface->UnlockRect();
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                std::uint32_t got = d3dx_test::ReadRaw(surface, UINT(x), UINT(y));
                bool inside = x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
                if (!inside) {
                    ASSERT_EQ(got, 0x12345678u) << c.label << " outside at " << x << "," << y;
                    continue;
                }
                const std::uint8_t* ref = plain_->Ref(33, x - c.rect.left, y - c.rect.top);
                ASSERT_NEAR(int(got & 0xFF), int(ref[0]), 2) << c.label << " at " << x << "," << y;
                ASSERT_NEAR(int((got >> 16) & 0xFF), int(ref[2]), 2) << c.label << " at " << x << "," << y;
            }
        }
        surface->Release();
        texture->Release();
    }
}

TEST_F(Films, BinkWaitPacesByTheFrameRateOnTheClock) {
    host::test::UseManualClock(true);
    BinkPtr bink(BinkOpen(plain_->path.c_str(), BINKNOTHREADEDIO));
    ASSERT_TRUE(bink);
    EXPECT_EQ(BinkWait(bink.get()), 0) << "the first frame is due at once";
    EXPECT_NE(BinkWait(bink.get()), 0);
    host::test::AdvanceClock(0.039);
    EXPECT_NE(BinkWait(bink.get()), 0) << "before 1/25 s";
    host::test::AdvanceClock(0.0011);
    EXPECT_EQ(BinkWait(bink.get()), 0) << "at 1/25 s";
    EXPECT_NE(BinkWait(bink.get()), 0);
    host::test::AdvanceClock(0.04);
    EXPECT_EQ(BinkWait(bink.get()), 0) << "at 2/25 s";
    host::test::UseManualClock(false);
}

TEST(BinkOpenRefuses, DamagedFilesAndAddressesOutsideMappedFiles) {
    TempDir dir;
    std::string good = dir / "good.bik";
    Film film = MakeFilm(dir.path(), "good.bik", false, 16, 16, 6, 3);
    Bytes bytes = ReadBytes(good);
    auto put32 = [](Bytes& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    struct Case {
        const char* label;
        std::function<Bytes()> make;
    };
    const Case cases[] = {
        {"no signature", [&] { Bytes b = bytes; b[0] = 'X'; return b; }},
        {"size past the data", [&] { Bytes b = bytes; put32(b, 4, std::uint32_t(b.size())); return b; }},
        {"truncated", [&] { return Bytes(bytes.begin(), bytes.end() - 9); }},
        {"header only", [&] { return Bytes(bytes.begin(), bytes.begin() + 44); }},
        {"no frames", [&] { Bytes b = bytes; put32(b, 8, 0); return b; }},
        {"frame rate 0", [&] { Bytes b = bytes; put32(b, 28, 0); return b; }},
        {"index out of order", [&] { Bytes b = bytes; put32(b, 44 + 8, 48); return b; }},
        {"frame past the end", [&] { Bytes b = bytes; put32(b, 44 + 20, 0x7FFFFFF0u); return b; }},
    };
    for (const Case& c : cases) {
        std::string path = dir / "bad.bik";
        WriteBytes(path, c.make());
        BinkPtr fromFile(BinkOpen(path.c_str(), BINKNOTHREADEDIO));
        EXPECT_FALSE(fromFile) << c.label << " from file";
        EXPECT_STRNE(BinkGetError(), "") << c.label;
        MappedFile mapped(path);
        BinkPtr fromMemory(BinkOpen(mapped.At(0), BINKFROMMEMORY | BINKNOTHREADEDIO));
        EXPECT_FALSE(fromMemory) << c.label << " from memory";
    }
    // An entry of a pack whose header claims more than the mapped file holds.
    std::string pack = dir / "pack.bin";
    Bytes packed(100, 0xAB);
    packed.insert(packed.end(), bytes.begin(), bytes.end() - 20);
    WriteBytes(pack, packed);
    MappedFile mapped(pack);
    EXPECT_FALSE(BinkPtr(BinkOpen(mapped.At(100), BINKFROMMEMORY | BINKNOTHREADEDIO))) << "entry cut short";
    std::vector<char> heap(bytes.begin(), bytes.end());
    EXPECT_FALSE(BinkPtr(BinkOpen(heap.data(), BINKFROMMEMORY | BINKNOTHREADEDIO))) << "not in a mapped file";
    EXPECT_FALSE(BinkPtr(BinkOpen((dir / "missing.bik").c_str(), BINKNOTHREADEDIO))) << "missing file";
    std::string empty = dir / "empty.bik";
    WriteBytes(empty, {});
    EXPECT_FALSE(BinkPtr(BinkOpen(empty.c_str(), BINKNOTHREADEDIO))) << "empty file";
}

TEST(BinkSurfaceType, KnowsTheFiveFormatsAndNoOthers) {
    IDirect3DDevice8* device = d3dx_test::RealDevice();
    ASSERT_TRUE(device);
    struct Case {
        D3DFORMAT format;
        S32 type;
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, BINKSURFACE32A}, {D3DFMT_X8R8G8B8, BINKSURFACE32}, {D3DFMT_R8G8B8, BINKSURFACE24},
        {D3DFMT_R5G6B5, BINKSURFACE565},   {D3DFMT_X1R5G5B5, BINKSURFACE555}, {D3DFMT_A4R4G4B4, -1},
        {D3DFMT_A1R5G5B5, -1},
    };
    for (const Case& c : cases) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK) << c.format;
        IDirect3DSurface8* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        EXPECT_EQ(BinkDX8SurfaceType(surface), c.type) << c.format;
        surface->Release();
        texture->Release();
    }
    EXPECT_EQ(BinkDX8SurfaceType(nullptr), -1);
}

}  // namespace

namespace {

// A film opened with BINKSNDTRACK is paced by its sound: its frames come due as the sound
// is heard, whatever the host clock does; without a sound output it plays silent, on the
// clock.
TEST(BinkSoundTrack, APlayingTrackPacesTheFilm) {
    TempDir dir;
    std::string yuv;
    for (int f = 0; f < 25; ++f) yuv += std::string(256, char(16 + f)) + std::string(128, char(128));
    WriteWholeFile(dir / "film.yuv", yuv);
    ASSERT_EQ(RunCommand(std::string(VELM_BINARY_DIR "/tools/velm-bink '") + (dir / "film.bik") +
                  "' --yuv 16x16 --fps 25 --audio-silence 48000:1 '" + (dir / "film.yuv") + "'"),
              0);
    host::test::UseLoopbackAudio(44100);
    host::test::UseManualClock(true);
    BinkSetSoundSystem(BinkOpenDirectSound, 0x1234);
    {
        BinkPtr bink(BinkOpen((dir / "film.bik").c_str(), BINKSNDTRACK));
        ASSERT_TRUE(bink) << BinkGetError();
        EXPECT_EQ(BinkWait(bink.get()), 0) << "the first frame at once";
        host::test::AdvanceClock(1.0);
        EXPECT_NE(BinkWait(bink.get()), 0) << "nothing heard yet: the clock does not count";
        host::test::RenderAudio(44100 / 25 + 441);
        EXPECT_EQ(BinkWait(bink.get()), 0) << "a frame's worth heard";
        EXPECT_NE(BinkWait(bink.get()), 0);
    }
    BinkSetSoundSystem(nullptr, 0);
    {
        BinkPtr bink(BinkOpen((dir / "film.bik").c_str(), BINKSNDTRACK));
        ASSERT_TRUE(bink) << "silent without a sound output";
        EXPECT_EQ(BinkWait(bink.get()), 0);
        EXPECT_NE(BinkWait(bink.get()), 0);
        host::test::AdvanceClock(0.04);
        EXPECT_EQ(BinkWait(bink.get()), 0) << "on the clock";
    }
    host::test::UseManualClock(false);
}

}  // namespace
