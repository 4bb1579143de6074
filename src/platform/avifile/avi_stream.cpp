#include "platform/avifile/vfw.h"

HRESULT AVIStreamOpenFromFileA(PAVISTREAM* stream, LPCSTR, DWORD, LONG, UINT, CLSID*)
{
    if (stream) *stream = nullptr;
    return AVIERR_FILEOPEN;
}
ULONG AVIStreamRelease(PAVISTREAM) { return 0; }
HRESULT AVIStreamInfoA(PAVISTREAM, AVISTREAMINFOA*, LONG) { return AVIERR_BADPARAM; }
LONG AVIStreamLength(PAVISTREAM) { return 0; }
PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM, BITMAPINFOHEADER*) { return nullptr; }
LPVOID AVIStreamGetFrame(PGETFRAME, LONG) { return nullptr; }
HRESULT AVIStreamGetFrameClose(PGETFRAME) { return AVIERR_OK; }
