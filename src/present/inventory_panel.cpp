/*
 * Draws the inventory panel and works out which item the mouse is on. LoadPredmetsCursors gives
 * the owned items their pictures and animation; Draw and GetPredmet then both go through
 * VisibleItems and SlotRect, so what is shown in a slot is what gets picked there. An item's text
 * state drives it: "TRUE" is owned and shown, "ACTIVE" is held in the hand and leaves the row.
 * ReleasePredmetsCursors frees the pictures again, sparing the held item. isOverflow selects the
 * last twelve owned items instead of the first.
 */
#include "core/globals.h"
#include "core/log.h"
#include "media/video/avi_class.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/win32/crt_files.h"
#include "present/predmets_panel.h"
#include "scene/predmet.h"
#include "scene/script_manager.h"

#include <cmath>
#include <cstring>

namespace {

constexpr D3DCOLOR kColourKey = 0xFF000000;
// Must match the array length VisibleItems takes; twelve slots of 64 units starting at 35 end at
// 803 of the panel's 1024.
constexpr int kSlots = 12;

const char* OrEmpty(const char* s) { return s ? s : ""; }

void DrawOrSkip(ID3DXSprite* sprite, IDirect3DTexture8* texture, const RECT* src, float sx, float sy, float x,
                float y)
{
    // An item whose picture did not load has nothing to draw.
    if (!texture) return;
    const D3DXVECTOR2 scaling(sx, sy);
    const D3DXVECTOR2 at(x, y);
    sprite->Draw(texture, src, &scaling, nullptr, 0.0f, &at, 0xFFFFFFFF);
}

bool HasDisplayObjects(const QPredmetClass& item)
{
    return item.pSprite || item.pSpriteActive || item.pCursorSprite || item.pCursorSpriteActive || item.pAnimate;
}

// Restores the drawn copy of the panel picture from the clean one.
void RestoreWorkPanel(QSpriteClass& work, const QSpriteClass& clean)
{
    if (!work.SpriteTex || !clean.SpriteTex) return;
    IDirect3DSurface8* to = nullptr;
    IDirect3DSurface8* from = nullptr;
    // GetSurfaceLevel adds a reference, so both surfaces are released below even when the second
    // one or the copy fails.
    if (SUCCEEDED(work.SpriteTex->GetSurfaceLevel(0, &to)) && to &&
        SUCCEEDED(clean.SpriteTex->GetSurfaceLevel(0, &from)) && from) {
        // The same rectangle on both sides with no filter copies pixel for pixel, which suits two
        // textures loaded from the same file.
        if (FAILED(D3DXLoadSurfaceFromSurface(to, nullptr, &work.SrcRect, from, nullptr, &work.SrcRect,
                                              D3DX_FILTER_NONE, 0)))
            WriteLog("Error QSpriteClass::Copy() from SpriteTex(%s)\n", clean.FileName);
    }
    if (to) to->Release();
    if (from) from->Release();
}

}  // namespace

// Nulling the pointers lets this run twice on one item, and tells LoadPredmetsCursors that the
// objects must be made again.
void QPredmetsPanel_DeleteDisplayObjects(QPredmetClass& item)
{
    for (QSpriteClass** sprite : {&item.pSprite, &item.pSpriteActive, &item.pCursorSprite, &item.pCursorSpriteActive}) {
        delete *sprite;
        *sprite = nullptr;
    }
    delete item.pAnimate;
    item.pAnimate = nullptr;
}

