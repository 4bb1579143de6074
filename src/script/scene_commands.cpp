#include "core/globals.h"
#include "core/log.h"
#include "core/util/str_utils.h"
#include "platform/d3dx8/d3dx8.h"
#include "script/command_word.h"
#include "script/cube_func.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct QViewOfLetter {
    double yaw;
    double pitch;
};

// The view a direction letter names, in script units. Every letter not listed (also lower
// case and none) looks at FRONT; 'D' is handled by the caller.
QViewOfLetter ViewOfLetter(char letter)
{
    switch (letter) {
    case 'R': return {720, 360};
    case 'B': return {0, 360};
    case 'L': return {240, 360};
    case 'U': return {480, 720};
    default: return {480, 360};
    }
}

}  // namespace

void QDX9_Cube_func::StartTransfuseFromPreviousLine()
{
    if (!RunScript || Curr_Line_Num <= 0 || Curr_Line_Num > int(RunScript->StrList.Lines.size())) {
        StartTransfuse(0);
        return;
    }
    std::string word;
    QStr_Get_Func_name(RunScript->StrList.Lines[size_t(Curr_Line_Num - 1)].c_str(), word);
    if (QStr_CmpNoCase(word.c_str(), "Fade") == 0)
        StartTransfuse(1);  // the line before faded the screen out
    else if (QStr_FindNoCase(word.c_str(), "PlayFullScreenAVI"))
        CopyLastFrameFullScreenAnim2TEMPTex4Transfuse();
    else
        StartTransfuse(0);
}

int QDX9_Cube_func::AfterFailedLoad()
{
    // The load emptied the scene that held the running block: nothing of it may run.
    if (LastLoadClearedScene) {
        RunScript = nullptr;
        return FUNC_STOP;
    }
    return FUNC_NEXT;
}

int QDX9_Cube_func::LoadSceneWithView(const char* scene, const char* yawOrLetter, const char* pitch)
{
    if (pitch[0] != '\0') {
        QClickViewOffsetStruct* offset = isPuzzleScreen ? nullptr : &ClickViewOffset;
        return LoadScene(scene, std::atof(yawOrLetter), std::atof(pitch), offset);
    }
    char letter = yawOrLetter[0];
    if (letter == 'D') {
        // The letter table gives 'D' no view; it looks at FRONT.
        WriteLog("LoadScene(%s,D): no view for the letter D, FRONT taken\n", scene);
        letter = 'F';
    }
    const QViewOfLetter view = ViewOfLetter(letter);
    return LoadScene(scene, view.yaw, view.pitch, nullptr);
}

void QDX9_Cube_func::ArmTransfuse(int slowly)
{
    isTransfuse = 1;
    Cursor.isCursorHidden = 1;
    StepTimer.StartCounter = slowly ? 18 : 8;
    StepTimer.Rate = slowly ? 15.0f : 20.0f;
    StepTimer.Counter = QStepTimerStruct::ARMED;
    StepTimer.LastCounter = -1;
}

int QDX9_Cube_func::LoadSceneTransfuse(char* parm0, char* parm1, char* parm2, int slowly)
{
    StartTransfuseFromPreviousLine();
    if (LoadSceneWithView(parm0, parm1, parm2) < 0) {
        if (slowly)
            WriteLog("Q3D_Quest::Run_Script(): Error \"LoadSceneTransfuse_Slowly(%s)\"\n", parm0);
        else
            WriteLog("Q3D_Quest::Run_Script(): Error \"LoadSceneTransfuse(%s)\"\n", parm0);
        StepTimer.Counter = 0;
        return AfterFailedLoad();
    }
    ArmTransfuse(slowly);
    return FUNC_RERUN;
}

int QDX9_Cube_func::LoadPuzzleTransfuse(char* parm0, int slowly)
{
    StartTransfuseFromPreviousLine();
    if (LoadPuzzle(parm0) < 0) {
        if (slowly)
            WriteLog("Q3D_Quest::Run_Script(): Error \"F_LoadPuzzleTransfuse_Slowly(%s)\"\n", parm0);
        else
            WriteLog("Q3D_Quest::Run_Script(): Error \"LoadPuzzleTransfuse(%s)\"\n", parm0);
        StepTimer.Counter = 0;
        return AfterFailedLoad();
    }
    ArmTransfuse(slowly);
    return FUNC_RERUN;
}

