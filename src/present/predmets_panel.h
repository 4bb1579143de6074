// The inventory panel: the strip of items the right mouse button opens along the bottom of
// the 4:3 screen, at most twelve at a time, with the scroll picture at the top right of the
// picture band. The layout is designed for a 1024-wide screen and scaled by W / 1024.
#pragma once
#include "media/sprite.h"

struct ID3DXSprite;
struct IDirect3DTexture8;

class QPredmetClass;
class QScriptManagerClass;

class QPredmetsPanelClass {
public:
    // The panel picture (drawn copy and clean copy), the scroll video whose first frame
    // goes over the scroll's carrier picture, the two scales (W / 1024) and the top of the
    // picture band, where the scroll stands.
    QPredmetsPanelClass(const char* panelFile, const char* svitokVideoFile, const char* svitokCarrierFile,
                        float scaleX, float scaleY, float svitokTop);
    ~QPredmetsPanelClass();
    QPredmetsPanelClass(const QPredmetsPanelClass&) = delete;
    QPredmetsPanelClass& operator=(const QPredmetsPanelClass&) = delete;

    // The display objects of the owned items, made when the panel opens. Always 1.
    int LoadPredmetsCursors();
    // Deletes the display objects of every item that has any, except the one in the hand.
    void ReleasePredmetsCursors();
    // The item in the hand goes back, and every item's display objects go.
    void DeactivatePredmets();
    // Draws the panel, the visible items (the one under the cursor lit) and the scroll;
    // answers the item under the cursor (screen pixels) or null.
    QPredmetClass* Draw(ID3DXSprite* sprite, float x, float y);
    // Takes the item at the panel cursor (relative to the panel) into the hand: 1 and its
    // two cursor textures, else 0 and both null.
    int GetPredmet(int px, int py, IDirect3DTexture8** cursorTex, IDirect3DTexture8** activeCursorTex);
    // Show the last twelve items (only with more than twelve), or the first twelve.
    void CheckOverflow();
    void ClearOverflow();

    // The slot k rectangle in screen pixels, each edge truncated.
    RECT SlotRect(int k) const;
    // The screen width the panel was laid out for.
    int ScreenWidth() const { return ScreenW; }

    QSpriteClass PanelSprite;
    QSpriteClass WorkPanelSprite;
    QSpriteClass SvitokSprite;
    double PanelCursor[2] = {};       // screen pixels relative to the panel's corner
    double PanelCursorStart[2] = {};  // where the cursor stands when the panel opens
    float PanelScale[2] = {1.0f, 1.0f};
    float SvitokScale[2] = {};
    RECT SvitokRect{};
    float PanelPos[2] = {};
    float SvitokPos[2] = {};
    int isOpen = 0;
    int isOverflow = 0;
    QScriptManagerClass* pScriptManager = nullptr;

private:
    // The owned items ("TRUE") that are visible, in slot order; clears the overflow flag
    // when twelve or fewer are owned.
    int VisibleItems(QPredmetClass* items[12]);
    int ScreenW = 1024;
};

// Deletes the item's five display objects that are set.
void QPredmetsPanel_DeleteDisplayObjects(QPredmetClass& item);