QPredmetsPanelClass::QPredmetsPanelClass(const char* panelFile, const char* svitokVideoFile,
                                         const char* svitokCarrierFile, float scaleX, float scaleY, float svitokTop)
    : PanelSprite(OrEmpty(panelFile), D3DFMT_X8R8G8B8, 0, 0, 0, kColourKey, nullptr),
      WorkPanelSprite(OrEmpty(panelFile), D3DFMT_X8R8G8B8, 0, 0, 0, kColourKey, nullptr),
      SvitokSprite(OrEmpty(svitokCarrierFile), D3DFMT_A8R8G8B8, 0, 0, 0, kColourKey, nullptr)
{
    PanelScale[0] = scaleX;
    PanelScale[1] = scaleY;
    // Rounded, not cut, since a float scale may fall just short of a whole width: 0.78125 gives
    // 800 and 1.25 gives 1280.
    ScreenW = int(std::lround(double(scaleX) * 1024.0));
    // Whatever happens below, an item that dies holding display objects can free them.
    QPredmetClass::DeleteDisplayObjects = QPredmetsPanel_DeleteDisplayObjects;

    // A failed picture ends the constructor here, before the positions at its end are worked out.
    if (PanelSprite.isLoadError) {
        WriteLog("QPredmetsPanelClass::QPredmetsPanelClass(): PanelSprite.LoadError!\n");
        return;
    }
    if (WorkPanelSprite.isLoadError) {
        WriteLog("QPredmetsPanelClass::QPredmetsPanelClass(): WorkPanelSprite.LoadError!\n");
        return;
    }
    if (SvitokSprite.isLoadError) {
        WriteLog("QPredmetsPanelClass::QPredmetsPanelClass(): SvitokSprite.LoadError!\n");
        return;
    }

    // The scroll's first video frame over its carrier picture.
    {
        // A temporary player: its first frame is copied into SvitokSprite's texture, and the
        // player is gone at the end of the block. If the video fails to open, the carrier picture
        // stays as loaded.
        QAVIClass scroll;
        scroll.InitParams(0, 0, 0, 0, nullptr, 0, 0);
        scroll.Video = scroll.InitAnimateData(OrEmpty(svitokVideoFile));
        if (scroll.Video) {
            scroll.InitRectAndSound("");
            if (!scroll.OpenError && scroll.Video->NumFrames > 0 && SvitokSprite.SpriteTex) {
                scroll.Video->SetCurrFrame(0);
                scroll.PutCurrFrame2Tex(SvitokSprite.SpriteTex, 0, nullptr);
            }
        }
    }

    const int w = ScreenW;
    SvitokRect = RECT{0, 0, LONG(SvitokSprite.Width), LONG(SvitokSprite.Height)};
    PanelPos[0] = 0.0f;
    // Puts the panel's bottom on the bottom of a 4:3 picture: a width of 1024 gives 768, less the
    // scaled panel height.
    PanelPos[1] = float(w * 480 / 640) - float(PanelSprite.Height) * PanelScale[0];
    // Leaves 256 of 800 units at the right: at 1024, 256 * 1024 / 800 is cut to 327, so x is 697.
    SvitokPos[0] = float(w - 256 * w / 800);
    SvitokPos[1] = svitokTop;
    SvitokScale[0] = SvitokScale[1] = float(w) / 800.0f;
    PanelCursorStart[0] = double(w / 2);
    PanelCursorStart[1] = double(PanelSprite.Height) * PanelScale[0] / 2.0;
    isOpen = 0;
    isOverflow = 0;
}

QPredmetsPanelClass::~QPredmetsPanelClass()
{
    SvitokSprite.Release();
    WorkPanelSprite.Release();
    PanelSprite.Release();
}

RECT QPredmetsPanelClass::SlotRect(int k) const
{
    // The result is in screen pixels. Slot 2 at width 1280 with PanelPos[0] at 0: s is 1.25, left
    // is (35 + 128) * 1.25 = 203.75, cut to 203, and right is 283.75, cut to 283.
    const float s = float(ScreenW) / 1024.0f;
    const float left = float(35 + 64 * k) * s + PanelPos[0];
    return RECT{LONG(left), LONG(17.0f * s + PanelPos[1]), LONG(left + 64.0f * s), LONG(81.0f * s + PanelPos[1])};
}