int QDX9_Cube_func::F_LoadSceneTransfuse(char* parm0, char* parm1, char* parm2, char*)
{
    return LoadSceneTransfuse(parm0, parm1, parm2, 0);
}

int QDX9_Cube_func::F_LoadSceneTransfuse_Slowly(char* parm0, char* parm1, char* parm2, char*)
{
    return LoadSceneTransfuse(parm0, parm1, parm2, 1);
}

int QDX9_Cube_func::F_LoadScene(char* parm0, char* parm1, char* parm2, char*)
{
    if (LoadSceneWithView(parm0, parm1, parm2) < 0) {
        WriteLog("Q3D_Quest::Run_Script(): Error \"LoadScene(%s)\"\n", parm0);
        return AfterFailedLoad();
    }
    return FUNC_RERUN;
}

int QDX9_Cube_func::F_LoadPuzzleTransfuse(char* parm0, char*, char*, char*) { return LoadPuzzleTransfuse(parm0, 0); }

int QDX9_Cube_func::F_LoadPuzzleTransfuse_Slowly(char* parm0, char*, char*, char*)
{
    return LoadPuzzleTransfuse(parm0, 1);
}

int QDX9_Cube_func::F_LoadPuzzle(char* parm0, char*, char*, char*)
{
    return LoadPuzzle(parm0) >= 0 ? FUNC_RERUN : AfterFailedLoad();
}

