// Operations of the screens that are not built yet. Each logs once and does the least the
// frame needs from it; each goes when its screen comes.
#include "core/placeholder.h"
#include "core/globals.h"
#include "present/cube.h"


// Common end of the three screen handlers below: the core class draws the scene.
void QDX9_Cube::OnRenderStandIn(int)
{
    QDX9_Cube_Core::RenderScene();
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

// Must stay a function of its own although it draws like the others: the cell click code compares
// pOnRender with it to recognise a menu.
void QDX9_Cube::OnRenderMenuScreen(int toTexture)
{
    PlaceholderStep("QDX9_Cube::OnRenderMenuScreen");
    OnRenderStandIn(toTexture);
}

void QDX9_Cube::RenderPuzzleAVIs()
{
    PlaceholderStep("QDX9_Cube::RenderPuzzleAVIs");
}

LRESULT QDX9_Cube::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return QDX9_Cube_Core::OnWindowMessage(msg, wParam, lParam);
}

void QDX9_Cube::PlayLogoAnimation()
{
    PlaceholderStep("QDX9_Cube::PlayLogoAnimation");
}

// StoreLoadInfo stays as it was; callers fill in the scene name and view in ESCInfo themselves.
void QDX9_Cube::Store_Scene_2_ESC(int)
{
    PlaceholderStep("QDX9_Cube::Store_Scene_2_ESC");
}

// The current world matrix is returned and both doubles stay unwritten, so the view holds still.
D3DXMATRIX QDX9_Cube::OnMouseMove_Puzzle(double*, double*, int, int)
{
    PlaceholderStep("QDX9_Cube::OnMouseMove_Puzzle");
    return Glb::matWorld;
}

D3DXMATRIX QDX9_Cube::OnMouseMove_Menu(double*, double*, int, int)
{
    PlaceholderStep("QDX9_Cube::OnMouseMove_Menu");
    return Glb::matWorld;
}

int QDX9_Cube::Load(int isESC)
{
    if (!PlaceholderStep("QDX9_Cube::Load")) return 0;
    // Drops the leading ".\", so ".\Room" becomes "Room"; a name of two characters or fewer holds
    // no scene.
    if (isESC && ESCInfo.StrESC_Stored_Scena.size() > 2) {
        ScriptManager.CurrScene = ESCInfo.StrESC_Stored_Scena.substr(2);
        pOnRender = &QDX9_Cube::OnRenderStandIn;
    }
    return 1;
}

