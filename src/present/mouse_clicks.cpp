/*
 * Turns button presses into script runs and inventory actions. Cell clicks and both panel handlers
 * work only while no script runs, whereas Check_Mouse() works only while one does, so RunScript
 * decides who may take a press. ButtonState is 1 for the left button and 2 for the right; the
 * handler that takes a press sets it to 0 so that no other acts on it again. The pauses after a
 * press pump messages, so shared state can change during them.
 */
#include "core/globals.h"
#include "core/log.h"
#include "core/util/str_utils.h"
#include "media/video/scena_avis.h"
#include "present/cube.h"
#include "present/predmets_panel.h"

#include <cmath>

bool QDX9_Cube::IsPanelOpen() const { return PredmetsPanel && PredmetsPanel->isOpen; }

// Needs a panel: the pointer is used unchecked. The cursor goes to a fixed spot of the picture,
// scaled by the width: at 1024 that is x 512 and y 1024 * 400 / 1280 = 320, plus the picture's
// offset.
void QDX9_Cube::ClosePredmetsPanel()
{
    PredmetsPanel->ReleasePredmetsCursors();
    PredmetsPanel->isOpen = 0;
    const int w = ScreenWidthOfLayout();
    Cursor.Pos[0] = float(w / 2) + (pLayout ? pLayout->PicturePos[0] : 0.0f);
    Cursor.Pos[1] = float(w * 400 / 1280) + (pLayout ? pLayout->PicturePos[1] : 0.0f);
    // The movement read here is thrown away, so the view does not jump by what the mouse travelled
    // over the panel.
    GetMouseState(&Glb::Mouse_dX, &Glb::Mouse_dY);
    Glb::Mouse_dX = Glb::Mouse_dY = 0;
    Glb::Speed_X = Glb::Speed_Y = 0;
    Cursor.DrawTex = Cursor.CurrTex;
    Cursor.isCursorHidden = 0;
}

int QDX9_Cube::Check_Cursor_in_Cell_AND_Mouse_Left_Button_Press()
{
    if (RunScript) return 0;
    int x = 0, y = 0;
    CellSpacePoint(1, &x, &y);
    if (MouseState.ButtonState != 1) return 0;
    KeyCell = FindCellAt(x, y);
    if (!KeyCell) return 0;
    QCellClass* cell = KeyCell;

    // The cell's script is the running one before the pause, so that nothing the pause
    // dispatches (Escape) can start another screen and free the cell under the click.
    RunScript = &cell->Script;
    RunScript->nCurrLine = 0;
    RunScript->pReturnScript = nullptr;
    MouseState.ButtonState = 0;
    WaitWithMessages(0.22f);
    // The pause let another script take over or this one end; the click counts as used, but its
    // script must not start.
    if (RunScript != &cell->Script) return 1;

    StartedSinhroAVINums.MaxElm = 0;
    StartedSinhroAVISpriteNums.MaxElm = 0;
    // Only a click into the panorama gives the next scene's view an offset.
    if (!isPuzzleScreen && pOnRender != &QDX9_Cube::OnRenderMenuScreen) {
        // Offset of the click from the cell's centre: a cell at 100 that is 60 wide has its centre
        // at 130, so a click at 150 gives 20.
        ClickViewOffset.dx = double(x - (cell->Pos.x + cell->CellSize.x / 2));
        ClickViewOffset.dy = double(y - (cell->Pos.y + cell->CellSize.y / 2));
        ClickViewOffset.isSet = 1;
    }
    RunScript->nCurrLine = 0;
    RunScript->pReturnScript = nullptr;
    GetMouseState(&Glb::Mouse_dX, &Glb::Mouse_dY);
    Glb::Mouse_dX = Glb::Mouse_dY = 0;
    if (Glb::isDEBUG_SCRIPT)
        WriteLog("Check_Cursor_in_Cell_AND_Mouse_Left_Button_Press(): Down Mouse in KeyCell[%s] | RunScript[%s]| "
                 "pred Run_Script();\n",
                 cell->Name.c_str(), RunScript->Name.c_str());
    Run_Script();
    return 1;
}

int QDX9_Cube::Check_Mouse_Right_Button_Press()
{
    if (RunScript) return 0;
    if (MouseState.isMenuScreen) return 0;
    if (QStr_CmpNoCase(ScriptManager.CurrScene.c_str(), "Puzzle_Menu") == 0) return 0;
    if (MouseState.ButtonState != 2) return 0;
    // Without a panel there is nothing to open.
    if (!PredmetsPanel) return 0;
    MouseState.ButtonState = 0;
    if (PredmetsPanel->isOpen) {
        ClosePredmetsPanel();
    } else {
        PredmetsPanel->isOpen = 1;
        PredmetsPanel->PanelCursor[0] = PredmetsPanel->PanelCursorStart[0];
        PredmetsPanel->PanelCursor[1] = PredmetsPanel->PanelCursorStart[1];
        PredmetsPanel->LoadPredmetsCursors();
        Cursor.CurrTex = Cursor.TexDefault;
        Cursor.CurrActiveTex = Cursor.TexActive;
        Cursor.DrawTex = Cursor.CurrTex;
        Cursor.isCursorHidden = 0;
        ScriptManager.CursorName = "Default";
        // The item in the hand goes back among the owned ones, matching the default cursor set
        // above.
        for (int i = 0; i < ScriptManager.Predmets.Size(); ++i) {
            QPredmetClass* item = ScriptManager.Predmets.GetPredmet(i);
            if (item && item->Equals("ACTIVE")) item->Set("TRUE");
        }
    }
    WaitWithMessages(0.14f);
    return 1;
}

