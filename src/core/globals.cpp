#include "core/globals.h"

#include "core/util/random.h"
#include "platform/win32/crt_files.h"
#include "platform/win32/file_system.h"

#include <cstring>
#include <ctime>

namespace Glb {

// Constant-initialised (checked by constinit): the main object is a static whose
// constructor runs Glb::InitGlobals, and it must find these ready in any order of
// static construction.
constinit IDirect3D8* g_d3d = nullptr;
constinit IDirect3DDevice8* g_d3d_device = nullptr;
constinit D3DPRESENT_PARAMETERS d3dpp{};
constinit ID3DXSprite* Sprite = nullptr;
constinit IDirectSound8* DirectSound = nullptr;
constinit QDXMusic* pDXMusic = nullptr;
constinit int isAIL_SUCCES = 0;
constinit IDirectInput8A* DirectInput = nullptr;
constinit IDirectInputDevice8A* DirectInputMouse = nullptr;
constinit HWND hWnd = nullptr;
constinit HINSTANCE hInstance = nullptr;
constinit int OSVersion = 0;
constinit HHOOK hKeyboardHook = nullptr;
constinit int ResolutionNum = 2;
constinit int ScreenBitsNum = 1;
constinit int Sound_Volume = 100;
constinit int Sound_MP3Volume = 100;
constinit int Env_Volume = 100;
constinit int Noise_MP3Volume = 100;
constinit int isSubTitresOn = 1;
constinit int isDEBUG_SCRIPT = 0;
constinit int isDEBUG_MP3_SOUND = 0;
constinit int isOFF_MP3_SOUND = 0;
constinit int isMyReadDDS = 0;
constinit int isReadFromPack = 0;
constinit double X_x = 0.0;
constinit double Y_y = 0.0;
constinit double Speed_X = 0.0;
constinit double Speed_Y = 0.0;
constinit int Mouse_dX = 0;
constinit int Mouse_dY = 0;
constinit QViewRestrictionStruct ViewRestriction;
constinit RECT CubeFaceRect{};
constinit D3DXMATRIX matWorld{};
constinit D3DXMATRIX matProj{};
constinit D3DXMATRIX matWVP{};
constinit D3DXMATRIX matWVP_Center{};
constinit char DebugText[52] = {};
constinit char LogFileName[256] = {};

constinit const int ScreenWidths[5] = {640, 800, 1024, 1280, 1600};
constinit const int ScreenHeights[5] = {480, 600, 768, 1024, 1200};
constinit const D3DFORMAT ScreenFormats[2] = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};

int ResolutionIndex(int resolutionNum) { return resolutionNum >= 0 && resolutionNum <= 4 ? resolutionNum : 2; }
int ScreenBitsIndex(int screenBitsNum) { return screenBitsNum >= 0 && screenBitsNum <= 1 ? screenBitsNum : 1; }

void InitGlobals()
{
    isDEBUG_SCRIPT = 0;
    isDEBUG_MP3_SOUND = 0;
    isOFF_MP3_SOUND = 0;
    isAIL_SUCCES = 0;
    OSVersion = 0;
    hKeyboardHook = nullptr;
    hWnd = nullptr;
    g_d3d = nullptr;
    g_d3d_device = nullptr;
    DirectSound = nullptr;
    DirectInput = nullptr;
    DirectInputMouse = nullptr;
    pDXMusic = nullptr;
    Sprite = nullptr;
    Speed_X = Speed_Y = 0.0;
    X_x = Y_y = 0.0;
    Mouse_dX = Mouse_dY = 0;
    ResolutionNum = 2;
    ScreenBitsNum = 1;
    Sound_Volume = 100;
    Sound_MP3Volume = 100;
    Env_Volume = 100;
    Noise_MP3Volume = 100;
    isSubTitresOn = 1;
    isMyReadDDS = 0;

    // The log goes to the start directory. A directory whose name leaves no room for
    // "\dump.log" in the 256 characters gets the log in the current directory by a
    // relative name instead of a cut path.
    char cwd[256] = {};
    const char* logName = "\\dump.log";
    if (crt::_getcwd(cwd, 255) && std::strlen(cwd) + std::strlen(logName) < sizeof LogFileName) {
        std::strcpy(LogFileName, cwd);
        std::strcat(LogFileName, logName);
    } else {
        std::strcpy(LogFileName, "dump.log");
    }
    DeleteFileA(LogFileName);

    srand_(unsigned(std::time(nullptr)));
}

}  // namespace Glb
