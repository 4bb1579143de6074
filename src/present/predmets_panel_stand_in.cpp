// The panel's own operations until the panel is built: each logs once and does nothing.
#include "core/placeholder.h"
#include "present/predmets_panel.h"

void QPredmetsPanelClass::LoadPredmetsCursors() { PlaceholderStep("QPredmetsPanelClass::LoadPredmetsCursors"); }
void QPredmetsPanelClass::ReleasePredmetsCursors() { PlaceholderStep("QPredmetsPanelClass::ReleasePredmetsCursors"); }
// The overflow flag keeps its value, so the choice of visible items does not change.
void QPredmetsPanelClass::ClearOverflow() { PlaceholderStep("QPredmetsPanelClass::ClearOverflow"); }
void QPredmetsPanelClass::CheckOverflow() { PlaceholderStep("QPredmetsPanelClass::CheckOverflow"); }

// Null stands for no item at that point, so nothing is taken into the hand.
QPredmetClass* QPredmetsPanelClass::GetPredmet(int, int)
{
    PlaceholderStep("QPredmetsPanelClass::GetPredmet");
    return nullptr;
}

// No texture is made, so there is none to release.
IDirect3DTexture8* QPredmetsPanelClass::GetCursorTex(QPredmetClass*, int)
{
    PlaceholderStep("QPredmetsPanelClass::GetCursorTex");
    return nullptr;
}
