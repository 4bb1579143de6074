// Frame sources: the frame-sequence files read through their table only, the Bink and AVI
// sources over their stand-ins, every class's open failure with its own line.
#include "media/video/avi_struct.h"
#include "media/video/bink_struct.h"
#include "media/video/dds_struct.h"

#include "core/util/file_utils.h"
#include "platform/win32/file_api.h"
#include "video_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace videotest;

// Four A8R8G8B8 words make a 2x2 picture. All eight words of the two frames differ, so a swapped
// frame, row or pixel shows up, and the last word of frame 1 has alpha 0x80, so a copy that forces
// alpha to FF fails too.
const std::vector<std::uint32_t> kFrame0 = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
const std::vector<std::uint32_t> kFrame1 = {0xFFC00000u, 0xFF00C000u, 0xFF0000C0u, 0x80FFFFFFu};

// Overwrites four bytes, lowest byte first: 164 at offset 4 gives A4 00 00 00. Nothing grows the
// buffer, so it must already hold at + 4 bytes.
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// The two-frame file with its frames stored last first: 308 bytes.
Bytes ReferenceSequence()
{
    // The table is a 4-byte count plus 8 bytes per frame, an offset and then a size: 4 + 2 * 8 =
    // 20. Each picture takes 128 header bytes and 16 bytes of pixels, 144 in all.
    Bytes f(20, 0);
    Put32(f, 0, 2);
    // Frame 0 lies behind frame 1, at 20 + 144 = 164. A reader that walks the pictures in file
    // order instead of following the table would show the wrong one first.
    Put32(f, 4, 164);
    Put32(f, 8, 144);
    Put32(f, 12, 20);
    Put32(f, 16, 144);
    Bytes d0 = Dds(2, 2, kFrame0), d1 = Dds(2, 2, kFrame1);
    f.insert(f.end(), d1.begin(), d1.end());
    f.insert(f.end(), d0.begin(), d0.end());
    return f;
}

const std::string kTool = VELM_BINARY_DIR "/tools/velm-dsd";

// A one-picture Bink film of 32x16 at the frame rate.
bool MakeClip(const TempDir& dir, const std::string& path, int fps)
{
    std::string picture = dir / "picture.png";
    // The && keeps the film tool from running when ffmpeg wrote no picture; true means that both
    // commands exited with 0. Paths stand in single quotes for the shell, so they may hold spaces
    // but no single quote.
    return RunCommand("ffmpeg -v error -y -nostdin -f lavfi -i testsrc=size=32x16 -frames:v 1 '" + picture + "'") == 0 &&
           RunCommand(std::string(VELM_BINARY_DIR "/tools/velm-bink '") + path + "' --fps " + std::to_string(fps) + " '" +
               picture + "' '" + picture + "'") == 0;
}

// Deletes through the base pointer, so one owner type serves the sources of different classes.
// This relies on QVideoStruct having a virtual destructor.
struct VideoDeleter {
    void operator()(QVideoStruct* v) const { delete v; }
};
using VideoPtr = std::unique_ptr<QVideoStruct, VideoDeleter>;

// The frame's pixels copied into the top-left corner of a 4x4 texture cleared to a marker.
std::vector<std::uint32_t> CopyFrame(QVideoStruct& video, unsigned n, HRESULT* result = nullptr)
{
    IDirect3DTexture8* texture = NewTexture(4, 4, D3DFMT_A8R8G8B8);
    if (!texture) return {};
    // Pixels the copy leaves alone keep this value, so a test can tell untouched ones from copied
    // ones.
    Fill(texture, 0x11223344u);
    IDirect3DSurface8* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    // The source is moved to frame n before the copy asks for that frame. The rectangle below is
    // the video's own size, so a 2x2 video changes four of the sixteen pixels.
    EXPECT_EQ(video.SetCurrFrame(n), 1);
    HRESULT hr = video.PutCurrFrame2Surface(surface, n, RECT{0, 0, LONG(video.Width), LONG(video.Height)});
    if (result) *result = hr;
    surface->Release();
    std::vector<std::uint32_t> pixels = Pixels(texture);
    texture->Release();
    return pixels;
}

