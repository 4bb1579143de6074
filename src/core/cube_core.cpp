#include "core/cube_core.h"

#include "core/globals.h"
#include "core/log.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/win32/crt_files.h"

#include <cstring>

QDX9_Cube_Core::QDX9_Cube_Core()
{
    Glb::InitGlobals();
    Glb::pDXMusic = &DXMusic;
    pLayout = &Layout;
    ShaderColor[0] = ShaderColor[1] = ShaderColor[2] = ShaderColor[3] = 1.0f;
}

QDX9_Cube_Core::~QDX9_Cube_Core()
{
    QDX9_Cube_Core::Release();
}

void QDX9_Cube_Core::Init()
{
    crt::_chdir(GameDir);
    const D3DFORMAT faceFormat = Glb::ScreenBitsNum == 0 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    const char* face = "Global\\TEMPTex.jpg";
    if (!Env_Cube.Load(faceFormat, "Global\\Meshes\\env.x", face, face, face, face, face, face))
        WriteLog("QDX9_Cube_Core::Init(): Error Env_Cube.Load()!\n");
    D3DSURFACE_DESC desc{};
    if (Env_Cube.textures[UPPPP].Get_Texture() &&
        SUCCEEDED(Env_Cube.textures[UPPPP].Get_Texture()->GetLevelDesc(0, &desc))) {
        Env_Cube.rect = RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};
        Glb::CubeFaceRect = Env_Cube.rect;
    }
    if (FAILED(D3DXCreateSprite(Glb::g_d3d_device, &Glb::Sprite))) Glb::Sprite = nullptr;
    TEMPTex.Load_A8R8G8B8("Global\\TEMPTex.jpg");

    const int index = Glb::ResolutionIndex(Glb::ResolutionNum);
    const int width = Glb::ScreenWidths[index];
    Layout.Init(width);
    Cursor.Load();
    Cursor.Scale[0] = Cursor.Scale[1] = float(width) / 1024.0f;
    Cursor.HotSpot = short(float((Cursor.SrcRect.right - Cursor.SrcRect.left) / 2) * Cursor.Scale[0]);

    char fontPath[64] = "\\Global\\Font\\Font";
    if (width == 800) std::strcat(fontPath, "_10");
    else if (width == 640) std::strcat(fontPath, "_8");
    Font.InitDeviceObjects(Glb::g_d3d_device, fontPath);
    Font.RestoreDeviceObjects();

    const DWORD declaration[] = {
        D3DVSD_STREAM(0),
        D3DVSD_REG(0, D3DVSDT_FLOAT3),
        D3DVSD_REG(3, D3DVSDT_FLOAT3),
        D3DVSD_REG(7, D3DVSDT_FLOAT2),
        D3DVSD_END(),
    };
    vertex_shader.Init("Global\\Shaders\\standart.vsh", declaration);
    if (Glb::g_d3d_device) Glb::g_d3d_device->SetVertexShaderConstant(4, ShaderColor, 1);
}

int QDX9_Cube_Core::InitScriptManager()
{
    WarmUpRender();
    return 1;
}

void QDX9_Cube_Core::Release()
{
    WriteLog("QDX9_Cube_Core::Release(): <\n");
    if (Glb::g_d3d_device) {
        Glb::g_d3d_device->SetTexture(0, nullptr);
        WriteLog("QDX9_Cube_Core::Release(): SetTexture(0);\n");
    }
    Font.Release();
    WriteLog("QDX9_Cube_Core::Release(): Font;\n");
    if (Glb::Sprite) {
        Glb::Sprite->Release();
        Glb::Sprite = nullptr;
    }
    WriteLog("QDX9_Cube_Core::Release(): *Sprite\n");
    TEMPTex.Release();
    WriteLog("QDX9_Cube_Core::Release(): TEMPTex\n");
    Cursor.Release();
    WriteLog("QDX9_Cube_Core::Release(): Cursor\n");
    Env_Cube.Release();
    WriteLog("QDX9_Cube_Core::Release(): Env_Cube\n");
    vertex_shader.Release();
    WriteLog("QDX9_Cube_Core::Release(): vertex_shader\n");
    ReleaseDirectSound();
    WriteLog("QDX9_Cube_Core::Release(): ReleaseDirectSound();\n");
    ReleaseDirectInput();
    WriteLog("QDX9_Cube_Core::Release(): ReleaseDirectInput();\n");
    ReleaseDirect3DDevice();
    WriteLog("QDX9_Cube_Core::Release(): ReleaseDirect3DDevice();\n");
    ReleaseDirect3D();
    WriteLog("QDX9_Cube_Core::Release(): ReleaseDirect3D();\n");
    WriteLog("QDX9_Cube_Core::Release(): >\n");
}

int QDX9_Cube_Core::RestoreScreen()
{
    WriteLog("QDX9_Cube_Core::RestoreScreen():\n");
    crt::_chdir(GameDir);
    Release();
    if (!CreateDirect3D()) {
        WriteLog("QDX9_Cube_Core::RestoreScreen(): Error CreateDirect3D()\n");
        return 0;
    }
    if (!InitDirect3DDevice(Glb::ResolutionNum, Glb::ScreenBitsNum)) {
        WriteLog("QDX9_Cube_Core::RestoreScreen(): Error InitDirect3DDevice(%d,%d)\n", Glb::ResolutionNum,
                 Glb::ScreenBitsNum);
        return 0;
    }
    ReleaseDirectSound();
    InitDirectSound();
    Init();
    return InitScriptManager() ? 1 : 0;
}

LRESULT QDX9_Cube_Core::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        PostMessageA(Glb::hWnd, WM_QUIT, 0, 0);
        return 0;
    }
    return 1;
}

void QDX9_Cube_Core::Exit()
{
    PostMessageA(Glb::hWnd, WM_QUIT, 0, 0);
}