int QPredmetsPanelClass::VisibleItems(QPredmetClass* items[12])
{
    if (!pScriptManager) return 0;
    QPredmetArrayClass& all = pScriptManager->Predmets;
    int owned = 0;
    for (int i = 0; i < all.Size(); ++i)
        if (QPredmetClass* item = all.GetPredmet(i); item && item->Equals("TRUE")) ++owned;
    // Drops the overflow view once twelve or fewer are owned, so that first below cannot go
    // negative.
    if (isOverflow && owned <= kSlots) isOverflow = 0;
    // With 15 owned, the overflow view starts at owned item 3 and shows 3 to 14; the normal view
    // shows 0 to 11.
    const int first = isOverflow ? owned - kSlots : 0;
    int index = 0, count = 0;
    for (int i = 0; i < all.Size() && count < kSlots; ++i) {
        QPredmetClass* item = all.GetPredmet(i);
        if (!item || !item->Equals("TRUE")) continue;
        if (index++ >= first) items[count++] = item;
    }
    return count;
}

int QPredmetsPanelClass::LoadPredmetsCursors()
{
    const float t = float(Get_Time());
    RestoreWorkPanel(WorkPanelSprite, PanelSprite);
    if (!pScriptManager) return 1;

    // The item files are opened by relative name, so the working directory is moved and put back
    // at the end; nothing in between may return early.
    char saved[300] = {};
    const bool haveSaved = crt::_getcwd(saved, sizeof saved) != nullptr;
    crt::_chdir(pScriptManager->BaseDir.c_str());
    crt::_chdir(".\\Scenes");
    crt::_chdir(".\\Predmets");

    QPackSceneFiles* pack = &pScriptManager->PredmetsSprites;
    QPredmetArrayClass& all = pScriptManager->Predmets;
    for (int i = 0; i < all.Size(); ++i) {
        QPredmetClass* item = all.GetPredmet(i);
        if (!item || !item->Equals("TRUE")) continue;
        // Objects an item still holds (it came back from the hand) are kept, not made twice.
        auto picture = [&](QSpriteClass*& slot, const std::string& file) {
            if (slot) return;
            slot = new QSpriteClass(file.c_str(), D3DFMT_A8R8G8B8, 0, 0, 0, kColourKey, pack);
            slot->isHide = 0;
        };
        picture(item->pSprite, item->Sprite);
        picture(item->pSpriteActive, item->SpriteActive);
        picture(item->pCursorSprite, item->CursorSprite);
        picture(item->pCursorSpriteActive, item->CursorSpriteActive);
        if (item->pAnimate) continue;
        auto* animation = new QFon_AVIClass(0, item->Animate.c_str(), "", 651, 5, 0, nullptr, 0, 0);
        if (animation->OpenError) {
            delete animation;
            WriteLog("QPredmetsPanelClass::LoadPredmetsCursors(): Error new QFon_AVIClass(%s)\n", item->Animate.c_str());
            continue;
        }
        animation->StartTime = t;
        // UpdateCurrFrame may mark the frame as shown although nothing has been drawn, so the old
        // mark is put back.
        const unsigned shown = animation->ShownFrame;
        animation->UpdateCurrFrame(t);
        animation->ShownFrame = shown;
        item->pAnimate = animation;
    }
    if (haveSaved) crt::_chdir(saved);
    return 1;
}

void QPredmetsPanelClass::ReleasePredmetsCursors()
{
    if (!pScriptManager) return;
    QPredmetArrayClass& all = pScriptManager->Predmets;
    for (int i = 0; i < all.Size(); ++i) {
        QPredmetClass* item = all.GetPredmet(i);
        // The item in the hand keeps its objects: its cursor pictures are the cursor.
        if (!item || item->Equals("ACTIVE") || !HasDisplayObjects(*item)) continue;
        QPredmetsPanel_DeleteDisplayObjects(*item);
    }
}

void QPredmetsPanelClass::DeactivatePredmets()
{
    if (!pScriptManager) return;
    QPredmetArrayClass& all = pScriptManager->Predmets;
    // Back to "TRUE" first: ReleasePredmetsCursors skips "ACTIVE" items and would leave the
    // pictures of the held one alive.
    for (int i = 0; i < all.Size(); ++i)
        if (QPredmetClass* item = all.GetPredmet(i); item && item->Equals("ACTIVE")) item->Set("TRUE");
    ReleasePredmetsCursors();
}

