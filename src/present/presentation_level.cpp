/*
 * Builds and tears down what the level needs on the graphics device, starts the first scene, and
 * rebuilds everything when the display mode changes. Init() loads the alpha textures, the mesh and
 * the inventory panel on top of the base class; Release() undoes this with the base class last.
 * InitScriptManager() then resumes a scene or opens the menu, depending on CurrScene.
 * RestoreScreen() runs the whole chain again and carries the stored scene across it in a local
 * copy.
 */
#include "core/globals.h"
#include "core/log.h"
#include "core/util/str_utils.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/win32/crt_files.h"
#include "platform/win32/window.h"
#include "present/cube.h"
#include "present/predmets_panel.h"
#include "present/screen_kind.h"

#include <cstdio>

// ---- The render target and the carriers ----

GameAnimateWithAlphaStruct::~GameAnimateWithAlphaStruct()
{
    // Covers an end without Release(), which nulls both pointers, so nothing is released twice.
    if (pPzzlAlphaRenderToSurface) pPzzlAlphaRenderToSurface->Release();
    if (PzzlAlphaRenderSurf) PzzlAlphaRenderSurf->Release();
}

// Both interface pointers are overwritten without a release, so a second Load() needs Release()
// first.
void GameAnimateWithAlphaStruct::Load()
{
    TexPzzlAlphaRender.Load("Global\\TEMPTex.jpg", D3DFMT_X8R8G8B8, 1);
    IDirect3DTexture8* target = TexPzzlAlphaRender.Get_Texture();
    // GetSurfaceLevel() adds a reference to the surface, which this struct owns and must give
    // back.
    if (!target || FAILED(target->GetSurfaceLevel(0, &PzzlAlphaRenderSurf))) {
        PzzlAlphaRenderSurf = nullptr;
        WriteLog("QDX9_Cube::GameAnimateWithAlphaStruct::Load(): Error "
                 "TexPzzlAlphaRender.Get_Texture()->GetSurfaceLevel(0,&PzzlAlphaRenderSurf)!\n");
    } else {
        // Size and format come from the surface itself, so the render helper matches the texture
        // as it was really created.
        D3DSURFACE_DESC desc{};
        PzzlAlphaRenderSurf->GetDesc(&desc);
        if (FAILED(D3DXCreateRenderToSurface(Glb::g_d3d_device, desc.Width, desc.Height, desc.Format, FALSE,
                                             D3DFMT_UNKNOWN, &pPzzlAlphaRenderToSurface))) {
            pPzzlAlphaRenderToSurface = nullptr;
            WriteLog("QDX9_Cube::GameAnimateWithAlphaStruct::Load(): Error D3DXCreateRenderToSurface()!\n");
            // Without the helper the surface has no use, so both end up null together.
            PzzlAlphaRenderSurf->Release();
            PzzlAlphaRenderSurf = nullptr;
        }
    }
    Tex512x512_X8R8G8B8_Black.Load_X8R8G8B8("Global\\Menu512.jpg");
    Tex1024x1024_X8R8G8B8.Load_X8R8G8B8("Global\\TEMPTex.jpg");
    Tex512x512[0].Load_A8R8G8B8("Global\\TEMPTex.jpg");
    // Starts at 1 because element 0 was loaded from another picture just above.
    for (int i = 1; i < 9; ++i) Tex512x512[i].Load_A8R8G8B8("Global\\Menu512.jpg");
    for (QTexture& t : Tex256x256) t.Load_A8R8G8B8("Global\\Menu256.jpg");
    for (QTexture& t : Tex128x128) t.Load_A8R8G8B8("Global\\Menu128.jpg");
    for (QTexture& t : Tex64x64) t.Load_A8R8G8B8("Global\\Menu64.jpg");
    for (QTexture& t : Tex32x32) t.Load_A8R8G8B8("Global\\Menu32.jpg");
    for (QTexture& t : Tex16x16) t.Load_A8R8G8B8("Global\\Menu16.jpg");
    Tex4NotebookBINKGlow.Load_X8R8G8B8("Global\\Menu256.jpg");
}

