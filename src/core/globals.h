// The program-wide values that are not members of the main object: device interfaces, the
// window, the display mode, volumes, the camera, diagnostic switches, the log file's name
// and the shared matrices. Every one is constant-initialised, so it is ready before the
// main object's static construction runs Glb::InitGlobals.
#pragma once
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/dinput8/dinput.h"
#include "platform/dsound8/dsound.h"
#include "platform/win32/win_types.h"
#include "core/view_restriction.h"

class QDXMusic;

namespace Glb {

extern IDirect3D8* g_d3d;
extern IDirect3DDevice8* g_d3d_device;
extern D3DPRESENT_PARAMETERS d3dpp;
extern ID3DXSprite* Sprite;
extern IDirectSound8* DirectSound;
extern QDXMusic* pDXMusic;
extern int isAIL_SUCCES;
extern IDirectInput8A* DirectInput;
extern IDirectInputDevice8A* DirectInputMouse;
extern HWND hWnd;
extern HINSTANCE hInstance;
extern int OSVersion;
extern HHOOK hKeyboardHook;
extern int ResolutionNum;
extern int ScreenBitsNum;
extern int Sound_Volume;
extern int Sound_MP3Volume;
extern int Env_Volume;
extern int Noise_MP3Volume;
extern int isSubTitresOn;
extern int isDEBUG_SCRIPT;
extern int isDEBUG_MP3_SOUND;
extern int isOFF_MP3_SOUND;
extern int isMyReadDDS;
extern int isReadFromPack;
extern double X_x;
extern double Y_y;
extern double Speed_X;
extern double Speed_Y;
extern int Mouse_dX;
extern int Mouse_dY;
extern QViewRestrictionStruct ViewRestriction;
extern RECT CubeFaceRect;
extern D3DXMATRIX matWorld;
extern D3DXMATRIX matProj;
extern D3DXMATRIX matWVP;
extern D3DXMATRIX matWVP_Center;
extern char DebugText[52];
extern char LogFileName[256];

// The display mode tables, indexed by ResolutionNum and ScreenBitsNum.
extern const int ScreenWidths[5];
extern const int ScreenHeights[5];
extern const D3DFORMAT ScreenFormats[2];
// The table index of a resolution number: one outside 0..4 is taken as 1024x768.
int ResolutionIndex(int resolutionNum);
// The table index of a colour depth number: one outside 0..1 is taken as 32 bit.
int ScreenBitsIndex(int screenBitsNum);

void InitGlobals();

}  // namespace Glb
