#include "core/cube_core.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/miles_sound.h"
#include "platform/bink/bink.h"
#include "platform/d3d8/d3d8.h"
#include "platform/dinput8/dinput.h"
#include "platform/dsound8/dsound.h"

#include <cstring>

namespace {

const char* const kResolutionTexts[5] = {"640x480\n", "800x600\n", "1024x768\n", "1280x1024\n", "1600x1200\n"};
const char* const kBitsTexts[2] = {"16 Bit\n", "32 Bit\n"};
const char* const kModeTexts[2][5] = {
    {"640x480x16    ", "800x600x16    ", "1024x768x16   ", "1280x1024x16  ", "1600x1200x16  "},
    {"640x480x32    ", "800x600x32    ", "1024x768x32   ", "1280x1024x32  ", "1600x1200x32  "},
};

void FillPresentParameters()
{
    std::memset(&Glb::d3dpp, 0, sizeof Glb::d3dpp);
    Glb::d3dpp.BackBufferWidth = UINT(Glb::ScreenWidths[Glb::ResolutionNum]);
    Glb::d3dpp.BackBufferHeight = UINT(Glb::ScreenHeights[Glb::ResolutionNum]);
    Glb::d3dpp.BackBufferFormat = Glb::ScreenFormats[Glb::ScreenBitsNum];
    Glb::d3dpp.BackBufferCount = 1;
    Glb::d3dpp.MultiSampleType = D3DMULTISAMPLE_NONE;
    Glb::d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    Glb::d3dpp.hDeviceWindow = nullptr;
    Glb::d3dpp.Windowed = FALSE;
    Glb::d3dpp.EnableAutoDepthStencil = FALSE;
    Glb::d3dpp.Flags = 0;
    Glb::d3dpp.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    Glb::d3dpp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
}

void LogMode()
{
    WriteLog("ScreenRes==%s", kResolutionTexts[Glb::ResolutionNum]);
    WriteLog("ScreenBits==%s", kBitsTexts[Glb::ScreenBitsNum]);
}

}  // namespace

BOOL QDX9_Cube_Core::CreateDirect3D()
{
    Glb::g_d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!Glb::g_d3d) {
        WriteLog("QDX9_Cube_Core::CreateDirect3D():     Error!\n");
        return FALSE;
    }
    WriteLog("QDX9_Cube_Core::CreateDirect3D():     Success\n");
    return TRUE;
}

void QDX9_Cube_Core::ReleaseDirect3D()
{
    if (Glb::g_d3d) {
        Glb::g_d3d->Release();
        Glb::g_d3d = nullptr;
    }
}

BOOL QDX9_Cube_Core::InitDirect3DDevice(int resolutionNum, int screenBitsNum)
{
    // The mode numbers index the mode tables and the log's texts: a number outside them is
    // taken as the default mode.
    Glb::ResolutionNum = Glb::ResolutionIndex(resolutionNum);
    Glb::ScreenBitsNum = Glb::ScreenBitsIndex(screenBitsNum);
    for (;;) {
        FillPresentParameters();
        HRESULT hr = Glb::g_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, Glb::hWnd,
                                              D3DCREATE_SOFTWARE_VERTEXPROCESSING, &Glb::d3dpp, &Glb::g_d3d_device);
        if (SUCCEEDED(hr)) break;

        WriteLog("QDX9_Cube_Core::InitDirect3DDevice():Error g_d3d->CreateDevice\n");
        LogMode();
        if (hr == D3DERR_INVALIDCALL)
            WriteLog("  CreateDevice()==D3DERR_INVALIDCALL\n");
        else if (hr == D3DERR_NOTAVAILABLE)
            WriteLog("  CreateDevice()==D3DERR_NOTAVAILABLE \n");
        else if (hr == D3DERR_OUTOFVIDEOMEMORY)
            WriteLog("  CreateDevice()==D3DERR_OUTOFVIDEOMEMORY \n");
        else
            WriteLog("Uncnown Error!!! hr = %d\n", int(hr));

        if (Glb::ResolutionNum > 0)
            --Glb::ResolutionNum;
        else if (Glb::ScreenBitsNum > 0)
            --Glb::ScreenBitsNum;
        else
            return FALSE;
        WriteLog("     New Attempt create 3D Device:\n");
    }

    WriteLog("                After g_d3d->CreateDevice()\n");
    LogMode();
    for (int i = 0; i < 4; ++i) {
        Glb::g_d3d_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0);
        Glb::g_d3d_device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    Glb::g_d3d_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    Glb::g_d3d_device->SetRenderState(D3DRS_ZENABLE, FALSE);
    std::strcpy(ScreenModeText, kModeTexts[Glb::ScreenBitsNum][Glb::ResolutionNum]);
    WriteLog("QDX9_Cube_Core::InitDirect3DDevice(): Success\n");
    return TRUE;
}

void QDX9_Cube_Core::ReleaseDirect3DDevice()
{
    if (Glb::g_d3d_device) {
        Glb::g_d3d_device->Release();
        Glb::g_d3d_device = nullptr;
    }
}

