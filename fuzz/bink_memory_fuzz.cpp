// Any bytes as a Bink file inside a mapped pack: BinkOpen from memory refuses it or opens a
// video whose header agrees with its bounds; its first frames decode (or fail) and copy
// into a buffer of the video's size without a read or a write outside either.
#include "fuzz_support.h"

#include "platform/bink/bink.h"
#include "platform/win32/file_api.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool prepared = (fuzz::Prepare(), true);
    (void)prepared;
    if (size == 0) return 0;
    fuzz::WriteInput("film.bik", data, size);
    HANDLE file = CreateFileA("film.bik", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    fuzz::Check(file != INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    fuzz::Check(view != nullptr);
    HBINK bink = BinkOpen(static_cast<const char*>(view), BINKFROMMEMORY | BINKNOTHREADEDIO);
    if (bink) {
        fuzz::Check(bink->Frames >= 1 && bink->Width >= 1 && bink->Height >= 1 && bink->FrameRateDiv > 0);
        std::size_t pixels = std::size_t(bink->Width) * bink->Height;
        std::vector<std::uint8_t> buffer(pixels <= (1u << 20) ? pixels * 4 : 0);
        // Forward, then back to the first frame.
        const U32 order[] = {1, 2, 3, 4, 2, 1};
        for (U32 frame : order) {
            if (frame > bink->Frames) continue;
            BinkGoto(bink, frame, 0);
            fuzz::Check(bink->FrameNum == frame);
            if (BinkDoFrame(bink) == 0 && !buffer.empty()) {
                BinkCopyToBuffer(bink, buffer.data(), S32(bink->Width * 4), bink->Height, 0, 0, BINKSURFACE32A);
                BinkCopyToBuffer(bink, buffer.data(), S32(bink->Width * 2), bink->Height, 0, 0, BINKSURFACE565);
            }
        }
        BinkClose(bink);
    }
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(file);
    return 0;
}
