/*
 * Implements the Video for Windows calls for reading AVI frames on top of FFmpeg.
 * AVIStreamOpenFromFileA opens the file and finds its video stream; AVIStreamGetFrameOpen attaches
 * a decoder, and AVIStreamGetFrame returns a frame as a packed DIB, seeking when the request is
 * not the next one. DecodeUntil feeds packets to the decoder until the wanted frame appears, and
 * Convert writes it into the DIB. The stream is reference counted, so an open frame reader keeps
 * it alive after the caller's own release. Frame numbers are time stamps relative to the stream's
 * start, one tick a frame.
 */
#include "platform/avifile/vfw.h"

#include "platform/win32/paths.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Starts with one reference, held by whoever opened it. The stream pointer belongs to format and
// dies with it.
struct IAVIStream {
    ~IAVIStream() { avformat_close_input(&format); }
    // The time stamp of frame 0.
    std::int64_t Start() const { return stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0; }

    AVFormatContext* format = nullptr;
    int index = -1;
    AVStream* stream = nullptr;
    ULONG refs = 1;
    LONG length = 0;
};

struct IGetFrame {
    // Does not release the stream: AVIStreamGetFrameClose does that, and a failed open deletes the
    // reader before it has taken a reference.
    ~IGetFrame()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
    }

    // Decodes frames from the demuxer's position until frame n; false at the end.
    bool DecodeUntil(LONG n);
    bool Convert(const AVFrame* picture);

    IAVIStream* stream = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    int bitCount = 24;
    AVPixelFormat target = AV_PIX_FMT_BGR24;
    LONG decoded = -1;       // the frame in dib
    bool mustSeek = true;    // the decoder is not right behind `decoded`
    std::vector<BYTE> dib;   // header and bottom-up rows
    std::vector<BYTE> converted;
};

namespace {

// A stored raw stream keeps its depth; anything compressed becomes 24-bit B,G,R.
void ChooseTarget(const AVCodecParameters* p, int& bitCount, AVPixelFormat& target)
{
    bitCount = 24;
    target = AV_PIX_FMT_BGR24;
    if (p->codec_id != AV_CODEC_ID_RAWVIDEO) return;
    switch (p->bits_per_coded_sample) {
    case 8: bitCount = 8; target = AV_PIX_FMT_PAL8; break;
    // Both depths mean 5-5-5 pixels, which is what a 16-bit BI_RGB bitmap holds.
    case 15:
    case 16: bitCount = 16; target = AV_PIX_FMT_RGB555LE; break;
    case 32: bitCount = 32; target = AV_PIX_FMT_BGRA; break;
    default: break;
    }
}

// JPEG's full-range formats under their plain names, with the range told apart.
AVPixelFormat PlainFormat(AVPixelFormat f, int& fullRange)
{
    fullRange = 0;
    switch (f) {
    // The flag later goes to swscale as the source range, so luma of 0..255 is not stretched as if
    // it were 16..235.
    case AV_PIX_FMT_YUVJ420P: fullRange = 1; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: fullRange = 1; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: fullRange = 1; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: fullRange = 1; return AV_PIX_FMT_YUV440P;
    default: return f;
    }
}

}  // namespace

