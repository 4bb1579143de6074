// The first class level of the main object: the devices, the panorama cube and what every
// later level draws with.
#pragma once
#include "core/cursor.h"
#include "core/d3d_font.h"
#include "core/env_cube.h"
#include "core/mesh.h"
#include "core/screen_layout.h"
#include "core/texture.h"
#include "core/dx_music.h"
#include "platform/d3dx8/d3dx8_math.h"
#include "platform/win32/window.h"

struct QMouseStateStruct {
    int ButtonState = 0;  // 0 none, 1 left, 2 right
    int isMouseOn = 1;
    int isMouseOff = 0;
    int isMenuScreen = 0;
    int isGoTo = 0;
    float GoToPath[570][2];
    int GoToCount = 0;
    int GoToIndex = 0;
};

class QDX9_Cube_Core {
public:
    QDX9_Cube_Core();
    // Slot order: the destructor, Release, RestoreScreen, InitScriptManager, Init,
    // RenderScene, DoNothing, PostRender, OnWindowMessage, Exit.
    virtual ~QDX9_Cube_Core();
    virtual void Release();
    virtual int RestoreScreen();
    virtual int InitScriptManager();
    virtual void Init();
    virtual void RenderScene();
    virtual void DoNothing() {}
    virtual void PostRender() {}
    virtual LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void Exit();

    BOOL CreateAppWindow(int resolutionNum);
    void LoadSettins();
    void StoreSettins();

    // The device layer.
    BOOL CreateDirect3D();
    void ReleaseDirect3D();
    BOOL InitDirect3DDevice(int resolutionNum, int screenBitsNum);
    void ReleaseDirect3DDevice();
    BOOL InitDirectSound();
    void ReleaseDirectSound();
    HRESULT InitDirectInput();
    void ReleaseDirectInput();

    // The camera and the cube.
    int GetMouseState(int* dx, int* dy);
    void WarmUpRender();
    void WarmUpFace_RIGHT();
    void WarmUpFace_DOWNN();
    void WarmUpFace_UPPPP();
    void WarmUpFace_BACKK();
    void RenderCubeAt(double x, double y);

    QEnvCubeClass Env_Cube;
    QDXMusic DXMusic;
    CD3DFont Font{"Arial", 12, 1};
    char ScreenModeText[50] = {};
    char GameDir[301] = {};
    QScreenLayoutStruct Layout{};
    QScreenLayoutStruct* pLayout = nullptr;
    QCursorClass Cursor;
    QTexture TEMPTex;
    QMouseStateStruct MouseState;
    QVertexShaderClass vertex_shader;
    float ShaderColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};

protected:
    // One warm-up face step: the face drawn with the level front view, the cursor, a mouse
    // read, then the view position that looks at the face.
    void WarmUpFace(int face, double x, double y);
    // The vertex shader with c0..c3 := the matrix and c4 := ShaderColor.
    void SetShaderConstants(const D3DXMATRIX& wvp);
    // The bars and strips around the picture cleared to black (the full viewport is left set).
    void ClearBars(IDirect3DDevice8* device);
};
