#include "core/camera.h"
#include "core/cube_core.h"
#include "core/globals.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/dinput8/dinput.h"

int QDX9_Cube_Core::GetMouseState(int* dx, int* dy)
{
    if (!Glb::DirectInputMouse) return 0;
    DIMOUSESTATE2 state{};
    if (FAILED(Glb::DirectInputMouse->GetDeviceState(sizeof state, &state))) {
        // One attempt to take the mouse back per read: a device that keeps refusing must not
        // hang the frame.
        Glb::DirectInputMouse->Acquire();
        return 0;
    }
    *dx = int(state.lX);
    *dy = int(state.lY);
    MouseState.ButtonState = 0;
    if (state.rgbButtons[0] & 0x80) MouseState.ButtonState = 1;
    if (state.rgbButtons[1] & 0x80) MouseState.ButtonState = 2;
    return 0;
}

void QDX9_Cube_Core::SetShaderConstants(const D3DXMATRIX& wvp)
{
    vertex_shader.Set();
    Glb::g_d3d_device->SetVertexShaderConstant(0, &wvp, 4);
    Glb::g_d3d_device->SetVertexShaderConstant(4, ShaderColor, 1);
}

void QDX9_Cube_Core::ClearBars(IDirect3DDevice8* device)
{
    device->SetViewport(&pLayout->ViewportFull);
    device->Clear(2, reinterpret_cast<const D3DRECT*>(&pLayout->BarTop), D3DCLEAR_TARGET, 0, 0.0f, 0);
    device->Clear(2, reinterpret_cast<const D3DRECT*>(&pLayout->StripLeft), D3DCLEAR_TARGET, 0, 0.0f, 0);
}

void QDX9_Cube_Core::RenderScene()
{
    IDirect3DDevice8* device = Glb::g_d3d_device;
    if (!device) return;
    ClearBars(device);
    device->SetViewport(&pLayout->ViewportPicture);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    vertex_shader.Set();

    // A read that fails (the window is in the background) turns nothing: the last deltas
    // would otherwise go on turning the view every frame.
    int dx = 0, dy = 0;
    GetMouseState(&dx, &dy);
    Glb::Mouse_dX = dx;
    Glb::Mouse_dY = dy;

    D3DXMATRIX view;
    UpdateCameraView(&view, &Glb::X_x, &Glb::Y_y, Glb::Mouse_dX, Glb::Mouse_dY);
    ViewMatrixToWVP(&view, &Glb::matWVP);
    SetShaderConstants(Glb::matWVP);
    Env_Cube.DrawAllFaces();
}

void QDX9_Cube_Core::WarmUpFace(int face, double x, double y)
{
    if (Glb::g_d3d_device) {
        SetShaderConstants(Glb::matWVP_Center);
        Env_Cube.DrawFace(face);
        Cursor.Draw(Glb::Sprite);
    }
    GetMouseState(&Glb::Mouse_dX, &Glb::Mouse_dY);
    Glb::X_x = x;
    Glb::Y_y = y;
    Glb::Mouse_dX = Glb::Mouse_dY = 0;
}

void QDX9_Cube_Core::WarmUpFace_RIGHT() { WarmUpFace(RIGHT, 1440, 720); }
void QDX9_Cube_Core::WarmUpFace_DOWNN() { WarmUpFace(DOWNN, 960, 1440); }
void QDX9_Cube_Core::WarmUpFace_UPPPP() { WarmUpFace(UPPPP, 960, 0); }
void QDX9_Cube_Core::WarmUpFace_BACKK() { WarmUpFace(BACKK, 0, 720); }

void QDX9_Cube_Core::RenderCubeAt(double x, double y)
{
    Glb::Mouse_dX = Glb::Mouse_dY = 0;
    double lx = x, ly = y;
    D3DXMATRIX view, wvp;
    UpdateCameraView(&view, &lx, &ly, 0, 0);
    ViewMatrixToWVP(&view, &wvp);
    if (!Glb::g_d3d_device) return;
    SetShaderConstants(wvp);
    Env_Cube.DrawAllFaces();
}

void QDX9_Cube_Core::WarmUpRender()
{
    D3DXMatrixIdentity(&Glb::matWorld);
    D3DXMatrixPerspectiveFovLH(&Glb::matProj, 0.9705651f, 1.6f, 1000.0f, 15000.0f);

    const double positions[7][2] = {{480, 720}, {1440, 720}, {960, 1440}, {960, 0}, {0, 720}, {960, 720}, {960, 720}};
    for (const auto& p : positions) {
        Glb::X_x = p[0];
        Glb::Y_y = p[1];
        D3DXMATRIX view, wvp;
        UpdateCameraView(&view, &Glb::X_x, &Glb::Y_y, 0, 0);
        ViewMatrixToWVP(&view, &wvp);
        if (p[0] == 960 && p[1] == 720) Glb::matWVP_Center = wvp;
    }

    IDirect3DDevice8* device = Glb::g_d3d_device;
    if (device) device->BeginScene();
    WarmUpFace(FRONT, 960, 720);
    WarmUpFace(LEFTT, 480, 720);
    WarmUpFace_RIGHT();
    WarmUpFace_DOWNN();
    WarmUpFace_UPPPP();
    WarmUpFace_BACKK();
    const double diagonals[8][2] = {{1200, 436}, {1200, 1000}, {720, 436}, {720, 1000},
                                    {1680, 436}, {1680, 1000}, {240, 436}, {240, 1000}};
    for (const auto& d : diagonals) RenderCubeAt(d[0], d[1]);
    if (device) device->EndScene();
}