namespace {

// Every path that releases DirectSound goes through this. The global is nulled, so that the
// shut-down's release finds it gone instead of releasing it a second time, and the video
// library's sound output is taken back, so that no film plays through the released object
// (a display rebuild goes on even when the sound does not start again).
void DropDirectSound()
{
    if (Glb::DirectSound) {
        Glb::DirectSound->Release();
        BinkSetSoundSystem(nullptr, 0);
    }
    Glb::DirectSound = nullptr;
}

}  // namespace

BOOL QDX9_Cube_Core::InitDirectSound()
{
    if (!DXMusic.Init()) {
        WriteLog("QDX9_Cube_Core::InitDirectSound(): DXMusic.Init() Erorr!\n");
        return FALSE;
    }
    if (FAILED(DirectSoundCreate8(nullptr, &Glb::DirectSound, nullptr))) {
        WriteLog("QDX9_Cube_Core::InitDirectSound(): Error DirectSoundCreate8()!\n");
        Glb::DirectSound = nullptr;
        return FALSE;
    }
    if (FAILED(Glb::DirectSound->SetCooperativeLevel(Glb::hWnd, DSSCL_EXCLUSIVE))) {
        WriteLog("QDX9_Cube_Core::InitDirectSound(): Error Glb::DirectSound->SetCooperativeLevel()!\n");
        DropDirectSound();
        return FALSE;
    }

    DSBUFFERDESC primaryDesc{};
    primaryDesc.dwSize = sizeof primaryDesc;
    primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    primaryDesc.dwBufferBytes = 0;
    primaryDesc.lpwfxFormat = nullptr;
    IDirectSoundBuffer* pDSBPrimary = nullptr;
    if (FAILED(Glb::DirectSound->CreateSoundBuffer(&primaryDesc, &pDSBPrimary, nullptr))) {
        WriteLog("QDX9_Cube_Core::InitDirectSound(): Error Glb::DirectSound->CreateSoundBuffer()!\n");
        DropDirectSound();
        return FALSE;
    }

    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 16;
    format.nBlockAlign = WORD(format.wBitsPerSample / 8 * format.nChannels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    if (FAILED(pDSBPrimary->SetFormat(&format))) {
        WriteLog("QDX9_Cube_Core::InitDirectSound(): Error pDSBPrimary->SetFormat()!\n");
        pDSBPrimary->Release();
        DropDirectSound();
        return FALSE;
    }
    pDSBPrimary->Release();

    BinkSetSoundSystem(BinkOpenDirectSound, reinterpret_cast<UINTa>(Glb::DirectSound));

    if (!MilesSoundInit()) {
        DropDirectSound();
        WriteLog("QDX9_Cube_Core::InitDirectSound(): Error MilesSoundInit()!\n");
        return FALSE;
    }
    WriteLog("QDX9_Cube_Core::InitDirectSound():    Success\n");
    return TRUE;
}

void QDX9_Cube_Core::ReleaseDirectSound()
{
    MilesSoundUnInit();
    DropDirectSound();
    DXMusic.Release();
}

HRESULT QDX9_Cube_Core::InitDirectInput()
{
    ReleaseDirectInput();
    HRESULT hr = DirectInput8Create(Glb::hInstance, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                    reinterpret_cast<void**>(&Glb::DirectInput), nullptr);
    if (FAILED(hr)) return hr;
    hr = Glb::DirectInput->CreateDevice(GUID_SysMouse, &Glb::DirectInputMouse, nullptr);
    if (FAILED(hr)) return hr;
    hr = Glb::DirectInputMouse->SetDataFormat(&c_dfDIMouse2);
    if (FAILED(hr)) return hr;

    hr = Glb::DirectInputMouse->SetCooperativeLevel(Glb::hWnd, DISCL_EXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY);
    if (FAILED(hr)) {
        if (hr == DIERR_UNSUPPORTED) {
            ReleaseDirectInput();
            WriteLog("QDX9_Cube_Core::InitDirectInput(): SetCooperativeLevel()==DIERR_UNSUPPORTED: "
                     "exclusive mouse access refused, going on without the mouse\n");
            return 0;
        }
        if (hr == DIERR_INVALIDPARAM)
            WriteLog("QDX9_Cube_Core::InitDirectInput(): Error SetCooperativeLevel()==DIERR_INVALIDPARAM\n");
        else if (hr == DIERR_NOTINITIALIZED)
            WriteLog("QDX9_Cube_Core::InitDirectInput(): Error SetCooperativeLevel()==DIERR_NOTINITIALIZED\n");
        else if (hr == E_HANDLE)
            WriteLog("QDX9_Cube_Core::InitDirectInput(): Error SetCooperativeLevel()==E_HANDLE\n");
        return hr;
    }

    Glb::DirectInputMouse->Acquire();
    WriteLog("QDX9_Cube_Core::InitDirectInput():    Success\n");
    return 0;
}

void QDX9_Cube_Core::ReleaseDirectInput()
{
    if (Glb::DirectInputMouse) {
        Glb::DirectInputMouse->Unacquire();
        Glb::DirectInputMouse->Release();
        Glb::DirectInputMouse = nullptr;
    }
    if (Glb::DirectInput) {
        Glb::DirectInput->Release();
        Glb::DirectInput = nullptr;
    }
}
