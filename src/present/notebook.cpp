/*
 * Picks the notebook page to show and draws it onto a target texture. Show() sorts the enabled
 * screen numbers, brings CurrPage into range and builds the picture's file name from the number at
 * that place. With no number enabled it draws the scene's first sprite instead, borrowed through
 * pSceneSprites.
 */
#include "core/log.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/win32/crt_files.h"
#include "present/cube.h"

#include <cstdio>

namespace {

const RECT kPageRect{140, 75, 700, 425};

}  // namespace

QNoteBookClass::QNoteBookClass()
{
    // The directory is kept now because the level changes the current one later.
    char dir[300] = {};
    if (crt::_getcwd(dir, sizeof dir)) NoteBookDir = dir;
}

// The enabled numbers and CurrPage stay, so the same page can be shown after a display restart.
void QNoteBookClass::Release()
{
    PageSprite.Release();
    PageFileName.clear();
}

void QNoteBookClass::Show(QScriptManagerClass*, IDirect3DTexture8* target)
{
    EnabledScreenNums.Sort();
    const unsigned count = unsigned(EnabledScreenNums.MaxElm > 0 ? EnabledScreenNums.MaxElm : 0);
    if (count == 0) {
        CurrPage = 0;
        PageFileName.clear();
    } else {
        // With 3 pages a CurrPage of 5 becomes 2; number 7 there gives "Screen0007.jpg".
        if (CurrPage >= count) CurrPage = count - 1;
        char name[32];
        std::snprintf(name, sizeof name, "Screen%04d.jpg", int(EnabledScreenNums.Get(int(CurrPage))));
        PageFileName = name;
    }

    if (PageFileName.empty()) {
        // The empty notebook shows the screen's own first picture.
        QSpriteClass* first = pSceneSprites && pSceneSprites->Size() > 0 ? (*pSceneSprites)[0] : nullptr;
        if (!first) return;
        first->DestRect = kPageRect;
        first->isHide = 0;
        if (target && first->SpriteTex) first->Draw(target, D3DX_FILTER_NONE);
        return;
    }

    const std::string file = NoteBookDir + "\\Global\\Notebook_Screens\\" + PageFileName;
    PageSprite.isLoadError = PageSprite.Init(file.c_str(), D3DFMT_X8R8G8B8, 0xFFFFFFFF) ? 0 : 1;
    if (PageSprite.isLoadError) WriteLog("QNoteBookClass::Show(): Error Sprite .Load(%s)\n", PageFileName.c_str());
    PageSprite.DestRect = kPageRect;
    PageSprite.isHide = 0;
    // A page that did not load leaves the picture shown before.
    if (target && PageSprite.SpriteTex) PageSprite.Draw(target, D3DX_DEFAULT);
}