std::vector<std::uint32_t> Corner(const std::vector<std::uint32_t>& pixels)
{
    // The texture is four pixels wide, so index 4 starts its second row: 0 and 1 are the top pair,
    // 4 and 5 the pair below, in the order of a 2x2 frame's words.
    return {pixels[0], pixels[1], pixels[4], pixels[5]};
}

TEST(FrameSequence, TheToolWritesTheReferenceFileByteForByte) {
    TempDir dir;
    WriteBytes(dir / "f0.dds", Dds(2, 2, kFrame0));
    WriteBytes(dir / "f1.dds", Dds(2, 2, kFrame1));
    // With --reverse the tool must store the last frame first while the table still lists frame 0
    // first, which is the layout ReferenceSequence builds by hand.
    ASSERT_EQ(RunCommand(kTool + " '" + (dir / "seq.dsd") + "' --reverse '" + (dir / "f0.dds") + "' '" + (dir / "f1.dds") + "'"), 0);
    Bytes written = ReadBytes(dir / "seq.dsd");
    EXPECT_EQ(written.size(), 308u);
    EXPECT_EQ(written, ReferenceSequence());
    // Shared: three frames, the last two the same picture, stored once.
    ASSERT_EQ(RunCommand(kTool + " '" + (dir / "shared.ddd") + "' --share '" + (dir / "f0.dds") + "' '" + (dir / "f1.dds") +
                  "' '" + (dir / "f1.dds") + "'"),
              0);
    Bytes shared = ReadBytes(dir / "shared.ddd");
    // The table for three frames takes 4 + 3 * 8 = 28 bytes, and only two pictures of 144 follow,
    // 316 in all; storing the third one again would make 460.
    EXPECT_EQ(shared.size(), 4u + 24 + 144 + 144);
    // Bytes 12 to 19 are the table entry of frame 1 and bytes 20 to 27 that of frame 2. Equal
    // entries mean the same offset and size, so both frames point at one stored picture.
    EXPECT_EQ(Bytes(shared.begin() + 12, shared.begin() + 20), Bytes(shared.begin() + 20, shared.begin() + 28));
    EXPECT_EQ(RunCommand(kTool + " info '" + (dir / "seq.dsd") + "'"), 0);
    // Errors leave no file behind.
    EXPECT_NE(RunCommand(kTool + " '" + (dir / "bad.dsd") + "' '" + (dir / "missing.dds") + "'"), 0);
    EXPECT_FALSE(PathExists(dir / "bad.dsd"));
    EXPECT_NE(RunCommand(kTool + " '" + (dir / "bad.png") + "' '" + (dir / "f0.dds") + "'"), 0) << "not .dsd or .ddd";
    // Two bytes cannot even hold the 4-byte count, so info has to fail before it reads a table.
    WriteBytes(dir / "short.dsd", Bytes{1, 0});
    EXPECT_NE(RunCommand(kTool + " info '" + (dir / "short.dsd") + "'"), 0);
}

TEST(FrameSequence, BothExtensionsPlayTheTableAt15FramesASecond) {
    TempDir dir;
    // The same bytes go under four names, so only the name can change the type. "x.ddd.dsd" holds
    // both extensions and must count as .dsd, and "UPPER.DDD" shows that case does not matter.
    for (const char* name : {"seq.dsd", "seq.ddd", "x.ddd.dsd", "UPPER.DDD"}) {
        WriteBytes(dir / name, ReferenceSequence());
        VideoPtr video(new QDDSStruct((dir / name).c_str()));
        ASSERT_EQ(video->isError, 0) << name;
        // This search is case-sensitive, which is enough here because the one upper-case name is a
        // .DDD; an upper-case .DSD added to the list would be expected as type 4.
        bool dsd = std::string(name).find(".dsd") != std::string::npos;
        EXPECT_EQ(video->VideoType, dsd ? 3 : 4) << name;
        EXPECT_EQ(video->NumFrames, 2u);
        EXPECT_EQ(video->LastFrame, 1u);
        EXPECT_EQ(video->Width, 2u);
        EXPECT_EQ(video->Height, 2u);
        EXPECT_EQ(video->FPS, 15.0f);
        EXPECT_EQ(Corner(CopyFrame(*video, 0)), kFrame0) << name;
        EXPECT_EQ(Corner(CopyFrame(*video, 1)), kFrame1) << name;
        // Going back from frame 1 to frame 0 shows that frames can be taken in any order and that
        // the later copy left nothing behind.
        EXPECT_EQ(Corner(CopyFrame(*video, 0)), kFrame0) << name << " again";
    }
}