// Runs in the reverse order of Load(), so the render helper and the surface go before the texture
// they belong to. The pointers are nulled, which lets Load() and the destructor follow.
void GameAnimateWithAlphaStruct::Release()
{
    Tex4NotebookBINKGlow.Release();
    WriteLog("    Anim_Alpha.Release(): Tex4NotebookBINKGlow;\n");
    for (QTexture& t : Tex16x16) t.Release();
    WriteLog("    Anim_Alpha.Release(): Tex16x16  [];\n");
    for (QTexture& t : Tex32x32) t.Release();
    WriteLog("    Anim_Alpha.Release(): Tex32x32  [];\n");
    for (QTexture& t : Tex64x64) t.Release();
    WriteLog("    Anim_Alpha.Release(): Tex64x64  [];\n");
    for (QTexture& t : Tex128x128) t.Release();
    WriteLog("    Anim_Alpha.Release(): Tex128x128[];\n");
    for (QTexture& t : Tex256x256) t.Release();
    WriteLog("    Anim_Alpha.Release(): Tex256x256[];\n");
    for (QTexture& t : Tex512x512) t.Release();
    WriteLog("    Anim_Alpha.Release(): Tex512x512[];\n");
    Tex1024x1024_X8R8G8B8.Release();
    WriteLog("    Anim_Alpha.Release(): Tex1024x1024_X8R8G8B8;\n");
    Tex512x512_X8R8G8B8_Black.Release();
    WriteLog("    Anim_Alpha.Release(): Tex512x512_X8R8G8B8_Black;\n");
    if (pPzzlAlphaRenderToSurface) {
        pPzzlAlphaRenderToSurface->Release();
        pPzzlAlphaRenderToSurface = nullptr;
    }
    WriteLog("    Anim_Alpha.Release(): pPzzlAlphaRenderToSurface;\n");
    if (PzzlAlphaRenderSurf) {
        PzzlAlphaRenderSurf->Release();
        PzzlAlphaRenderSurf = nullptr;
    }
    WriteLog("    Anim_Alpha.Release(): PzzlAlphaRenderSurf;\n");
    TexPzzlAlphaRender.Release();
    WriteLog("    Anim_Alpha.Release(): TexPzzlAlphaRender;\n");
}

// ---- The notebook's state ----




// ---- The level ----

QDX9_Cube::QDX9_Cube() { NoteBook.pSceneSprites = &SceneMedia.Sprites; }

QDX9_Cube::~QDX9_Cube()
{
    // A start that stopped before the shut-down's Release would otherwise leave it.
    delete PredmetsPanel;
}

void QDX9_Cube::Init()
{
    // Nothing is built after a script error, so PredmetsPanel may stay null, and the mouse
    // handlers test for that.
    if (ScriptManager.isLoadError) {
        WriteLog("QDX9_Cube::Init(): Error in ScriptManager!\n");
        return;
    }
    WriteLog("QDX9_Cube::Init(): <\n");
    QDX9_Cube_AnimSound::Init();
    WriteLog("QDX9_Cube::Init(): inherited::Init(); Success!\n");
    Anim_Alpha.Load();
    mesh_Anim.Load("Global\\Meshes\\Screen.x");
    // Init() can run more than once; deleting null is harmless on the first run.
    delete PredmetsPanel;
    // The panel is designed for a width of 1024: a layout 1280 wide gives 1.25, used for both
    // axes.
    const float panelScale = float(ScreenWidthOfLayout()) / 1024.0f;
    const std::string& base = ScriptManager.BaseDir;
    PredmetsPanel = new QPredmetsPanelClass((base + "\\Global\\PanelPredmets.bmp").c_str(),
                                            (base + "\\Global\\a_Svitok.bik").c_str(),
                                            (base + "\\Global\\Menu256.JPG").c_str(), panelScale, panelScale,
                                            pLayout ? pLayout->PicturePos[1] : 0.0f);
    // Set by hand because the constructor does not take it.
    PredmetsPanel->pScriptManager = &ScriptManager;
    WriteLog("QDX9_Cube::Init(): > : Success!\n");
}

void QDX9_Cube::Release()
{
    if (NoteBookBINK) {
        // Taken out of the animation bookkeeping first, so nothing there keeps a pointer to the
        // deleted film.
        ForgetAnimation(NoteBookBINK);
        delete NoteBookBINK;
        NoteBookBINK = nullptr;
    }
    ResetActivePredmets();
    WriteLog("QDX9_Cube::Release(): SetCursorDefault\n");
    ReleaseMenu();
    WriteLog("QDX9_Cube::Release(): Menu\n");
    mesh_Anim.Release();
    WriteLog("QDX9_Cube::Release(): mesh_Anim\n");
    NoteBook.Release();
    WriteLog("QDX9_Cube::Release(): NoteBook\n");
    if (PredmetsPanel) {
        // The items' display objects must go while the panel still exists to delete them.
        PredmetsPanel->DeactivatePredmets();
        delete PredmetsPanel;
        PredmetsPanel = nullptr;
        WriteLog("QDX9_Cube::Release(): *PredmetsPanel\n");
    }
    Anim_Alpha.Release();
    WriteLog("QDX9_Cube::Release(): Anim_Alpha\n");
    // Last, because Init() ran the base class first and the objects above were made after it.
    QDX9_Cube_AnimSound::Release();
}

