#include "platform/bink/bink.h"

#include "platform/bink/bink_file.h"
#include "platform/bink/bink_sound.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/resources.h"
#include "platform/host/host.h"
#include "platform/host/test_controls.h"
#include "platform/win32/file_api.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

char g_error[512] = "";
std::atomic<std::uint64_t> g_decoded{0};

void SetError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_error, sizeof g_error, format, args);
    va_end(args);
}

// The decoded frames of one key-frame group are kept for a film played backwards, up to
// this many bytes; past that a frame is decoded again from its key frame.
constexpr std::size_t kGroupCacheBytes = 64u * 1024u * 1024u;

struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// The file's bytes read through FFmpeg's Bink demuxer, so that the decoder gets the
// parameters the demuxer gives it.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;

    static int Read(void* opaque, std::uint8_t* buffer, int size)
    {
        auto* r = static_cast<MemoryReader*>(opaque);
        std::size_t left = r->bytes.size() - r->at;
        if (left == 0) return AVERROR_EOF;
        std::size_t n = std::min<std::size_t>(left, std::size_t(size));
        std::memcpy(buffer, r->bytes.data() + r->at, n);
        r->at += n;
        return int(n);
    }
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence)
    {
        auto* r = static_cast<MemoryReader*>(opaque);
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE) return std::int64_t(r->bytes.size());
        std::int64_t base = whence == SEEK_CUR ? std::int64_t(r->at) : whence == SEEK_END ? std::int64_t(r->bytes.size()) : 0;
        std::int64_t to = base + offset;
        if (to < 0 || to > std::int64_t(r->bytes.size())) return -1;
        r->at = std::size_t(to);
        return to;
    }
};

// The video stream's codec parameters as FFmpeg's demuxer reads them; null with the error
// set when it does not take the file.
AVCodecParameters* ProbeParameters(std::span<const std::uint8_t> bytes)
{
    const AVInputFormat* bink = av_find_input_format("bink");
    if (!bink) {
        SetError("BinkOpen: FFmpeg has no Bink demuxer");
        return nullptr;
    }
    MemoryReader reader{bytes, 0};
    constexpr int kBufferSize = 4096;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
    AVIOContext* io = buffer ? avio_alloc_context(buffer, kBufferSize, 0, &reader, &MemoryReader::Read, nullptr,
                                                  &MemoryReader::Seek)
                             : nullptr;
    if (!io) {
        av_free(buffer);
        SetError("BinkOpen: out of memory");
        return nullptr;
    }
    AVFormatContext* format = avformat_alloc_context();
    AVCodecParameters* result = nullptr;
    if (format) {
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_open_input(&format, nullptr, bink, nullptr) == 0) {
            for (unsigned i = 0; i < format->nb_streams; ++i) {
                AVCodecParameters* p = format->streams[i]->codecpar;
                if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
                    result = avcodec_parameters_alloc();
                    if (result && avcodec_parameters_copy(result, p) < 0) avcodec_parameters_free(&result);
                    break;
                }
            }
            avformat_close_input(&format);
            if (!result) SetError("BinkOpen: FFmpeg finds no video stream in the file");
        } else {
            SetError("BinkOpen: FFmpeg's Bink demuxer does not take the file");
        }
    }
    avformat_free_context(format);
    av_freep(&io->buffer);
    avio_context_free(&io);
    return result;
}

}  // namespace

