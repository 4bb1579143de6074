// Frame-sequence files ".dsd" and ".ddd": a frame count, a table of (offset, size) pairs,
// and the frames as complete image files, anywhere after the table. A ".dsd" file is
// mapped and held open without sharing while the source lives; a ".ddd" file is read whole
// and closed at once. 15 frames a second; the frame size is that of frame 0.
#pragma once
#include "media/video/video_struct.h"

#include <cstdint>

struct QDDSFrameEntry {
    std::uint32_t Offset;
    std::uint32_t Size;
};

class QDDSStruct : public QVideoStruct {
public:
    explicit QDDSStruct(const char* fileName);
    ~QDDSStruct() override;

    int SetCurrFrame(unsigned int n) override;
    HRESULT PutCurrFrame2Surface(IDirect3DSurface8* surface, unsigned int n, RECT rect) override;

    BYTE* pData = nullptr;
    BYTE* pCurrFrame = nullptr;
    BYTE* pDataEnd = nullptr;
    QDDSFrameEntry* FrameTable = nullptr;
    HANDLE hF = nullptr;
    HANDLE hMapping = nullptr;

private:
    // hF and the file's size; false (hF closed by Close) on failure.
    bool OpenFile(DWORD& size);
    bool Open_DSD();
    bool Open_DDD();
    // The frame table and frame 0, checked against the bytes read.
    bool ReadTable(DWORD fileSize);
    void Close();
};
