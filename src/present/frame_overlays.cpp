// What a frame draws over the screen: the open inventory panel (which then owns the mouse)
// or else the notebook opening animation at the panel's notebook button.
#include "core/globals.h"
#include "core/log.h"
#include "media/video/avi_class.h"
#include "platform/d3dx8/d3dx8.h"
#include "present/cube.h"
#include "present/predmets_panel.h"
#include "scene/predmet.h"

#include <algorithm>

namespace {

// The item animation shown in the previous frame; a new one starts from its first frame.
QAVIClass* ShownPredmetAnimate = nullptr;

// The frame for the time, as the scene animations count it; a time before the start
// counts as the start.
int CalcFrameFrom(QAVIClass* a, float t)
{
    // Only the local time is raised, so StartTime stays put: with a start of 5.0, a time of 4.9 is
    // counted as 5.0.
    if (t < a->StartTime) t = a->StartTime;
    return a->CalcCurrFrame(t);
}

}  // namespace

void QDX9_Cube::DrawFrameOverlay()
{
    if (IsPanelOpen())
        OnRenderPredmetsPanel();
    else if (NoteBookBINK)
        DrawNoteBookBINK();
}

void QDX9_Cube::RenderScene()
{
    IDirect3DDevice8* device = Glb::g_d3d_device;
    // Clear is confined to the viewport, so this blackens just rows 900 to 1023 of the 1280-wide
    // screen; the picture viewport is then put back for the screen's drawer.
    if (device && ScreenWidthOfLayout() == 1280) {
        const D3DVIEWPORT8 strip{0, 900, 1280, 124, 0.0f, 0.0f};
        device->SetViewport(&strip);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0);
        if (pLayout) device->SetViewport(&pLayout->ViewportPicture);
    }
    if (pOnRender) (this->*pOnRender)(0);
    DrawFrameOverlay();
}

void QDX9_Cube::OnRenderPredmetsPanel()
{
    if (!PredmetsPanel || !pLayout) return;
    if (Glb::g_d3d_device) Glb::g_d3d_device->SetViewport(&pLayout->ViewportFull);
    int dX = 0, dY = 0;
    GetMouseState(&dX, &dY);
    Glb::Mouse_dX = dX;
    Glb::Mouse_dY = dY;
    QPredmetsPanelClass& panel = *PredmetsPanel;
    OnMouseMove_PredmetsPanel(&panel.PanelCursor[0], &panel.PanelCursor[1], dX, dY);
    // PanelCursor counts from the panel's corner, the drawn cursor from the screen's, hence the
    // added PanelPos.
    Cursor.Pos[0] = panel.PanelPos[0] + float(panel.PanelCursor[0]);
    Cursor.Pos[1] = panel.PanelPos[1] + float(panel.PanelCursor[1]);

    QPredmetClass* item = panel.Draw(Glb::Sprite, Cursor.Pos[0], Cursor.Pos[1]);
    DrawPredmetAnimate(item ? item->pAnimate : nullptr);
    DrawPredmetDescription(item);

    const float scale = panel.PanelScale[0] != 0.0f ? panel.PanelScale[0] : 1.0f;
    // Undoes the scale so that the zones below hold at any size: with scale 1.25, a cursor at 1100
    // gives 880, inside 870 to 949. The left zone, below 30, is active only while the list is
    // overflowed, and 820 to 840 only while it is not.
    const int u = int(panel.PanelCursor[0] / scale);
    bool active = false;
    if (u < 30)
        active = panel.isOverflow != 0;
    else if (u >= 820 && u <= 840)
        active = panel.isOverflow == 0;
    else if (u >= 870 && u <= 949)
        active = true;
    if (active)
        Cursor.SetCurrCursor(nullptr);
    else
        Cursor.DrawTex = Cursor.CurrTex;
    if (Glb::Sprite) Cursor.Draw(Glb::Sprite);
}

// Moves the cursor by 1.2 scaled pixels per mouse step and keeps it on the panel: dX 10 at ScaleX
// 1.25 adds 15. The lower limit is tested last, so it wins. The returned world matrix is not
// changed by the move.
D3DXMATRIX QDX9_Cube::OnMouseMove_PredmetsPanel(double* px, double* py, int dX, int dY)
{
    if (!PredmetsPanel) return Glb::matWorld;
    *px += double(dX) * 1.2 * double(FullScrAnim.ScaleX);
    *py += double(dY) * 1.2 * double(FullScrAnim.ScaleY);
    const double maxY = double(PredmetsPanel->PanelSprite.Height) * double(PredmetsPanel->PanelScale[1]);
    const double maxX = 1024.0 * double(PredmetsPanel->PanelScale[0]);
    if (*py > maxY) *py = maxY;
    if (*py < 0.0) *py = 0.0;
    if (*px > maxX) *px = maxX;
    if (*px < 0.0) *px = 0.0;
    return Glb::matWorld;
}