struct BinkVideo {
    ~BinkVideo()
    {
        sound.reset();  // it reads the bytes below
        sws_freeContext(scaler);
        avcodec_free_context(&decoder);
        if (view) UnmapViewOfFile(view);
        if (mapping) CloseHandle(mapping);
        if (file && file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }

    bool Open(const char* name, U32 flags);
    // Makes `frame` (0-based) the picture; false when it does not decode.
    bool Show(std::uint32_t frame);
    bool DecodeNext(std::uint32_t frame, bool keep);
    S32 Copy(BINK& bink, void* dest, S32 destPitch, U32 destHeight, U32 destX, U32 destY, U32 type);

    std::vector<std::uint8_t> owned;  // the preloaded file
    HANDLE file = nullptr;
    HANDLE mapping = nullptr;
    const void* view = nullptr;
    std::span<const std::uint8_t> bytes;
    bink::BinkFileInfo info;
    bool alpha = false;  // opened with BINKALPHA and the file has an alpha plane

    AVCodecContext* decoder = nullptr;
    std::int64_t decodedFrame = -1;  // the frame the decoder's state is at
    FramePtr current;                 // the picture the copies take
    std::int64_t currentFrame = -1;
    // Frames of one key-frame group decoded on the way to a frame behind the decoder.
    std::map<std::uint32_t, FramePtr> group;
    std::size_t groupBytes = 0;
    std::uint32_t groupKey = 0xFFFFFFFFu;

    SwsContext* scaler = nullptr;
    std::vector<std::uint8_t> converted;

    // The sound track of a BINKSNDTRACK open, while it plays the film's clock.
    std::unique_ptr<bink::FilmSoundTrack> sound;
    bool waitStarted = false;
    std::int64_t waitStart = 0;
    std::uint64_t waitFrames = 0;  // frames let through since the first wait
    double waitSoundStart = 0.0;   // the sound heard at the first wait
};

bool BinkVideo::Open(const char* name, U32 flags)
{
    if (!name) {
        SetError("BinkOpen: no file name");
        return false;
    }
    if (flags & BINKFROMMEMORY) {
        // The video lies in a mapped view; it may not be read past the view's end.
        std::size_t room = win32::MappedBytesFrom(name);
        if (room == 0) {
            SetError("BinkOpen(%p): the address is in no mapped file", static_cast<const void*>(name));
            return false;
        }
        bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(name), room);
    } else {
        file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            SetError("BinkOpen(%s): the file cannot be opened", name);
            return false;
        }
        mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
        std::size_t size = view ? win32::MappedBytesFrom(view) : 0;
        if (!view || size == 0) {
            SetError("BinkOpen(%s): the file is empty or cannot be read", name);
            return false;
        }
        bytes = std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(view), size);
    }
    std::string why;
    if (!bink::ReadBinkFileInfo(bytes, info, why)) {
        SetError("BinkOpen: %s", why.c_str());
        return false;
    }
    bytes = bytes.first(info.fileSize);
    if (flags & BINKPRELOADALL) {
        owned.assign(bytes.begin(), bytes.end());
        bytes = owned;
        if (view) UnmapViewOfFile(view);
        if (mapping) CloseHandle(mapping);
        if (file) CloseHandle(file);
        view = mapping = file = nullptr;
    }
    alpha = (flags & BINKALPHA) && info.HasAlpha();

    AVCodecParameters* params = ProbeParameters(bytes);
    if (!params) return false;
    const AVCodec* codec = avcodec_find_decoder(params->codec_id);
    decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    bool ready = decoder && avcodec_parameters_to_context(decoder, params) >= 0;
    avcodec_parameters_free(&params);
    if (ready) {
        decoder->thread_count = 1;
        ready = avcodec_open2(decoder, codec, nullptr) >= 0;
    }
    if (!ready) {
        SetError("BinkOpen: the Bink video decoder does not open");
        return false;
    }
    return true;
}

bool BinkVideo::DecodeNext(std::uint32_t frame, bool keep)
{
    bink::FramePackets packets;
    std::string why;
    if (!bink::SplitFrameRecord(bytes, info, frame, packets, why)) {
        SetError("BinkDoFrame: %s", why.c_str());
        decodedFrame = -1;
        return false;
    }
    // The decoder reads a little past the packet's end: give it a padded copy.
    AVPacket* packet = av_packet_alloc();
    bool ok = packet && av_new_packet(packet, int(packets.video.size())) == 0;
    if (ok) {
        std::memcpy(packet->data, packets.video.data(), packets.video.size());
        packet->pts = frame;
        if (info.frames[frame].key) packet->flags |= AV_PKT_FLAG_KEY;
        ok = avcodec_send_packet(decoder, packet) >= 0;
    }
    av_packet_free(&packet);
    FramePtr picture(av_frame_alloc());
    ok = ok && picture && avcodec_receive_frame(decoder, picture.get()) >= 0;
    ++g_decoded;
    if (!ok) {
        SetError("BinkDoFrame: frame %u does not decode", frame + 1);
        decodedFrame = -1;
        return false;
    }
    decodedFrame = frame;
    if (keep) {
        std::size_t size = std::size_t(av_image_get_buffer_size(AVPixelFormat(picture->format), picture->width,
                                                                picture->height, 1));
        if (groupBytes + size <= kGroupCacheBytes) {
            FramePtr copy(av_frame_clone(picture.get()));
            if (copy) {
                group[frame] = std::move(copy);
                groupBytes += size;
            }
        }
    }
    current = std::move(picture);
    currentFrame = frame;
    return true;
}