TEST(FrameSequence, SharedBytesAndALargerLaterFrameCroppedToFrameZerosSize) {
    TempDir dir;
    // Frames 1 and 2 show the same bytes.
    Bytes shared(28, 0);
    Put32(shared, 0, 3);
    // Frame 0 is the second picture in the file, at 28 + 144 = 172. Frames 1 and 2 both name
    // offset 28, right after the table.
    Put32(shared, 4, 172);
    Put32(shared, 8, 144);
    Put32(shared, 12, 28);
    Put32(shared, 16, 144);
    Put32(shared, 20, 28);
    Put32(shared, 24, 144);
    // The order here must match the offsets above: the picture at 28 is kFrame1 and the one at 172
    // is kFrame0.
    for (const Bytes& d : {Dds(2, 2, kFrame1), Dds(2, 2, kFrame0)}) shared.insert(shared.end(), d.begin(), d.end());
    WriteBytes(dir / "shared.dsd", shared);
    VideoPtr a(new QDDSStruct((dir / "shared.dsd").c_str()));
    ASSERT_EQ(a->isError, 0);
    EXPECT_EQ(a->NumFrames, 3u);
    EXPECT_EQ(Corner(CopyFrame(*a, 2)), kFrame1);

    std::vector<std::uint32_t> big(16);
    // Each colour byte grows by its own step and stays below 256 (15 * 0x0C = 180), so no carry
    // mixes the channels and all sixteen pixels differ. Pixel 5, for example, is 0xFF32373C.
    for (int i = 0; i < 16; ++i) big[std::size_t(i)] = 0xFF000000u | std::uint32_t(i * 0x0A0B0C);
    Bytes d0 = Dds(2, 2, kFrame0), d1 = Dds(4, 4, big);
    // Here the frames are stored in order: frame 0 at 20 with 144 bytes, frame 1 at 164 with 128 +
    // 64 = 192, so the file has 356 bytes.
    Bytes f(20 + d0.size() + d1.size(), 0);
    std::copy(d0.begin(), d0.end(), f.begin() + 20);
    std::copy(d1.begin(), d1.end(), f.begin() + 20 + std::ptrdiff_t(d0.size()));
    Put32(f, 0, 2);
    Put32(f, 4, 20);
    Put32(f, 8, std::uint32_t(d0.size()));
    Put32(f, 12, std::uint32_t(20 + d0.size()));
    Put32(f, 16, std::uint32_t(d1.size()));
    WriteBytes(dir / "grow.ddd", f);
    VideoPtr b(new QDDSStruct((dir / "grow.ddd").c_str()));
    ASSERT_EQ(b->isError, 0);
    EXPECT_EQ(b->Width, 2u) << "frame 0's size";
    std::vector<std::uint32_t> pixels = CopyFrame(*b, 1);
    // The picture is four pixels wide, so its top-left 2x2 part is words 0, 1, 4 and 5. Shrinking
    // the whole picture to 2x2 would give other values.
    EXPECT_EQ(Corner(pixels), (std::vector<std::uint32_t>{big[0], big[1], big[4], big[5]})) << "cropped, not scaled";
    EXPECT_EQ(pixels[2], 0x11223344u) << "nothing beyond the rectangle";
}

