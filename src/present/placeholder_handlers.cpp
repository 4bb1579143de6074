// Operations of the screens that are not built yet. Each logs once and does the least the
// frame needs from it; each goes when its screen comes.
#include "core/placeholder.h"
#include "present/cube.h"

void QDX9_Cube::OnRenderStandIn(int)
{
    QDX9_Cube_Core::RenderScene();
}

void QDX9_Cube::OnRenderCubeScene(int toTexture)
{
    PlaceholderStep("QDX9_Cube::OnRenderCubeScene");
    OnRenderStandIn(toTexture);
}

void QDX9_Cube::OnRenderPuzzleScreen(int toTexture)
{
    PlaceholderStep("QDX9_Cube::OnRenderPuzzleScreen");
    OnRenderStandIn(toTexture);
}

void QDX9_Cube::OnRenderAlphaPuzzleScreen(int toTexture)
{
    PlaceholderStep("QDX9_Cube::OnRenderAlphaPuzzleScreen");
    OnRenderStandIn(toTexture);
}

void QDX9_Cube::OnRenderMenuScreen(int toTexture)
{
    PlaceholderStep("QDX9_Cube::OnRenderMenuScreen");
    OnRenderStandIn(toTexture);
}

void QDX9_Cube::UpdateAVICadrs2Textures(int)
{
    PlaceholderStep("QDX9_Cube::UpdateAVICadrs2Textures");
}

void QDX9_Cube::RenderPuzzleAVIs()
{
    PlaceholderStep("QDX9_Cube::RenderPuzzleAVIs");
}

int QDX9_Cube::Check_Mouse()
{
    PlaceholderStep("QDX9_Cube::Check_Mouse");
    return 0;
}

int QDX9_Cube::Check_Cursor_in_Cell_AND_Mouse_Left_Button_Press()
{
    PlaceholderStep("QDX9_Cube::Check_Cursor_in_Cell_AND_Mouse_Left_Button_Press");
    return 0;
}

int QDX9_Cube::Check_Mouse_In_PredmetsPanel()
{
    PlaceholderStep("QDX9_Cube::Check_Mouse_In_PredmetsPanel");
    return 0;
}

int QDX9_Cube::Check_Mouse_Right_Button_Press()
{
    PlaceholderStep("QDX9_Cube::Check_Mouse_Right_Button_Press");
    return 0;
}

LRESULT QDX9_Cube::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return QDX9_Cube_Core::OnWindowMessage(msg, wParam, lParam);
}

void QDX9_Cube::PlayLogoAnimation()
{
    PlaceholderStep("QDX9_Cube::PlayLogoAnimation");
}

void QDX9_Cube::Store_Scene_2_ESC(int)
{
    PlaceholderStep("QDX9_Cube::Store_Scene_2_ESC");
}