bool BinkVideo::Show(std::uint32_t frame)
{
    if (frame == currentFrame && current) return true;
    auto kept = group.find(frame);
    if (kept != group.end()) {
        current.reset(av_frame_clone(kept->second.get()));
        currentFrame = current ? frame : -1;
        return current != nullptr;
    }
    // A step forward from the frame the decoder is at is one decode; anything else starts
    // at the key frame at or before the target. The frames of the group last jumped into
    // are kept, so that a film played backwards decodes each of them once.
    std::uint32_t key = info.KeyFrameAtOrBefore(frame);
    std::uint32_t from = key;
    if (decodedFrame >= std::int64_t(key) && decodedFrame < std::int64_t(frame)) from = std::uint32_t(decodedFrame + 1);
    if (from == key && from != frame && groupKey != key) {
        group.clear();
        groupBytes = 0;
        groupKey = key;
    }
    for (std::uint32_t f = from; f <= frame; ++f)
        if (!DecodeNext(f, groupKey == key)) return false;
    return true;
}

namespace {

struct SurfaceTypeInfo {
    int bytes;
    bool hasAlpha;
};

bool TypeInfo(U32 type, SurfaceTypeInfo& out)
{
    switch (type) {
    case BINKSURFACE24: out = {3, false}; return true;
    case BINKSURFACE32: out = {4, false}; return true;
    case BINKSURFACE32A: out = {4, true}; return true;
    case BINKSURFACE555: out = {2, false}; return true;
    case BINKSURFACE565: out = {2, false}; return true;
    default: return false;
    }
}

// One B,G,R,A pixel in the surface type's layout; 16-bit types keep the top bits, as the
// surface copies of the graphics layer do, without dithering.
void Store(U32 type, const std::uint8_t* bgra, std::uint8_t* out)
{
    switch (type) {
    case BINKSURFACE24:
        out[0] = bgra[0];
        out[1] = bgra[1];
        out[2] = bgra[2];
        break;
    case BINKSURFACE32:
    case BINKSURFACE32A: std::memcpy(out, bgra, 4); break;
    case BINKSURFACE565: {
        unsigned v = unsigned(bgra[2] >> 3) << 11 | unsigned(bgra[1] >> 2) << 5 | unsigned(bgra[0] >> 3);
        out[0] = std::uint8_t(v);
        out[1] = std::uint8_t(v >> 8);
        break;
    }
    case BINKSURFACE555: {
        // The X bit reads as set.
        unsigned v = 0x8000u | unsigned(bgra[2] >> 3) << 10 | unsigned(bgra[1] >> 3) << 5 | unsigned(bgra[0] >> 3);
        out[0] = std::uint8_t(v);
        out[1] = std::uint8_t(v >> 8);
        break;
    }
    default: break;
    }
}

}  // namespace

S32 BinkVideo::Copy(BINK& bink, void* dest, S32 destPitch, U32 destHeight, U32 destX, U32 destY, U32 flags)
{
    U32 type = flags & 0x0F;
    SurfaceTypeInfo t{};
    if (!dest || !current || !TypeInfo(type, t)) return -1;
    // The copy stays inside the locked rectangle when the destination is one, else inside
    // the rows and pitch given.
    std::uint64_t roomWidth = destPitch > 0 ? std::uint64_t(destPitch) / std::uint64_t(t.bytes) : 0;
    std::uint64_t roomHeight = destHeight;
    d3d8::LockedArea area;
    if (d3d8::FindLock(dest, area) && area.bits == dest) {
        roomWidth = std::min<std::uint64_t>(roomWidth, area.width);
        roomHeight = std::min<std::uint64_t>(roomHeight, area.height);
    }
    if (destX >= roomWidth || destY >= roomHeight) return 0;
    int fw = current->width, fh = current->height;
    int w = int(std::min<std::uint64_t>({bink.Width, std::uint64_t(fw), roomWidth - destX}));
    int h = int(std::min<std::uint64_t>({bink.Height, std::uint64_t(fh), roomHeight - destY}));
    // The colour planes alone, limited-range BT.601 for every caller alike; alpha is taken
    // from its own plane.
    AVPixelFormat source = AVPixelFormat(current->format) == AV_PIX_FMT_YUVA420P ? AV_PIX_FMT_YUV420P
                                                                                   : AVPixelFormat(current->format);
    scaler = sws_getCachedContext(scaler, fw, fh, source, fw, fh, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr,
                                  nullptr);
    if (!scaler) return -1;
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(scaler, coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    // The converter writes whole vector blocks: rows padded to 64 bytes and a spare row keep
    // them inside the buffer at every width.
    int rowBytes = (fw * 4 + 63) & ~63;
    converted.resize(std::size_t(rowBytes) * std::size_t(fh + 1));
    std::uint8_t* outPlanes[4] = {converted.data(), nullptr, nullptr, nullptr};
    int outStrides[4] = {rowBytes, 0, 0, 0};
    sws_scale(scaler, current->data, current->linesize, 0, fh, outPlanes, outStrides);
    bool takeAlpha = t.hasAlpha && alpha && current->format == AV_PIX_FMT_YUVA420P;
    auto* out = static_cast<std::uint8_t*>(dest);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = out + std::size_t(destY + U32(y)) * std::size_t(destPitch) + std::size_t(destX) * t.bytes;
        std::uint8_t* src = converted.data() + std::size_t(y) * rowBytes;
        const std::uint8_t* a = takeAlpha ? current->data[3] + std::size_t(y) * current->linesize[3] : nullptr;
        for (int x = 0; x < w; ++x) {
            src[4 * x + 3] = a ? a[x] : 0xFF;
            Store(type, src + 4 * x, row + std::size_t(x) * t.bytes);
        }
    }
    return 0;
}

