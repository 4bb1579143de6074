// Any bytes as a ".dsd" and as a ".ddd" frame-sequence file: the source either refuses the
// file or holds a table whose every frame lies inside it, and each frame's bytes go to the
// picture readers without reading past them.
#include "fuzz_support.h"

#include "media/video/dds_struct.h"
#include "platform/d3dx8/d3dx8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool prepared = (fuzz::Prepare(), true);
    (void)prepared;
    for (const char* name : {"frames.dsd", "frames.ddd"}) {
        fuzz::WriteInput(name, data, size);
        QDDSStruct video(name);
        if (video.isError) {
            fuzz::Check(video.pData == nullptr && video.FrameTable == nullptr && video.hF == nullptr);
            continue;
        }
        fuzz::Check(video.NumFrames >= 1 && video.LastFrame == video.NumFrames - 1 && video.FPS == 15.0f);
        fuzz::Check(std::size_t(video.pDataEnd - video.pData) == size);
        for (unsigned i = 0; i < video.NumFrames; ++i) {
            const QDDSFrameEntry& e = video.FrameTable[i];
            fuzz::Check(std::uint64_t(e.Offset) + e.Size <= size);
            if (i < 8) {
                D3DXIMAGE_INFO info{};
                D3DXGetImageInfoFromFileInMemory(video.pData + e.Offset, e.Size, &info);
            }
        }
    }
    return 0;
}