TEST(FrameSequence, DamagedFilesAreRefusedWithALogLine) {
    TempDir dir;
    Bytes good = ReferenceSequence();
    struct Case {
        const char* label;
        std::function<Bytes()> make;
        const char* line;
    };
    // Each case damages a fresh copy of the good 308-byte file. A count of 40 needs 4 + 40 * 8 =
    // 324 bytes of table. Size 300 at offset 20 ends at 320. 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32
    // bits and would look as if it lay inside the file, so the end has to be worked out in a wider
    // type or by subtraction. Byte 164 is the first letter of frame 0's "DDS " mark.
    const Case cases[] = {
        {"no frames", [&] { Bytes b = good; Put32(b, 0, 0); return b; }, "no frame table"},
        {"table past the end", [&] { Bytes b = good; Put32(b, 0, 40); return b; }, "no frame table"},
        {"huge count", [&] { Bytes b = good; Put32(b, 0, 0xFFFFFFFFu); return b; }, "no frame table"},
        {"frame past the end", [&] { Bytes b = good; Put32(b, 16, 300); return b; }, "ends past the file"},
        {"32-bit wrap", [&] { Bytes b = good; Put32(b, 12, 0xFFFFFFF0u); Put32(b, 16, 0x20); return b; },
         "ends past the file"},
        {"two bytes", [&] { return Bytes{2, 0}; }, "no frame table"},
        {"frame 0 no picture", [&] { Bytes b = good; b[164] = 'X'; return b; }, "frame 0 is no image"},
    };
    for (const Case& c : cases) {
        for (const char* ext : {".dsd", ".ddd"}) {
            std::string path = dir / (std::string("bad") + ext);
            WriteBytes(path, c.make());
            // A new capture for each file keeps a line logged by an earlier case from satisfying
            // this one. It must exist before the source, because the constructor does the logging.
            LogCapture log;
            // Held by its own class rather than as a VideoPtr, since pData and hF are checked
            // below.
            std::unique_ptr<QDDSStruct> video(new QDDSStruct(path.c_str()));
            EXPECT_EQ(video->isError, 1) << c.label << ext;
            EXPECT_TRUE(log.Has(c.line)) << c.label << ext << ": " << log.Text();
            EXPECT_EQ(video->pData, nullptr) << "nothing kept open";
            EXPECT_EQ(video->hF, nullptr);
        }
    }
    struct Failure {
        const char* name;
        const char* line;
    };
    WriteBytes(dir / "empty.dsd", {});
    WriteBytes(dir / "empty.ddd", {});
    // An empty .dsd fails at the mapping, as Windows cannot map a file of no bytes, while an empty
    // .ddd gets as far as the table check. No seq.dds is written here, yet "neither" is expected
    // instead of a CreateFile error, so the extension is judged before the file is opened.
    const Failure failures[] = {
        {"empty.dsd", "QDDSStruct::Open_DSD(): [DDS:] Error CreateFileMapping("},
        {"empty.ddd", "no frame table"},
        {"missing.dsd", "QDDSStruct::Open_DSD(): [DDS:] Error CreateFile("},
        {"missing.ddd", "QDDSStruct::Open_DSD(): [DDS:] Error CreateFile("},
        {"seq.dds", "neither"},
    };
    for (const Failure& f : failures) {
        LogCapture log;
        VideoPtr video(new QDDSStruct((dir / f.name).c_str()));
        EXPECT_EQ(video->isError, 1) << f.name;
        EXPECT_TRUE(log.Has(f.line)) << f.name << ": " << log.Text();
    }
}

