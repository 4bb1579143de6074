#include "media/cube_anim_sound.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/placeholder.h"
#include "platform/d3dx8/d3dx8.h"

QDX9_Cube_AnimSound::QDX9_Cube_AnimSound()
{
    ScriptManager.Scene.AddHolder(this);
}

QDX9_Cube_AnimSound::~QDX9_Cube_AnimSound()
{
    ScriptManager.Scene.RemoveHolder(this);
}

void QDX9_Cube_AnimSound::OnScenaClear(QScenaClass& scene)
{
    if (!RunScript) return;
    QScriptBlockClass* top = RunScript;
    while (top->pReturnScript) top = top->pReturnScript;
    bool owned = top == &scene.OnLoadScene;
    for (int i = 0; !owned && i < scene.Cells.Size(); ++i) {
        QCellClass* cell = scene.Cells[i];
        owned = cell && top == &cell->Script;
    }
    if (!owned) return;
    RunScript = nullptr;
    ++RunScriptDrops;
}

int QDX9_Cube_AnimSound::IsGlobalTrue(const char* name)
{
    QVariableClass* variable = ScriptManager.Globals.Variables.GetVariableByName(name);
    return variable && variable->Equals("TRUE");
}

void QDX9_Cube_AnimSound::Release()
{
    ScreenDumpTex.Release();
    WriteLog("QDX9_Cube_AnimSound::Release(): ScreenDumpTex\n");
    StoreLoadInfo.Release();
    WriteLog("QDX9_Cube_AnimSound::Release(): StoreLoadInfo\n");
    FullScrAnim.Release();
    WriteLog("QDX9_Cube_AnimSound::Release(): FullScrAnim\n");
    // The started sprites and animations, the scene's playing animations, the noise and
    // the sound.
    PlaceholderStep("QDX9_Cube_AnimSound::Release");
    ScriptManager.Scene.Clear();
    WriteLog("QDX9_Cube_AnimSound::Release(): ScriptManager.Scene\n");
    QDX9_Cube_Core::Release();
}

int QDX9_Cube_AnimSound::InitScriptManager()
{
    QDX9_Cube_Core::InitScriptManager();
    if (IsGlobalTrue("DEBUG_MP3_SOUND")) Glb::isDEBUG_MP3_SOUND = 1;
    if (IsGlobalTrue("OFF_MP3_SOUND")) Glb::isOFF_MP3_SOUND = 1;
    return ScriptManager.isLoadError == 0 ? 1 : 0;
}

void QDX9_Cube_AnimSound::Init()
{
    QDX9_Cube_Core::Init();
    const int index = Glb::ResolutionIndex(Glb::ResolutionNum);
    FullScrAnim.InitRect(Glb::ScreenWidths[index]);
    D3DXCreateTexture(Glb::g_d3d_device, 512, 512, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &StoreLoadInfo.StoredTex);
    ScreenDumpTex.Load_X8R8G8B8("Global\\TEMPTex.jpg");
}

void QDX9_Cube_AnimSound::RestoreStoredAfterLoad()
{
    PlaceholderStep("QDX9_Cube_AnimSound::RestoreStoredAfterLoad");
}