QPredmetClass* QPredmetsPanelClass::Draw(ID3DXSprite* sprite, float x, float y)
{
    QPredmetClass* items[kSlots] = {};
    // Called before the sprite test so that isOverflow is corrected even when nothing can be
    // drawn.
    const int count = VisibleItems(items);
    if (!sprite) return nullptr;

    sprite->Begin();
    DrawOrSkip(sprite, WorkPanelSprite.SpriteTex, &WorkPanelSprite.SrcRect, PanelScale[0], PanelScale[1], PanelPos[0],
               PanelPos[1]);
    QPredmetClass* pointed = nullptr;
    const LONG px = LONG(x), py = LONG(y);
    for (int k = 0; k < count; ++k) {
        QPredmetClass* item = items[k];
        // An item that became owned while the panel was open has no pictures yet.
        if (!item->pSprite) continue;
        const RECT slot = SlotRect(k);
        const bool inside = slot.left <= px && px <= slot.right && slot.top <= py && py <= slot.bottom;
        IDirect3DTexture8* texture = item->pSprite->SpriteTex;
        // Without an active picture the pointed item is not drawn but is still returned. The
        // source rectangle comes from the normal picture either way, so both should share a size.
        if (inside) {
            texture = item->pSpriteActive ? item->pSpriteActive->SpriteTex : nullptr;
            pointed = item;
        }
        // Half scale: at PanelScale 1.25 a 128-pixel picture comes out 80 pixels wide, the width
        // of a slot.
        DrawOrSkip(sprite, texture, &item->pSprite->SrcRect, PanelScale[0] / 2, PanelScale[1] / 2, float(slot.left),
                   float(slot.top));
    }
    if (SvitokSprite.SpriteTex) {
        const D3DXVECTOR2 scaling(SvitokScale[0], SvitokScale[1]);
        const D3DXVECTOR2 at(SvitokPos[0], SvitokPos[1]);
        if (FAILED(sprite->Draw(SvitokSprite.SpriteTex, &SvitokRect, &scaling, nullptr, 0.0f, &at, 0xFFFFFFFF)))
            WriteLog("QPredmetsPanelClass::Draw(): Error Sprite->Draw(SvitokSprite.Sprite)!\n");
    }
    sprite->End();
    return pointed;
}

int QPredmetsPanelClass::GetPredmet(int px, int py, IDirect3DTexture8** cursorTex, IDirect3DTexture8** activeCursorTex)
{
    QPredmetClass* items[kSlots] = {};
    const int count = VisibleItems(items);
    if (cursorTex) *cursorTex = nullptr;
    if (activeCursorTex) *activeCursorTex = nullptr;
    // py counts from the panel's top while SlotRect gives screen pixels; px needs no shift because
    // the constructor sets PanelPos[0] to 0.
    py += int(PanelPos[1]);
    for (int k = 0; k < count; ++k) {
        QPredmetClass* item = items[k];
        const RECT slot = SlotRect(k);
        if (!(slot.left <= px && px <= slot.right && slot.top <= py && py <= slot.bottom)) continue;
        // Without its cursor pictures (owned since the panel opened) it cannot be held.
        if (!item->pCursorSprite) return 0;
        // The textures stay the item's own. Marking it "ACTIVE" below keeps ReleasePredmetsCursors
        // from freeing them while they serve as the cursor.
        if (cursorTex) *cursorTex = item->pCursorSprite->SpriteTex;
        if (activeCursorTex) *activeCursorTex = item->pCursorSpriteActive ? item->pCursorSpriteActive->SpriteTex : nullptr;
        item->Set("ACTIVE");
        return 1;
    }
    return 0;
}

void QPredmetsPanelClass::CheckOverflow()
{
    if (!pScriptManager) return;
    QPredmetArrayClass& all = pScriptManager->Predmets;
    int owned = 0;
    for (int i = 0; i < all.Size(); ++i)
        if (QPredmetClass* item = all.GetPredmet(i); item && item->Equals("TRUE")) ++owned;
    // This method can only switch the view on, from 13 owned items up; VisibleItems and
    // ClearOverflow switch it off.
    if (owned > kSlots) isOverflow = 1;
}

void QPredmetsPanelClass::ClearOverflow() { isOverflow = 0; }