int QDX9_Cube_func::F_SetCursorEmpty(char*, char*, char*, char*)
{
    Cursor.isCursorHidden = 1;
    ScriptManager.CursorName = "Empty";
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_SetCursorDefault(char*, char*, char*, char*)
{
    // The same as after every load: the item in the hand goes back, the default cursor shows.
    ResetActivePredmets();
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Mouse_Go_To(char* parm0, char* parm1, char*, char*)
{
    double tx = 2 * std::atof(parm0);
    const double ty = 2 * std::atof(parm1);
    // The shorter way around the panorama.
    if (std::fabs(tx - Glb::X_x) > 960) {
        if (tx > Glb::X_x)
            Glb::X_x += 1920;
        else if (tx < Glb::X_x)
            tx += 1920;
    }
    const double dx = tx - Glb::X_x, dy = ty - Glb::Y_y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < 1) return FUNC_NEXT;

    int n = int(std::floor(d * 260 / 1200 + 0.5)) - 2;
    if (n < 2)
        n = 2;
    else if (d < 400)
        n = 2 * n;
    // The path holds 570 points: a longer travel is taken in fewer, longer steps.
    constexpr int kMostSteps = 568;
    if (n > kMostSteps) {
        WriteLog("Mouse_Go_To(%s,%s): Error! %d steps, travel cut to %d\n", parm0, parm1, n, kMostSteps);
        n = kMostSteps;
    }
    for (int i = 0; i < n; ++i) {
        MouseState.GoToPath[i][0] = float(Glb::X_x + i * dx / n);
        MouseState.GoToPath[i][1] = float(Glb::Y_y + i * dy / n);
    }
    for (int i = n; i < n + 2; ++i) {
        MouseState.GoToPath[i][0] = float(tx);
        MouseState.GoToPath[i][1] = float(ty);
    }
    MouseState.GoToCount = n + 2;
    MouseState.isGoTo = 1;
    MouseState.GoToIndex = 0;
    StepTimer.StartCounter = MouseState.GoToCount;
    StepTimer.Rate = 75.0f;
    StepTimer.Counter = QStepTimerStruct::ARMED;
    StepTimer.LastCounter = -1;
    Cursor.isCursorHidden = 1;
    return FUNC_STOP;
}

int QDX9_Cube_func::F_SetMouse(char* parm0, char* parm1, char*, char*)
{
    GetMouseState(&Glb::Mouse_dX, &Glb::Mouse_dY);
    Glb::X_x = 2 * std::atof(parm0);
    Glb::Y_y = 2 * std::atof(parm1);
    Glb::Mouse_dX = Glb::Mouse_dY = 0;
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_MouseOff(char*, char*, char*, char*)
{
    MouseState.isMouseOff = 1;
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_MouseOn(char*, char*, char*, char*)
{
    MouseState.isMouseOff = 0;
    GetMouseState(&Glb::Mouse_dX, &Glb::Mouse_dY);
    Glb::Mouse_dX = Glb::Mouse_dY = 0;
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Load_Fon(char* parm0, char*, char*, char*)
{
    std::string path = parm0;
    if (!path.empty() && path[0] == '$') path = ScriptManager.BaseDir + "\\Global" + path.substr(1);
    Load_Puzzle_Background(path.c_str());
    return FUNC_NEXT;
}

void QDX9_Cube_func::Load_Puzzle_Background(const char* path)
{
    const LONG w = pLayout ? pLayout->Rect800x500.right : 800;
    const LONG h = pLayout ? pLayout->Rect800x500.bottom : 500;
    const RECT strips[3] = {{0, h - 8, w + 8, h + 8}, {w - 8, 0, w + 8, h + 8}, {0, 0, 8, h + 8}};
    // A picture named under the game directory (a '$' name) is a file of the game, not of
    // the scene's pack.
    const std::string& base = ScriptManager.BaseDir;
    const bool onDisk = !base.empty() && QStr_CmpNoCase(std::string(path).substr(0, base.size()).c_str(), base.c_str()) == 0;
    QPackSceneFiles* pack = onDisk ? nullptr : &ScriptManager.Scene.ScenePackFiles;

    if (pOnRender == &QDX9_Cube::OnRenderAlphaPuzzleScreen) {
        QTexture& work = Anim_Alpha.Tex1024x1024_X8R8G8B8;
        if (IDirect3DTexture8* t = work.Get_Texture())
            for (const RECT& r : strips) ClearTextureRect(t, r);
        if (!work.LoadFile(path, pack)) {
            WriteLog("Load_Puzzle_Background() : Error \"Load_Fon(%s)\": Anim_Alpha.Tex1024x1024_X8R8G8B8.LoadFile(%s)\n",
                     path, path);
            return;
        }
        ID3DXRenderToSurface* rts = Anim_Alpha.pPzzlAlphaRenderToSurface;
        if (!rts || FAILED(rts->BeginScene(Anim_Alpha.PzzlAlphaRenderSurf, nullptr))) {
            WriteLog("Load_Puzzle_Background() : Error \"Load_Fon(%s)\": BeginScene(Anim_Alpha.PzzlAlphaRenderSurf)\n",
                     path);
            return;
        }
        ID3DXSprite* sprite = Glb::Sprite;
        if (!sprite || FAILED(sprite->Begin())) WriteLog("Load_Puzzle_Background(): Error Sprite->Begin()!\n");
        const RECT source = pLayout ? pLayout->Rect800x500 : RECT{0, 0, 800, 500};
        if (!sprite || FAILED(sprite->Draw(work.Get_Texture(), &source, nullptr, nullptr, 0.0f, nullptr, 0xFFFFFFFF)))
            WriteLog("Load_Puzzle_Background(): Error Sprite->Draw()\n");
        else
            std::snprintf(PuzzleFonName, sizeof PuzzleFonName, "%s", path);
        if (!sprite || FAILED(sprite->End())) WriteLog("Load_Puzzle_Background(): Error Sprite->End()!\n");
        if (FAILED(rts->EndScene()))
            WriteLog("Load_Puzzle_Background() : Error \"Load_Fon(%s)\": EndScene()\n", path);
        return;
    }

    QTexture& front = Env_Cube.textures[FRONT];
    if (IDirect3DTexture8* t = front.Get_Texture())
        for (const RECT& r : strips) ClearTextureRect(t, r);
    if (front.LoadFile(path, pack)) {
        std::snprintf(PuzzleFonName, sizeof PuzzleFonName, "%s", path);
    } else {
        WriteLog("Load_Puzzle_Background() : Error \"Load_Fon(%s)\"\n", path);
        PuzzleFonName[0] = '\0';
    }
}