TEST(FrameSequence, AnOpenDsdFileCannotBeOpenedAgainWhileADddFileIsClosedAtOnce) {
    TempDir dir;
    WriteBytes(dir / "seq.dsd", ReferenceSequence());
    WriteBytes(dir / "seq.ddd", ReferenceSequence());
    {
        VideoPtr first(new QDDSStruct((dir / "seq.dsd").c_str()));
        ASSERT_EQ(first->isError, 0);
        LogCapture log;
        VideoPtr second(new QDDSStruct((dir / "seq.dsd").c_str()));
        EXPECT_EQ(second->isError, 1) << "no sharing";
        EXPECT_TRUE(log.Has("Error CreateFile("));
        // This open offers to share reading, yet it must fail as well: the handle already open
        // decides, and it allows no sharing.
        HANDLE reader = CreateFileA((dir / "seq.dsd").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    }
    VideoPtr again(new QDDSStruct((dir / "seq.dsd").c_str()));
    EXPECT_EQ(again->isError, 0) << "free once the first source is gone";
    VideoPtr d1(new QDDSStruct((dir / "seq.ddd").c_str()));
    // Both .ddd sources are alive at the same time, so the second open succeeds only if the first
    // one kept no exclusive handle.
    VideoPtr d2(new QDDSStruct((dir / "seq.ddd").c_str()));
    EXPECT_EQ(d1->isError, 0);
    EXPECT_EQ(d2->isError, 0);
}

TEST(FrameSources, EveryClassOpensAMissingFileAsAnErrorWithItsOwnLine) {
    TempDir dir;
    std::string missing = dir / "missing.bik";
    // The "a_" in the name marks an alpha film, which the flags in the logged line must show.
    std::string missingAlpha = dir / "a_missing.bik";
    // A mapped view holding no Bink file.
    WriteBytes(dir / "junk.bin", Bytes(256, 0x5A));
    HANDLE file = CreateFileA((dir / "junk.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // Zero for both size halves maps the whole file, and zero bytes in the view call below reach
    // to its end. The view stays mapped until the memory sources have been tried.
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const void* junk = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(junk, nullptr);
    struct Case {
        std::function<QVideoStruct*()> make;
        const char* line;
        int videoType;
    };
    // Sources opened by path are expected to keep type 0 when the open fails. Those given memory
    // report 1, or 2 for the alpha classes, even though nothing was opened.
    const Case cases[] = {
        {[&] { return new QAVIStruct((dir / "missing.avi").c_str()); },
         "QAVIStruct::QAVIStruct(): Error : -2147205009 == AVIStreamOpenFromFile(", 0},
        {[&] { return new QBINKStruct(missing.c_str()); },
         "QBINKStruct::QBINKStruct(): Error BinkOpen(", 0},
        {[&] { return new QBINKStruct(missingAlpha.c_str()); },
         ",BINKALPHA|BINKNOTHREADEDIO)\n", 0},
        {[&] { return new QBINKPRELOADStruct(missing.c_str()); },
         "QBINKPRELOADStruct::QBINKPRELOADStruct(): Error BinkOpen(", 0},
        {[&] { return new QBINKALPHAPRELOADStruct(missing.c_str()); },
         "QBINKALPHAPRELOADStruct::QBINKALPHAPRELOADStruct(): Error BinkOpen(", 0},
        {[&] { return new QBINKCINEMAStruct(missing.c_str()); },
         "QBINKCINEMAStruct::QBINKCINEMAStruct(): Error BinkOpen(", 0},
        {[&] { return new QBINKCINEMASNDStruct(missing.c_str()); },
         "QBINKCINEMASNDStruct::QBINKCINEMASNDStruct(): Error BinkOpen(", 0},
        {[&] { return new QMemBINKStruct(junk); }, "QMemBINKStruct::QMemBINKStruct(): Error BinkOpen(", 1},
        {[&] { return new QMemBINKALPHAStruct(junk); }, "QMemBINKALPHAStruct::QMemBINKALPHAStruct(): Error BinkOpen(", 2},
        {[&] { return new QMemBINKPRELOADStruct(junk); }, "QMemBINKPRELOADStruct::QMemBINKPRELOADStruct(): Error", 1},
        {[&] { return new QMemBINKALPHAPRELOADStruct(junk); },
         "QMemBINKALPHAPRELOADStruct::QMemBINKALPHAPRELOADStruct(): Error", 2},
        {[&] { return new QMemBINKCINEMAStruct(junk); }, "QMemBINKCINEMAStruct::QMemBINKCINEMAStruct(): Error BinkOpen(", 1},
        {[&] { return new QMemBINKCINEMASNDStruct(junk); }, "QMemBINKCINEMASNDStruct::QMemBINKCINEMASNDStruct(): Error", 1},
    };
    for (const Case& c : cases) {
        LogCapture log;
        VideoPtr video(c.make());
        ASSERT_TRUE(video) << c.line;
        EXPECT_EQ(video->isError, 1) << c.line;
        EXPECT_TRUE(log.Has(c.line)) << c.line << " in: " << log.Text();
        EXPECT_EQ(video->VideoType, c.videoType) << c.line;
    }
    // The temporary source lives until the end of the whole statement, so its FileName can still
    // be read during the comparison.
    EXPECT_STREQ(VideoPtr(new QBINKStruct(missing.c_str()))->FileName, "") << "the name only after a successful open";
    EXPECT_STREQ(VideoPtr(new QMemBINKStruct(junk))->FileName, "QMemBINKStruct!!!");
    // Released in the reverse order of creation, and only after the sources that were given the
    // pointer are gone.
    UnmapViewOfFile(junk);
    CloseHandle(mapping);
    CloseHandle(file);
}

TEST(FrameSources, TheAlphaMarkCountsOnlyBelowTheGameDirectory) {
    TempDir root;
    std::string game = root / "ana_b";  // an install path with the mark
    ASSERT_EQ(std::system(("mkdir -p '" + game + "/data_files' '" + game + "/plain'").c_str()), 0);
    ASSERT_TRUE(MakeClip(root, game + "/plain/clip.bik", 10));
    // Both folders get the same film, so a difference in VideoType can come only from the path.
    ASSERT_EQ(RunCommand("cp '" + game + "/plain/clip.bik' '" + game + "/data_files/clip.bik'"), 0);
    std::string saved = ProgramGameDir();
    // The setting is shared by the whole program, so the old value is copied first and put back at
    // the end. The checks in between are EXPECTs, which do not leave the test early, so the
    // restoring line is reached even when one fails.
    SetProgramGameDir(game.c_str());
    struct Case {
        std::string path;
        int videoType;
    };
    // Below the game directory, "/plain/clip.bik" has no "a_" and gives 1, while
    // "/data_files/clip.bik" has one and gives 2. The upper-case path must open the same film, and
    // FileName must keep the spelling it was given.
    const Case cases[] = {
        {game + "/plain/clip.bik", 1},
        {game + "/data_files/clip.bik", 2},
        {game + "/PLAIN/CLIP.BIK", 1},
    };
    for (const Case& c : cases) {
        VideoPtr video(new QBINKStruct(c.path.c_str()));
        EXPECT_EQ(video->isError, 0) << c.path;
        EXPECT_EQ(video->VideoType, c.videoType) << c.path;
        EXPECT_STREQ(video->FileName, c.path.c_str());
        EXPECT_EQ(video->FPS, 10.0f);
    }
    SetProgramGameDir(saved.c_str());
}

TEST(FrameSources, ABinkCopyIntoAnUnknownSurfaceFormatLogsItsLine) {
    TempDir dir;
    ASSERT_TRUE(MakeClip(dir, dir / "clip.bik", 25));
    VideoPtr video(new QBINKStruct((dir / "clip.bik").c_str()));
    ASSERT_EQ(video->isError, 0);
    EXPECT_EQ(video->SetCurrFrame(video->LastFrame), 1);
    // A 16-bit format with four bits per channel, which the Bink copy must refuse with -1 and a
    // log line.
    IDirect3DTexture8* texture = NewTexture(8, 8, D3DFMT_A4R4G4B4);
    ASSERT_TRUE(texture);
    IDirect3DSurface8* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    LogCapture log;
    EXPECT_EQ(video->PutCurrFrame2Surface(surface, 0, RECT{0, 0, 8, 8}), -1);
    EXPECT_TRUE(log.Has("QBINKStruct::PutCurrFrame2Surface(): Error BinkDX*SurfaceType(BinkDX8SurfaceType)!!!\n"));
    surface->Release();
    texture->Release();
}

// An AVI of ffmpeg's: its frames land through the padded pitch, rows as the DIB holds them.
TEST(FrameSources, AviFramesAreCopiedWithThePaddedPitchAndOtherDepthsCopyNothing) {
    TempDir dir;
    struct Case {
        const char* name;
        int w;
        const char* pixFmt;
        D3DFORMAT texture;
        bool copied;
    };
    // Rows of a DIB are padded to a multiple of 4 bytes. Width 302 at 3 bytes is 906, padded to
    // 908, and width 301 at 2 bytes is 602, padded to 604, so a copy that ignores the padding
    // slants the picture. The 8-bit and 32-bit files are the depths that must copy nothing.
    const Case cases[] = {
        {"w302.avi", 302, "bgr24", D3DFMT_X8R8G8B8, true},
        {"w301.avi", 301, "rgb555le", D3DFMT_X8R8G8B8, true},
        {"pal8.avi", 30, "pal8", D3DFMT_X8R8G8B8, false},
        {"bgra.avi", 30, "bgra", D3DFMT_X8R8G8B8, false},
    };
    for (const Case& c : cases) {
        std::string path = dir / c.name;
        ASSERT_EQ(RunCommand("ffmpeg -v error -y -nostdin -f lavfi -i testsrc=size=" + std::to_string(c.w) +
                      "x6:rate=5 -frames:v 3 -c:v rawvideo -pix_fmt " + c.pixFmt + " '" + path + "'"),
                  0);
        // ffmpeg decodes its own file again to plain 4-byte pixels without row padding, which
        // gives the expected values.
        ASSERT_EQ(RunCommand("ffmpeg -v error -y -nostdin -i '" + path + "' -f rawvideo -pix_fmt bgra '" + path + ".ref'"), 0);
        Bytes ref = ReadBytes(path + ".ref");
        VideoPtr video(new QAVIStruct(path.c_str()));
        ASSERT_EQ(video->isError, 0) << c.name;
        EXPECT_EQ(video->Width, unsigned(c.w));
        EXPECT_EQ(video->Height, 6u);
        EXPECT_EQ(video->NumFrames, 3u);
        EXPECT_EQ(video->FPS, 5.0f);
        IDirect3DTexture8* texture = NewTexture(512, 8, c.texture);
        Fill(texture, 0xFF445566u);
        IDirect3DSurface8* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        ASSERT_EQ(video->SetCurrFrame(2), 1);
        HRESULT hr = video->PutCurrFrame2Surface(surface, 2, video->VideoRect);
        surface->Release();
        std::vector<std::uint32_t> pixels = Pixels(texture);
        texture->Release();
        if (!c.copied) {
            // A depth that is not copied still returns 0, so the marker pixel is what proves that
            // nothing was written.
            EXPECT_EQ(hr, 0) << c.name;
            EXPECT_EQ(pixels[0], 0xFF445566u) << c.name << ": nothing copied";
            continue;
        }
        ASSERT_EQ(hr, D3D_OK) << c.name;
        // Five bits per channel can be widened in more than one way: 31 becomes 248 by shifting or
        // 255 by scaling. A tolerance of 8 covers that, while 24-bit pixels must match exactly.
        int tolerance = std::string(c.pixFmt) == "rgb555le" ? 8 : 0;
        // Skips two whole frames to reach frame 2. For width 302 that is 302 * 6 * 4 * 2 = 14496
        // bytes, and texture row 0 is then compared with picture row 5, at 14496 + 5 * 1208 =
        // 20536.
        std::size_t frame = std::size_t(c.w) * 6 * 4 * 2;
        for (int y = 0; y < 6; ++y) {
            // The rows as delivered: the DIB's first row is the picture's bottom one.
            const std::uint8_t* want = &ref[frame + std::size_t(5 - y) * c.w * 4];
            for (int x = 0; x < c.w; ++x) {
                std::uint32_t got = pixels[std::size_t(y) * 512 + x];
                // Compares blue, green and red, the low three bytes of the word and the first
                // three of the reference pixel. Alpha is left out, as neither copied format is
                // expected to carry it.
                for (int k = 0; k < 3; ++k)
                    ASSERT_NEAR(int((got >> (8 * k)) & 0xFF), int(want[4 * x + k]), tolerance)
                        << c.name << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
