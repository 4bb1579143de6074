// Any bytes as a Bink file: the header and index reader either refuses them with a reason,
// or gives an index whose every frame record, and every packet split from one, lies inside
// the bytes, with a key frame first.
#include "platform_fuzz_support.h"

#include "platform/bink/bink_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    bink::BinkFileInfo info;
    std::string error;
    if (!bink::ReadBinkFileInfo(bytes, info, error)) {
        fuzz::Check(!error.empty());
        return 0;
    }
    fuzz::Check(!info.frames.empty() && info.frames[0].key && info.fileSize <= size);
    fuzz::Check(info.audioTracks.size() <= bink::kMaxAudioTracks && info.FrameCount() <= bink::kMaxFrames);
    for (std::uint32_t f = 0; f < info.FrameCount(); ++f) {
        const bink::FrameIndexEntry& e = info.frames[f];
        fuzz::Check(e.offset <= info.fileSize && e.size <= info.fileSize - e.offset);
        const std::uint32_t key = info.KeyFrameAtOrBefore(f);
        fuzz::Check(key <= f && info.frames[key].key);
        bink::FramePackets packets;
        error.clear();
        if (bink::SplitFrameRecord(bytes, info, f, packets, error)) {
            fuzz::Check(packets.audio.size() == info.audioTracks.size());
            auto inside = [&](std::span<const std::uint8_t> p) {
                return p.empty() || (p.data() >= data + e.offset && p.data() + p.size() <= data + e.offset + e.size);
            };
            for (const auto& p : packets.audio) fuzz::Check(inside(p));
            fuzz::Check(inside(packets.video));
        } else {
            fuzz::Check(!error.empty());
        }
    }
    fuzz::Check(info.KeyFrameAtOrBefore(0xFFFFFFFFu) < info.FrameCount());
    return 0;
}