int QDX9_Cube::Check_Mouse_In_PredmetsPanel()
{
    if (RunScript) return 0;
    if (!PredmetsPanel) return 0;
    const int px = int(PredmetsPanel->PanelCursor[0]);
    const int py = int(PredmetsPanel->PanelCursor[1]);
    const float scale = PredmetsPanel->PanelScale[0] != 0.0f ? PredmetsPanel->PanelScale[0] : 1.0f;
    // Back to the unscaled panel layout, in which the zones below are given: at scale 1.25, pixel
    // 1000 becomes 800, still an item slot. A scale of zero counts as 1.
    const int u = int(float(px) / scale);
    if (MouseState.ButtonState != 1) return 0;
    MouseState.ButtonState = 0;
    if (u < 30) {
        PredmetsPanel->ClearOverflow();
    } else if (u < 820) {
        IDirect3DTexture8* cursorTex = nullptr;
        IDirect3DTexture8* activeCursorTex = nullptr;
        if (PredmetsPanel->GetPredmet(px, py, &cursorTex, &activeCursorTex)) {
            // Set before the panel closes, because closing copies CurrTex into DrawTex.
            Cursor.CurrTex = cursorTex;
            Cursor.CurrActiveTex = activeCursorTex;
            Cursor.DrawTex = Cursor.CurrTex;
            ScriptManager.CursorName = "Predmet";
            ClosePredmetsPanel();
        }
    } else if (u <= 840) {
        PredmetsPanel->CheckOverflow();
    } else if (u >= 870 && u <= 949) {
        ClosePredmetsPanel();
        // Names the scene to return to before the store and before LoadPuzzle() brings in the
        // notebook.
        ESCInfo.StrESC_Stored_Scena = ".\\" + ScriptManager.CurrScene;
        ESCInfo.ESC_X_x = Glb::X_x / 2;
        ESCInfo.ESC_Y_y = Glb::Y_y / 2;
        Store_Scene_2_ESC(0);
        if (LoadPuzzle(".\\Puzzle_NoteBook") >= 0) Run_Script();
    }
    WaitWithMessages(0.22f);
    return 1;
}

int QDX9_Cube::Check_Mouse()
{
    if (!RunScript) return 0;
    if (!PlayAVI_CheckFrameRangeData.isActive) return 1;
    QScenaAVIsClass* avis = ScenaAVIs();
    if (!avis || avis->Play_AVIs.Size() == 0) return 1;
    if (MouseState.ButtonState != 1) return 0;
    MouseState.ButtonState = 0;
    QAVIClass* a = avis->Play_AVIs.GetAVIByNum(PlayAVI_CheckFrameRangeData.numAVI);
    if (!a) return 0;
    // The lower bound is excluded: from 10 to 20 accepts frames 11 to 20. A press outside the
    // range is already used up.
    if (!(PlayAVI_CheckFrameRangeData.from < a->CurrFrame && a->CurrFrame <= PlayAVI_CheckFrameRangeData.to))
        return 0;
    int x = 0, y = 0;
    CellSpacePoint(0, &x, &y);
    QCellClass* cell = ScriptManager.Scene.Cells.GetCellByName(PlayAVI_CheckFrameRangeData.CellName);
    if (!cell) {
        WriteLog("Check_Mouse(): 4 PlayAVI_CheckFrameRange: Error! not find PlayAVI_CheckFrameRangeData.CellName<%s> in "
                 "ScriptManager.Scene.Cells[]!\n",
                 PlayAVI_CheckFrameRangeData.CellName);
        return 1;
    }
    // The second try, 960 further right, reaches cells that run past that width: x 10 is also
    // tested as 970.
    if (!cell->isPointInCell(x, y) && !cell->isPointInCell(x + 960, y)) return 0;
    QVariableClass* v = ScriptManager.Globals.Variables.GetVariableByName(PlayAVI_CheckFrameRangeData.VarName);
    if (!v) return 0;
    v->Set("TRUE");
    // The animation is forgotten while the pointer is still good; after DeleteElem() it must not
    // be used.
    ForgetAnimation(a);
    avis->Play_AVIs.DeleteElem(avis->Play_AVIs.GetIndex(a));
    // Cleared before the script goes on, so that a new check the script sets up is not wiped.
    PlayAVI_CheckFrameRangeData.isActive = 0;
    Run_Script();
    return 1;
}