bool IGetFrame::Convert(const AVFrame* picture)
{
    int w = picture->width, h = picture->height;
    // DIB rows are padded to 4 bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3) & ~3 gives
    // 16.
    std::size_t rowBytes = (std::size_t(w) * std::size_t(bitCount) / 8 + 3) & ~std::size_t(3);
    // Reuses one buffer and zeroes it, so the row padding is 0 and a pointer returned for an
    // earlier frame is no longer valid.
    dib.assign(sizeof(BITMAPINFOHEADER) + rowBytes * std::size_t(h), 0);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    // A positive height marks the rows as bottom-up.
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = WORD(bitCount);
    header.biCompression = BI_RGB;
    header.biSizeImage = DWORD(rowBytes * std::size_t(h));
    std::memcpy(dib.data(), &header, sizeof header);
    BYTE* pixels = dib.data() + sizeof header;
    // The DIB's first row is the picture's bottom row.
    std::uint8_t* outPlanes[4] = {pixels + rowBytes * std::size_t(h - 1), nullptr, nullptr, nullptr};
    if (AVPixelFormat(picture->format) == target || target == AV_PIX_FMT_PAL8) {
        std::size_t copy = std::min<std::size_t>(rowBytes, std::size_t(std::abs(picture->linesize[0])));
        // Limits the copy to the pixel bytes, so decoder padding stays out of the DIB: 15 bytes of
        // a 16-byte row at width 5.
        copy = std::min(copy, std::size_t(w) * std::size_t(bitCount) / 8);
        for (int y = 0; y < h; ++y)
            std::memcpy(outPlanes[0] - std::ptrdiff_t(rowBytes) * y,
                        picture->data[0] + std::ptrdiff_t(picture->linesize[0]) * y, copy);
        return true;
    }
    int fullRange = 0;
    AVPixelFormat source = PlainFormat(AVPixelFormat(picture->format), fullRange);
    // Returns the old context if the formats and sizes still match, otherwise frees it and makes a
    // new one, so the result has to replace scaler.
    scaler = sws_getCachedContext(scaler, w, h, source, w, h, target, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler) return false;
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    // The output is full range; brightness 0 and 1 << 16 (1.0 in 16.16 fixed point) leave the
    // picture unadjusted.
    sws_setColorspaceDetails(scaler, coefficients, fullRange, coefficients, 1, 0, 1 << 16, 1 << 16);
    // swscale writes whole vectors: into aligned rows with room after them, then the rows
    // are turned upside down into the DIB.
    int stride = int((std::size_t(w) * std::size_t(bitCount) / 8 + 63) & ~std::size_t(63));
    converted.resize(std::size_t(stride) * std::size_t(h) + 64);
    std::uint8_t* planes[4] = {converted.data(), nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    sws_scale(scaler, picture->data, picture->linesize, 0, h, planes, strides);
    std::size_t copy = std::size_t(w) * std::size_t(bitCount) / 8;
    for (int y = 0; y < h; ++y)
        std::memcpy(outPlanes[0] - std::ptrdiff_t(rowBytes) * y, converted.data() + std::size_t(stride) * y, copy);
    return true;
}

bool IGetFrame::DecodeUntil(LONG n)
{
    AVFormatContext* format = stream->format;
    bool draining = false;
    for (;;) {
        int got = avcodec_receive_frame(decoder, frame);
        if (got == 0) {
            std::int64_t ts =
                frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
            LONG index = ts == AV_NOPTS_VALUE ? decoded + 1 : LONG(ts - stream->Start());
            bool ok = true;
            // Earlier frames are decoded because later ones may depend on them, but they are not
            // converted. A frame beyond n is kept in dib under its own index, yet the call still
            // fails because n itself was not found.
            if (index >= n) {
                ok = Convert(frame);
                decoded = ok ? index : -1;
            }
            av_frame_unref(frame);
            if (index >= n) return ok && index == n;
            continue;
        }
        if (got == AVERROR_EOF) {
            // A drained decoder takes no more packets until it is flushed, which the next seek
            // does.
            mustSeek = true;
            return false;
        }
        if (got != AVERROR(EAGAIN)) return false;
        // Without this, a decoder that still asks for input after the end would loop forever.
        if (draining) return false;
        int read = av_read_frame(format, packet);
        // Any read error counts as the end of the file; the null packet makes the decoder give up
        // the frames it still holds.
        if (read < 0) {
            draining = true;
            avcodec_send_packet(decoder, nullptr);
            continue;
        }
        // Packets of other streams, such as sound, are dropped; the unref below is needed either
        // way.
        if (packet->stream_index == stream->index) avcodec_send_packet(decoder, packet);
        av_packet_unref(packet);
    }
}

HRESULT AVIStreamOpenFromFileA(PAVISTREAM* out, LPCSTR fileName, DWORD type, LONG param, UINT, CLSID*)
{
    if (!out) return AVIERR_BADPARAM;
    *out = nullptr;
    if (!fileName || type != streamtypeVIDEO || param != 0) return AVIERR_BADPARAM;
    std::string path = win32::HostPath(fileName);
    struct stat st{};
    // Refuses a missing path or a directory before FFmpeg sees it.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return AVIERR_FILEOPEN;
    auto* s = new IAVIStream;
    if (avformat_open_input(&s->format, path.c_str(), nullptr, nullptr) != 0) {
        s->format = nullptr;
        delete s;
        return AVIERR_BADFORMAT;
    }
    if (avformat_find_stream_info(s->format, nullptr) < 0) {
        delete s;
        return AVIERR_BADFORMAT;
    }
    s->index = av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s->index < 0) {
        delete s;
        return AVIERR_NODATA;
    }
    s->stream = s->format->streams[s->index];
    std::int64_t frames = s->stream->nb_frames;
    if (frames <= 0 && s->stream->duration != AV_NOPTS_VALUE) frames = s->stream->duration;
    // An unknown or too large count becomes 0, and AVIStreamGetFrame then refuses any frame
    // number.
    s->length = frames > 0 && frames < 0x7FFFFFFF ? LONG(frames) : 0;
    *out = s;
    return AVIERR_OK;
}

