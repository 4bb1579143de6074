// The inventory panel: the strip of items the right mouse button opens over the screen.
// What the mouse handling of the frame reads and calls of it.
#pragma once

struct IDirect3DTexture8;

class QPredmetClass;
class QScriptManagerClass;

class QPredmetsPanelClass {
public:
    QPredmetsPanelClass() = default;
    virtual ~QPredmetsPanelClass() = default;
    QPredmetsPanelClass(const QPredmetsPanelClass&) = delete;
    QPredmetsPanelClass& operator=(const QPredmetsPanelClass&) = delete;

    // The display objects of the items while the panel is open.
    void LoadPredmetsCursors();
    void ReleasePredmetsCursors();
    // Show the first, or (with more than twelve) the last, twelve items.
    void ClearOverflow();
    void CheckOverflow();
    // The item at the point (screen pixels relative to the panel), which is taken into the
    // hand ("ACTIVE"); null when none is there.
    QPredmetClass* GetPredmet(int x, int y);
    // The item's cursor picture (active: the one over a cell).
    IDirect3DTexture8* GetCursorTex(QPredmetClass* item, int active);

    int isOpen = 0;
    double PanelCursor[2] = {};       // screen pixels relative to the panel's corner
    double PanelCursorStart[2] = {};  // where the cursor stands when the panel opens
    float PanelScale[2] = {1.0f, 1.0f};
    QScriptManagerClass* pScriptManager = nullptr;
};
