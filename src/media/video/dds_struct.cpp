/*
 * Opens a frame-sequence file and hands its frames to D3DX. The constructor picks the kind from
 * the name; the matching open routine brings the bytes to pData, by mapping or by reading, and
 * ReadTable then checks and copies the frame table. A failure on that path returns false and
 * leaves what was acquired in the members, for the constructor to release through Close before it
 * sets isError. Close chooses between unmapping and delete[] by VideoType, so VideoType has to be
 * set before an open starts.
 */
#include "media/video/dds_struct.h"

#include "core/log.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/win32/file_api.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

std::uint32_t ReadU32(const BYTE* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24; }

}  // namespace

QDDSStruct::QDDSStruct(const char* fileName)
{
    // The copy stops at 259 characters and the base constructor zeroed FileName, so a longer name
    // is cut but still terminated.
    std::strncpy(FileName, fileName ? fileName : "", sizeof FileName - 1);
    std::string lower = FileName;
    // The cast keeps bytes above 127 from reaching tolower as negative values, which would be
    // undefined behaviour.
    for (char& c : lower) c = char(std::tolower((unsigned char)c));
    bool opened;
    if (lower.find(".dsd") != std::string::npos) {
        VideoType = VIDEO_TYPE_DSD;
        opened = Open_DSD();
    } else if (lower.find(".ddd") != std::string::npos) {
        VideoType = VIDEO_TYPE_DDD;
        opened = Open_DDD();
    } else {
        WriteLog("QDDSStruct::QDDSStruct(%s): [DDS:] Error: neither \".dsd\" nor \".ddd\"!\n", FileName);
        opened = false;
    }
    if (!opened) {
        Close();
        isError = 1;
    }
}

QDDSStruct::~QDDSStruct() { Close(); }

bool QDDSStruct::OpenFile(DWORD& size)
{
    // No sharing: nobody else opens the file while it is read or mapped.
    hF = CreateFileA(FileName, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hF == INVALID_HANDLE_VALUE) {
        hF = nullptr;
        WriteLog("QDDSStruct::Open_DSD(): [DDS:] Error CreateFile(%s)!\n", FileName);
        return false;
    }
    size = GetFileSize(hF, nullptr);
    return size != INVALID_FILE_SIZE;
}

bool QDDSStruct::Open_DSD()
{
    DWORD size = 0;
    if (!OpenFile(size)) return false;
    hMapping = CreateFileMappingA(hF, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!hMapping) {
        WriteLog("QDDSStruct::Open_DSD(): [DDS:] Error CreateFileMapping(%p)!\n", hF);
        return false;
    }
    pData = static_cast<BYTE*>(MapViewOfFile(hMapping, FILE_MAP_READ, 0, 0, 0));
    if (!pData) {
        WriteLog("QDDSStruct::Open_DSD(): [DDS:] Error MapViewOfFile(%p)!\n", hMapping);
        return false;
    }
    return ReadTable(size);
}

bool QDDSStruct::Open_DDD()
{
    DWORD size = 0;
    if (!OpenFile(size)) return false;
    // At least one byte is allocated, even for an empty file, which ReadTable then refuses for
    // having no count.
    pData = new BYTE[size ? size : 1];
    DWORD read = 0;
    BOOL ok = ReadFile(hF, pData, size, &read, nullptr);
    CloseHandle(hF);
    hF = nullptr;
    // A short read is a failed read: the table would point into bytes never read.
    if (!ok || read != size) {
        WriteLog("QDDSStruct::Open_DSD(): [DDS:] Error ReadFile(DDS.hF...%s)!\n", FileName);
        return false;
    }
    return ReadTable(size);
}

bool QDDSStruct::ReadTable(DWORD fileSize)
{
    pDataEnd = pData + fileSize;
    // Nothing of the table or the frames may lie outside the file.
    std::uint64_t count = fileSize >= 4 ? ReadU32(pData) : 0;
    // The sum is 64-bit, so a huge count cannot wrap past the check. Two frames need 4 + 8 * 2 =
    // 20 bytes; a 19-byte file is refused.
    if (fileSize < 4 || count == 0 || 4 + 8 * count > fileSize) {
        WriteLog("QDDSStruct::Open_DSD(): [DDS:] Error: %s: no frame table for %llu frames in %u bytes!\n", FileName,
                 (unsigned long long)count, unsigned(fileSize));
        return false;
    }
    FrameTable = new QDDSFrameEntry[count];
    for (std::uint64_t i = 0; i < count; ++i) {
        FrameTable[i].Offset = ReadU32(pData + 4 + 8 * i);
        FrameTable[i].Size = ReadU32(pData + 8 + 8 * i);
        // Widened before adding: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits
        // and pass.
        if (std::uint64_t(FrameTable[i].Offset) + FrameTable[i].Size > fileSize) {
            WriteLog("QDDSStruct::Open_DSD(): [DDS:] Error: %s: frame %llu (%u bytes at %u) ends past the file (%u "
                     "bytes)!\n",
                     FileName, (unsigned long long)i, unsigned(FrameTable[i].Size), unsigned(FrameTable[i].Offset),
                     unsigned(fileSize));
            return false;
        }
    }
    D3DXIMAGE_INFO info{};
    if (FAILED(D3DXGetImageInfoFromFileInMemory(pData + FrameTable[0].Offset, FrameTable[0].Size, &info))) {
        WriteLog("QDDSStruct::Open_DSD(): [DDS:] Error: %s: frame 0 is no image!\n", FileName);
        return false;
    }
    // Filled in after the last check, so a refused file keeps NumFrames 0. The count is at least 1
    // here, which keeps LastFrame from wrapping.
    NumFrames = unsigned(count);
    LastFrame = NumFrames - 1;
    Width = info.Width;
    Height = info.Height;
    FPS = 15.0f;
    VideoRect = RECT{0, 0, LONG(Width), LONG(Height)};
    return true;
}

void QDDSStruct::Close()
{
    delete[] FrameTable;
    FrameTable = nullptr;
    if (VideoType == VIDEO_TYPE_DSD) {
        // Released in the reverse order of opening; the null tests cover an open that stopped
        // halfway.
        if (pData) UnmapViewOfFile(pData);
        if (hMapping) CloseHandle(hMapping);
        if (hF) CloseHandle(hF);
    } else {
        delete[] pData;
        if (hF) CloseHandle(hF);
    }
    // Nulled because the destructor calls Close again after a failed constructor has already done
    // so.
    pData = pCurrFrame = pDataEnd = nullptr;
    hMapping = hF = nullptr;
}

// No position to move: PutCurrFrame2Surface takes its own n and checks it there.
int QDDSStruct::SetCurrFrame(unsigned int) { return 1; }

HRESULT QDDSStruct::PutCurrFrame2Surface(IDirect3DSurface8* surface, unsigned int n, RECT rect)
{
    if (!pData || !FrameTable || n >= NumFrames) return D3DERR_INVALIDCALL;
    pCurrFrame = pData + FrameTable[n].Offset;
    // The whole image goes into rect without scaling, and colour key 0 turns keying off.
    HRESULT hr = D3DXLoadSurfaceFromFileInMemory(surface, nullptr, &rect, pCurrFrame, FrameTable[n].Size, nullptr,
                                                 D3DX_FILTER_NONE, 0, nullptr);
    if (FAILED(hr)) WriteLog("QDDSStruct::PutCurrFrame2Surface(): Error D3DXLoadSurfaceFromFileInMemory()\n");
    return hr;
}
