#include "core/dx_music.h"

#include "core/log.h"
#include "platform/win32/com.h"

#include <cmath>

QDXMusic::~QDXMusic() { Release(); }

BOOL QDXMusic::Init()
{
    if (FAILED(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader8,
                                reinterpret_cast<void**>(&pLoader)))) {
        WriteLog("QDXMusic::Init(): Error CoCreateInstance(CLSID_DirectMusicLoader,...,pLoader);!!!\n");
        return FALSE;
    }
    if (FAILED(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC, IID_IDirectMusicPerformance8,
                                reinterpret_cast<void**>(&pPerformance)))) {
        WriteLog("QDXMusic::Init(): Error CoCreateInstance(CLSID_DirectMusicPerformance,...,pPerformance);!!!\n");
        pLoader->Release();
        pLoader = nullptr;
        return FALSE;
    }
    if (FAILED(pPerformance->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_DYNAMIC_3D, 64, DMUS_AUDIOF_ALL,
                                       nullptr))) {
        pPerformance->Stop(nullptr, nullptr, 0, 0);
        pPerformance->CloseDown();
        pPerformance->Release();
        pPerformance = nullptr;
        pLoader->Release();
        pLoader = nullptr;
        WriteLog("QDXMusic::Init(): Error pPerformance->InitAudio(...)!!!\n");
        return FALSE;
    }
    InitDirectionTables();
    return TRUE;
}

void QDXMusic::InitDirectionTables()
{
    for (int i = 0; i < 1920; ++i) {
        const float angle = float(i) * 0.0032724917f;
        SinTable[i] = float(std::sin(double(angle)));
        CosTable[i] = float(std::cos(double(angle)));
    }
    for (int i = 0; i <= 100; ++i)
        for (int j = 0; j <= 100; ++j) VolumeTable[i][j] = 10.0f - float(i * j) * 0.001f;
}

void QDXMusic::Release()
{
    if (pPerformance) {
        pPerformance->Stop(nullptr, nullptr, 0, 0);
        pPerformance->CloseDown();
        pPerformance->Release();
        pPerformance = nullptr;
    }
    if (pLoader) {
        pLoader->Release();
        pLoader = nullptr;
    }
}
