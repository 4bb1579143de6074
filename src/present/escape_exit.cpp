// The game's keyboard: any key ends a film, and Escape leaves a cube scene for the main
// menu, goes back from the main menu or the notebook to the stored scene and one level up
// the menu tree. And the end of the game.
#include "core/globals.h"
#include "core/log.h"
#include "core/util/str_utils.h"
#include "media/video/avi_class.h"
#include "platform/win32/window.h"
#include "present/cube.h"
#include "present/predmets_panel.h"

#include <cstring>

namespace {

// The screen Escape goes up to from a menu screen; null when it is none of them.
const char* ParentMenuScreen(const char* screen)
{
    struct Row {
        const char* screen;
        const char* parent;
    };
    static const Row kTree[] = {
        {"Puzzle_Save", ".\\Puzzle_Menu"},         {"Puzzle_Load", ".\\Puzzle_Menu"},
        {"Puzzle_Settings", ".\\Puzzle_Menu"},     {"Puzzle_Credits", ".\\Puzzle_Menu"},
        {"Puzzle_Video", ".\\Puzzle_Settings"},    {"Puzzle_Audio", ".\\Puzzle_Settings"},
        {"Puzzle_Text", ".\\Puzzle_Settings"},
    };
    for (const Row& r : kTree)
        if (QStr_CmpNoCase(screen, r.screen) == 0) return r.parent;
    return nullptr;
}

}  // namespace

LRESULT QDX9_Cube::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_KEYDOWN) return QDX9_Cube_Core::OnWindowMessage(msg, wParam, lParam);
    // The main menu's start animation plays to its end.
    if (Menu.VortexTex.Get_Texture() && Menu.StartMenuDDD) return 0;
    if (pOnRender == &QDX9_Cube::OnRenderFullScrAnim) {
        if (FullScrAnim.AVI) FullScrAnim.AVI->isLooped = 1;
        PostPresent_4FullAnim();
        return 0;
    }
    if (wParam != VK_ESCAPE) return QDX9_Cube_Core::OnWindowMessage(msg, wParam, lParam);

    if (isTransfuse || RunScript || Menu.ConfrmDlgAnim) return 0;
    const float now = float(Get_Time());
    if (now - LastESCTime < 1.5f) return 0;
    // Nothing is shown yet (the first screen did not load): there is nothing to leave.
    if (ScriptManager.CurrScene.empty()) return 0;
    LastESCTime = now;
    WriteLog("\nOnWindowMessage(): VK_ESCAPE:\n");

    if (IsPanelOpen()) ClosePredmetsPanel();

    const char* current = ScriptManager.CurrScene.c_str();
    const bool menu = QStr_CmpNoCase(current, "Puzzle_Menu") == 0;
    if (menu || QStr_CmpNoCase(current, "Puzzle_NoteBook") == 0) {
        WriteLog(menu ? "      CurrScene==\"Puzzle_Menu\"\n" : "      CurrScene==\"Puzzle_NoteBook\"\n");
        if (ESCInfo.StrESC_Stored_Scena.empty()) {
            WriteLog("      Error!! ESCInfo.StrESC_Stored_Scena[0]==0!!\n");
            return 0;
        }
        if (menu) StopSound("");
        Load(TRUE);
        WriteLog("      after Load(TRUE);\n");
        return 0;
    }
    if (const char* parent = ParentMenuScreen(current)) {
        WriteLog("      CurrScene==\"%s\"\n", current);
        if (QStr_CmpNoCase(current, "Puzzle_Audio") == 0) {
            StopBackgroundSound("");
            StopSound("");
            StopMP3("", 0);
        }
        if (LoadPuzzle(parent) == 0) Run_Script();
        return 0;
    }
    // Game puzzles have no Escape.
    if (QStr_FindNoCase(current, "Puzzle_")) return 0;
    WriteLog("!!! Exit in to Menu!\n");
    EscapeFromCubeScene();
    return 0;
}

void QDX9_Cube::EscapeFromCubeScene()
{
    ESCInfo.StrESC_Stored_Scena = ".\\" + ScriptManager.CurrScene;
    ESCInfo.ESC_X_x = Glb::X_x / 2;
    ESCInfo.ESC_Y_y = Glb::Y_y / 2;
    Store_Scene_2_ESC(1);
    WriteLog("   after Store_Scene_2_ESC();\n");
    ClearFonAVIs();
    WriteLog("   after StopALLFonAVI();\n");
    Sound.Sounds.DeleteNoFonFinished();
    WriteLog("   after Sound.Sounds.DeleteNoFonFinished();\n");
    StopSound("");
    WriteLog("   after StopSound()\n");
    StopBackgroundSound("");
    WriteLog("   after StopBackgroundSound()\n");
    StopMP3("", 0);
    WriteLog("   after StopMP3(,FALSE);\n");
    Noise.Stop();
    WriteLog("   after Noise.Stop();\n");
    LoadPuzzle(".\\Puzzle_Menu");
    WriteLog("   after LoadPuzzle(Puzzle_Menu);\n");
    // The main menu's load script is not run on this way in.
    RunScript = nullptr;
}

void QDX9_Cube::Exit()
{
    WriteLog("Exit(): <\n");
    Sound.MP3Players.Clear();
    Sound.Sounds.Clear();
    Noise.Stop();
    StoreLoadInfo.Clear();
    // A stored scene's callback has nothing left to restore into.
    pOnAfterLoad = nullptr;
    PostMessageA(Glb::hWnd, WM_QUIT, 0, 0);
    WriteLog("Exit(): >\n");
}