HBINK BinkOpen(const char* name, U32 flags)
{
    auto video = std::make_unique<BinkVideo>();
    if (!video->Open(name, flags)) return nullptr;
    auto* bink = new BINK{};
    bink->Width = video->info.width;
    bink->Height = video->info.height;
    bink->Frames = video->info.FrameCount();
    bink->FrameNum = 1;
    bink->LastFrameNum = 0;
    bink->FrameRate = video->info.frameRate;
    bink->FrameRateDiv = video->info.frameRateDiv;
    bink->OpenFlags = flags;
    bink->video = video.release();
    if (flags & BINKSNDTRACK) {
        // A film without a sound track, or without a sound output, plays silent.
        std::string why;
        bink->video->sound = bink::FilmSoundTrack::Open(bink, bink->video->bytes, bink->video->info, 0, why);
    }
    return bink;
}

void BinkClose(HBINK bink)
{
    if (!bink) return;
    delete bink->video;
    bink::ForgetFilm(bink);
    delete bink;
}

S32 BinkDoFrame(HBINK bink)
{
    if (!bink || !bink->video) return -1;
    if (!bink->video->Show(bink->FrameNum - 1)) return -1;
    bink->LastFrameNum = bink->FrameNum;
    return 0;
}

void BinkNextFrame(HBINK bink)
{
    if (!bink) return;
    bink->FrameNum = bink->FrameNum >= bink->Frames ? 1 : bink->FrameNum + 1;
}

S32 BinkWait(HBINK bink)
{
    if (!bink || !bink->video) return 0;
    BinkVideo& v = *bink->video;
    bool heard = v.sound && v.sound->Playing();
    std::int64_t now = host::ClockNanoseconds();
    if (!v.waitStarted) {
        v.waitStarted = true;
        v.waitStart = now;
        v.waitSoundStart = heard ? v.sound->HeardSeconds() : 0.0;
        v.waitFrames = 1;
        return 0;
    }
    // Frame k is due k frame periods after the first one let through, by the sound while
    // it plays, else by the host clock.
    long double elapsed = heard ? (long double)(v.sound->HeardSeconds() - v.waitSoundStart) * 1e9L
                                : (long double)(now - v.waitStart);
    long double due = (long double)v.waitFrames * 1e9L * bink->FrameRateDiv / bink->FrameRate;
    if (elapsed < due) return 1;
    ++v.waitFrames;
    return 0;
}

void BinkGoto(HBINK bink, U32 frame, S32)
{
    if (!bink) return;
    bink->FrameNum = std::clamp<U32>(frame, 1, bink->Frames);
}

S32 BinkCopyToBuffer(HBINK bink, void* dest, S32 destPitch, U32 destHeight, U32 destX, U32 destY, U32 flags)
{
    if (!bink || !bink->video) return -1;
    return bink->video->Copy(*bink, dest, destPitch, destHeight, destX, destY, flags);
}

char* BinkGetError() { return g_error; }

S32 BinkDX8SurfaceType(IDirect3DSurface8* surface)
{
    D3DSURFACE_DESC desc{};
    if (!surface || surface->GetDesc(&desc) < 0) return -1;
    switch (desc.Format) {
    case D3DFMT_A8R8G8B8: return BINKSURFACE32A;
    case D3DFMT_X8R8G8B8: return BINKSURFACE32;
    case D3DFMT_R8G8B8: return BINKSURFACE24;
    case D3DFMT_R5G6B5: return BINKSURFACE565;
    case D3DFMT_X1R5G5B5: return BINKSURFACE555;
    default: return -1;
    }
}

namespace host::test {
std::uint64_t BinkFramesDecoded() { return g_decoded.load(); }
}  // namespace host::test