void QDX9_Cube::DrawPredmetAnimate(QAVIClass* a)
{
    if (!a) {
        // Forgetting the item here makes its animation restart from the first frame when it is
        // pointed at again.
        ShownPredmetAnimate = nullptr;
        return;
    }
    const float t = float(Get_Time());
    if (ShownPredmetAnimate != a) {
        ShownPredmetAnimate = a;
        a->StartTime = t;
        a->CurrFrame = 0;
        a->ShownFrame = 0xFFFFFFFFu;
    }
    if (!a->Video || !pLayout) return;
    // The position is laid out for a width of 800: at 1024, s is 1.28 and the offset 658, 22
    // becomes about 842, 28.
    const float s = float(ScreenWidthOfLayout()) / 800.0f;
    const D3DXVECTOR2 at(pLayout->PicturePos[0] + 658.0f * s, pLayout->PicturePos[1] + 22.0f * s);
    // Called for the CurrFrame it sets; the result is not needed because the frame is copied
    // whether it changed or not.
    CalcFrameFrom(a, t);
    RECT source = a->Video->VideoRect;
    source.right -= 1;
    source.bottom -= 1;
    QTexture& carrier = a->Video->VideoType == 2 ? Anim_Alpha.Tex512x512[0] : Anim_Alpha.Tex1024x1024_X8R8G8B8;
    IDirect3DTexture8* texture = carrier.Get_Texture();
    // The carrier is shared with other animations: the frame is copied in every frame.
    if (a->CurrFrame < a->Video->NumFrames) {
        a->Video->SetCurrFrame(a->CurrFrame);
        a->PutCurrFrame2Tex(texture, a->CurrFrame, &a->Video->VideoRect);
    }
    if (!texture || !Glb::Sprite) return;
    const D3DXVECTOR2 scaling(s, s);
    Glb::Sprite->Begin();
    Glb::Sprite->Draw(texture, &source, &scaling, nullptr, 0.0f, &at, 0xFFFFFFFF);
    Glb::Sprite->End();
}

void QDX9_Cube::DrawPredmetDescription(QPredmetClass* item)
{
    if (!item || item->Description.empty() || !pLayout) return;
    SIZE extent{};
    Font.GetTextExtent(item->Description.c_str(), &extent);
    const float w = float(ScreenWidthOfLayout());
    const float band = pLayout->PicturePos[1];
    // Right-aligned with a margin of a third of the band above the picture, and centred in its
    // height: width 1024, band 48 and a text of 200 by 16 give x 808 and y 16.
    const int x = int(w - float(extent.cx) - band / 3.0f);
    const int y = int((band - float(extent.cy)) / 2.0f);
    Font.DrawText(float(x), float(y), 0xFFC8C8C8, item->Description.c_str(), 0);
}

void QDX9_Cube::DrawNoteBookBINK()
{
    QPlay_AVIClass* a = NoteBookBINK;
    if (!a || !a->Video) return;
    const float s = float(ScreenWidthOfLayout()) / 1024.0f;
    const bool changed = CalcFrameFrom(a, CurrFrameTime) != AVI_SAME_FRAME;
    // isLooped marks the end of the play here, and the closing frame is then forced: frame 0 for
    // reversed play, otherwise the last.
    if (a->isLooped) a->CurrFrame = a->isRevers ? 0 : a->Video->LastFrame;
    IDirect3DTexture8* texture = Anim_Alpha.Tex4NotebookBINKGlow.Get_Texture();
    if (changed && a->CurrFrame < a->Video->NumFrames) {
        a->Video->SetCurrFrame(a->CurrFrame);
        a->PutCurrFrame2Tex(texture, a->CurrFrame, &a->Video->VideoRect);
    }
    if (pLayout && Glb::g_d3d_device) Glb::g_d3d_device->SetViewport(&pLayout->ViewportFull);
    if (texture && Glb::Sprite) {
        const float panelX = PredmetsPanel ? PredmetsPanel->PanelPos[0] : 0.0f;
        const float panelY = PredmetsPanel ? PredmetsPanel->PanelPos[1] : 0.0f;
        const D3DXVECTOR2 scaling(s, s);
        const D3DXVECTOR2 at(panelX + 842.0f * s, panelY);
        Glb::Sprite->Begin();
        Glb::Sprite->Draw(texture, &a->Video->VideoRect, &scaling, nullptr, 0.0f, &at, 0xFFFFFFFF);
        Glb::Sprite->End();
    }
    if (!a->isLooped) return;
    // Unregistered before the delete, so that no list is left with a dangling pointer.
    ForgetAnimation(a);
    delete a;
    NoteBookBINK = nullptr;
    // Only the script that waits for the animation goes on: a script started since (a cell
    // clicked while the book glowed) has a wait of its own.
    QScriptBlockClass* waiting = NoteBookWaitingScript;
    // Cleared before the script runs, so that a wait stored here during the run is not wiped
    // afterwards.
    NoteBookWaitingScript = nullptr;
    // The first test matters when both are null, which would otherwise compare equal.
    if (RunScript && RunScript == waiting) Run_Script();
}