// Answers 0 after a script error or when the menu cannot be loaded.
int QDX9_Cube::InitScriptManager()
{
    // The warm-up pass and the two sound switches.
    QDX9_Cube_AnimSound::InitScriptManager();
    if (ScriptManager.isLoadError) {
        WriteLog("InitScriptManager(): Error in ScriptManager!\n");
        return 0;
    }
    WriteLog("\nInitScriptManager(): <\n");
    WriteLog("  ScriptManager.CurrScene=%s|ESCInfo.StrESC_Stored_Scena=%s\n", ScriptManager.CurrScene.c_str(),
             ESCInfo.StrESC_Stored_Scena.c_str());
    crt::_chdir(ScriptManager.BaseDir.c_str());
    // A scene name left in CurrScene means a scene to resume; an empty one leads to the menu.
    // RestoreScreen() clears the name to choose the menu.
    if (!ScriptManager.CurrScene.empty()) {
        WriteLog("InitScriptManager(): pred Load(TRUE);\n");
        Load(TRUE);
    } else {
        if (LoadPuzzle(".\\Puzzle_Menu") < 0) return 0;
        WriteLog("InitScriptManager(): ScriptManager.CurrScene[0] == 0 | pred Run_Script();\n");
        Run_Script();
    }
    WriteLog("InitScriptManager(): >\n\n");
    return 1;
}

// Saves what is needed to return, releases the level, creates the device, input and sound again,
// and starts the scripts. Answers 0 if the device or the start fails.
int QDX9_Cube::RestoreScreen()
{
    QStoreLoadInfoStruct kept;
    const int index = Glb::ResolutionIndex(Glb::ResolutionNum);
    char text[100];
    std::snprintf(text, sizeof text, "\nRestoreScreen(%dx%d,%s):", Glb::ScreenWidths[index],
                  Glb::ScreenHeights[index], Glb::ScreenBitsNum == 0 ? "16bit" : "32bit");
    WriteLog("%s\n\n", text);
    WriteLog("ESCInfo.StrESC_Stored_Scena==%s\n\n", ESCInfo.StrESC_Stored_Scena.c_str());

    // A reference, not a copy: clearing CurrScene below empties this too.
    const std::string& current = ScriptManager.CurrScene;
    const bool menu = QScreen_IsMenu(current.c_str());
    const bool stored = !ESCInfo.StrESC_Stored_Scena.empty();
    // No screen shown yet (the first load failed) counts as a menu screen: there is nothing
    // to store, and ".\" alone would name no scene.
    if (!stored && (menu || current.empty())) {
        ScriptManager.CurrScene.clear();
    } else if (stored && (menu || current.empty() || QStr_CmpNoCase(current.c_str(), "Puzzle_NoteBook") == 0)) {
        kept = StoreLoadInfo;
    } else {
        // The screen that was shown is stored as Escape would store it. The record is named
        // before the store, so that the store takes this scene's name and view.
        ESCInfo.StrESC_Stored_Scena = ".\\" + current;
        ESCInfo.ESC_X_x = Glb::X_x / 2;
        ESCInfo.ESC_Y_y = Glb::Y_y / 2;
        Store_Scene_2_ESC(0);
        kept = StoreLoadInfo;
    }

    // InitScriptManager() moved the current directory to BaseDir; the teardown and the new start
    // run from GameDir.
    crt::_chdir(GameDir);
    Release();
    SetCursor(nullptr);
    if (!CreateDirect3D()) {
        WriteLog("QDX9_Quest::RestoreScreen(): Error CreateDirect3D()\n");
        // The level is already released here, so the panel is null and nothing may be drawn until
        // a later start succeeds.
        return 0;
    }
    if (!InitDirect3DDevice(Glb::ResolutionNum, Glb::ScreenBitsNum)) {
        WriteLog("QDX9_Quest::RestoreScreen(): Error InitDirect3DDevice(%d,%d)\n", Glb::ResolutionNum,
                 Glb::ScreenBitsNum);
        return 0;
    }
    InitDirectInput();
    InitDirectSound();
    Init();
    // Put back after Release() and Init(), so that neither can disturb it, and before
    // InitScriptManager() starts the load.
    StoreLoadInfo = kept;
    kept.Clear();
    return InitScriptManager() ? 1 : 0;
}
