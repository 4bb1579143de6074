// AVI files decoded frame by frame through AVIFile. Frames arrive as packed DIBs: the
// 40-byte header, then bottom-up rows padded to 4 bytes.
#pragma once
#include "media/video/video_struct.h"
#include "platform/avifile/vfw.h"

class QAVIStruct : public QVideoStruct {
public:
    explicit QAVIStruct(const char* fileName);
    ~QAVIStruct() override;

    int SetCurrFrame(unsigned int n) override;
    HRESULT PutCurrFrame2Surface(IDirect3DSurface8* surface, unsigned int n, RECT rect) override;

    PAVISTREAM pAVIStream = nullptr;
    PGETFRAME pGetFrame = nullptr;
    AVISTREAMINFOA StreamInfo{};
    BITMAPINFOHEADER* pCurrDIB = nullptr;
    int BitCount = 0;

private:
    void CloseStream();
};
