#include "platform/bink/bink.h"

namespace {
char g_error[256] = "BinkOpen: not available";
}

HBINK BinkOpen(const char*, U32) { return nullptr; }
void BinkClose(HBINK) {}
S32 BinkDoFrame(HBINK) { return -1; }
void BinkNextFrame(HBINK) {}
S32 BinkWait(HBINK) { return 0; }
void BinkGoto(HBINK, U32, S32) {}
S32 BinkCopyToBuffer(HBINK, void*, S32, U32, U32, U32, U32) { return -1; }
char* BinkGetError() { return g_error; }
S32 BinkDX8SurfaceType(IDirect3DSurface8*) { return -1; }
