/*
 * Opens the video stream of an AVI file, takes its length and rate from the stream and its size
 * and depth from the decoded first frame. SetCurrFrame then decodes a frame and keeps a pointer to
 * its DIB, which PutCurrFrame2Surface hands to D3DX. The DIB memory belongs to AVIFile, so the
 * pointer is good only until the next decode or the closing of the stream.
 */
#include "media/video/avi_struct.h"

#include "core/log.h"
#include "platform/d3dx8/d3dx8.h"

#include <cstdlib>
#include <cstring>

QAVIStruct::QAVIStruct(const char* fileName)
{
    VideoType = VIDEO_TYPE_AVI;
    std::strncpy(FileName, fileName ? fileName : "", sizeof FileName - 1);
    HRESULT hr = AVIStreamOpenFromFileA(&pAVIStream, FileName, streamtypeVIDEO, 0, OF_READ, nullptr);
    if (hr < 0) {
        WriteLog("QAVIStruct::QAVIStruct(): Error : %d == AVIStreamOpenFromFile(%s)\n", int(hr), FileName);
        pAVIStream = nullptr;
        isError = 1;
        return;
    }
    pGetFrame = AVIStreamGetFrameOpen(pAVIStream, nullptr);
    if (!pGetFrame) {
        CloseStream();
        WriteLog("QAVIStruct::QAVIStruct(): Error AVIStreamGetFrameOpen(%s)\n", FileName);
        isError = 1;
        return;
    }
    if (AVIStreamInfoA(pAVIStream, &StreamInfo, sizeof StreamInfo) != 0) {
        CloseStream();
        WriteLog("QAVIStruct::QAVIStruct(): Error AVIStreamInfo(%s)\n", FileName);
        isError = 1;
        return;
    }
    LONG length = AVIStreamLength(pAVIStream);
    // AVIStreamLength returns -1 on error, which becomes 0 frames; LastFrame then wraps to
    // 0xFFFFFFFF.
    NumFrames = length > 0 ? unsigned(length) : 0;
    LastFrame = NumFrames - 1;
    // In floating point: 30000/1001 stays 29.97. No scale gives no rate.
    FPS = StreamInfo.dwScale ? float(double(StreamInfo.dwRate) / double(StreamInfo.dwScale)) : 0.0f;
    if (!CheckFramesAndRate("QAVIStruct")) {
        CloseStream();
        return;
    }
    pCurrDIB = static_cast<BITMAPINFOHEADER*>(AVIStreamGetFrame(pGetFrame, 0));
    if (!pCurrDIB) {
        CloseStream();
        isError = 1;
        return;
    }
    Width = unsigned(pCurrDIB->biWidth);
    // A top-down DIB has a negative height.
    Height = unsigned(std::labs(long(pCurrDIB->biHeight)));
    BitCount = pCurrDIB->biBitCount;
    VideoRect = RECT{0, 0, LONG(Width), LONG(Height)};
}

QAVIStruct::~QAVIStruct() { CloseStream(); }

void QAVIStruct::CloseStream()
{
    // The frame decoder goes before the stream it was opened on. Nulling the pointers lets the
    // destructor call this again after a failed constructor.
    if (pGetFrame) {
        if (AVIStreamGetFrameClose(pGetFrame) != 0) WriteLog("AVIStreamGetFrameClose(%s) error!\n", FileName);
        pGetFrame = nullptr;
    }
    if (pAVIStream) {
        if (AVIStreamRelease(pAVIStream) != 0) WriteLog("AVIStreamRelease(%s) error!\n", FileName);
        pAVIStream = nullptr;
    }
    pCurrDIB = nullptr;
}

int QAVIStruct::SetCurrFrame(unsigned int n)
{
    if (!pGetFrame) return 0;
    auto* dib = static_cast<BITMAPINFOHEADER*>(AVIStreamGetFrame(pGetFrame, LONG(n)));
    // A failed decode keeps the previous DIB pointer.
    if (!dib) return 0;
    pCurrDIB = dib;
    return 1;
}

// Only 16-bit and 24-bit frames are copied. A 24-bit row 101 pixels wide has 303 bytes, padded to
// a pitch of 304.
HRESULT QAVIStruct::PutCurrFrame2Surface(IDirect3DSurface8* surface, unsigned int, RECT rect)
{
    if (!pCurrDIB) return 0;
    D3DFORMAT format;
    if (BitCount == 16)
        format = D3DFMT_X1R5G5B5;
    else if (BitCount == 24)
        format = D3DFMT_R8G8B8;
    else
        return 0;
    // DIB rows are padded to 4 bytes.
    UINT pitch = (Width * UINT(BitCount) / 8 + 3) & ~3u;
    const BYTE* pixels = reinterpret_cast<const BYTE*>(pCurrDIB) + sizeof(BITMAPINFOHEADER);
    // Without a filter D3DX does not scale, so rect should have the video's size.
    return D3DXLoadSurfaceFromMemory(surface, nullptr, &rect, pixels, format, pitch, nullptr, &VideoRect,
                                     D3DX_FILTER_NONE, 0);
}