ULONG AVIStreamRelease(PAVISTREAM stream)
{
    if (!stream) return 0;
    ULONG left = --stream->refs;
    // The last release closes the file, after which the caller's pointer is dangling.
    if (left == 0) delete stream;
    return left;
}

HRESULT AVIStreamInfoA(PAVISTREAM stream, AVISTREAMINFOA* info, LONG size)
{
    if (!stream || !info || size < LONG(sizeof *info)) return AVIERR_BADPARAM;
    *info = AVISTREAMINFOA{};
    info->fccType = streamtypeVIDEO;
    info->fccHandler = stream->stream->codecpar->codec_tag;
    // A stream's time base is dwScale / dwRate seconds a frame.
    info->dwScale = DWORD(stream->stream->time_base.num);
    // A time base of 1/25 gives dwScale 1 and dwRate 25, which is 25 frames a second.
    info->dwRate = DWORD(stream->stream->time_base.den);
    info->dwLength = DWORD(stream->length);
    info->rcFrame = RECT{0, 0, stream->stream->codecpar->width, stream->stream->codecpar->height};
    return AVIERR_OK;
}

LONG AVIStreamLength(PAVISTREAM stream) { return stream ? stream->length : 0; }

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, BITMAPINFOHEADER* wanted)
{
    // A caller cannot ask for a format of its own; the depth follows from the stream.
    if (!stream || wanted) return nullptr;
    const AVCodecParameters* params = stream->stream->codecpar;
    const AVCodec* codec = avcodec_find_decoder(params->codec_id);
    if (!codec) return nullptr;
    auto* g = new IGetFrame;
    g->stream = stream;
    g->decoder = avcodec_alloc_context3(codec);
    g->packet = av_packet_alloc();
    g->frame = av_frame_alloc();
    bool ok = g->decoder && g->packet && g->frame && avcodec_parameters_to_context(g->decoder, params) >= 0;
    if (ok) {
        // Frame threading would hold back output by a frame for each extra thread.
        g->decoder->thread_count = 1;
        g->decoder->pkt_timebase = stream->stream->time_base;
        ok = avcodec_open2(g->decoder, codec, nullptr) >= 0;
    }
    if (!ok) {
        delete g;
        return nullptr;
    }
    ChooseTarget(params, g->bitCount, g->target);
    // Taken after the last failure exit, so the delete above needs no matching release.
    ++stream->refs;
    return g;
}

LPVOID AVIStreamGetFrame(PGETFRAME g, LONG n)
{
    if (!g || n < 0 || n >= g->stream->length) return nullptr;
    if (n == g->decoded && !g->dib.empty()) return g->dib.data();
    // After frame 7, frame 8 decodes straight on, while 3 or 20 seeks to a key frame at or before
    // it and decodes forward from there.
    if (g->mustSeek || n != g->decoded + 1) {
        if (av_seek_frame(g->stream->format, g->stream->index, n + g->stream->Start(), AVSEEK_FLAG_BACKWARD) < 0)
            return nullptr;
        // Discards frames buffered from the old position, and also ends a drained state.
        avcodec_flush_buffers(g->decoder);
        g->mustSeek = false;
    }
    // The buffer is about to be overwritten, so it must not pass for the old frame if decoding
    // fails.
    g->decoded = -1;
    if (!g->DecodeUntil(n)) {
        // The decoder's position is unknown after a failure, so the next request has to seek.
        g->mustSeek = true;
        return nullptr;
    }
    return g->dib.data();
}

HRESULT AVIStreamGetFrameClose(PGETFRAME g)
{
    if (!g) return AVIERR_BADPARAM;
    // May close the file if the caller has already released the stream; the reader's destructor
    // does not touch it.
    AVIStreamRelease(g->stream);
    delete g;
    return AVIERR_OK;
}
