#include "media/cube_anim_sound.h"

#include "core/globals.h"
#include "core/log.h"
#include "platform/d3dx8/d3dx8.h"

QDX9_Cube_AnimSound::QDX9_Cube_AnimSound()
{
    ScriptManager.Scene.AddHolder(this);
    ScriptManager.Scene.pMedia = &SceneMedia;
    Sound.Sounds.OnTrackDeleted = [](void* owner, const QSoundTrackClass* track) {
        static_cast<QDX9_Cube_AnimSound*>(owner)->ForgetSoundTrack(track);
    };
    Sound.Sounds.OnTrackDeletedOwner = this;
}

QDX9_Cube_AnimSound::~QDX9_Cube_AnimSound()
{
    // The drag animations are owned here; a level gone without its Release takes them along.
    EndPuzzleDrags();
    ScriptManager.Scene.RemoveHolder(this);
    ScriptManager.Scene.pMedia = nullptr;
    Sound.Sounds.OnTrackDeleted = nullptr;
    // The queues only refer to what the scene's lists own.
    StartAVIs.UnSize();
    StartSprites.UnSize();
}

void QDX9_Cube_AnimSound::OnScenaClear(QScenaClass& scene)
{
    if (&scene == &ScriptManager.Scene) ForgetScenaMedia();
    // The scene's cells and scripts go: nothing may point at them afterwards.
    KeyCell = nullptr;
    PendingRunScript = nullptr;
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

void QDX9_Cube_AnimSound::EndPuzzleDrags()
{
    bool held = false;
    for (QPlay_AVIClass** avi : {&Pzl105_JoystickAVI, &Pzl105_JoystickAVI2, &KukuAVIs[0], &KukuAVIs[1], &KukuAVIs[2],
                                 &KukuAVIs[3], &KukuAVIs[4]}) {
        if (!*avi) continue;
        held = true;
        delete *avi;
        *avi = nullptr;
    }
    if (held) MouseState.isMouseOn = 1;
}

void QDX9_Cube_AnimSound::Release()
{
    EndPuzzleDrags();
    ScreenDumpTex.Release();
    WriteLog("QDX9_Cube_AnimSound::Release(): ScreenDumpTex\n");
    StoreLoadInfo.Release();
    WriteLog("QDX9_Cube_AnimSound::Release(): StoreLoadInfo\n");
    FullScrAnim.Release();
    WriteLog("QDX9_Cube_AnimSound::Release(): FullScrAnim\n");
    mapAVI2Sprite.clear();
    WriteLog("QDX9_Cube_AnimSound::Release(): mapAVI2Sprite\n");
    StartedSinhroAVISpriteNums.MaxElm = 0;
    WriteLog("QDX9_Cube_AnimSound::Release(): StartedSinhroAVISpriteNums\n");
    StartedSinhroAVINums.MaxElm = 0;
    WriteLog("QDX9_Cube_AnimSound::Release(): StartedSinhroAVINums\n");
    StartAVIs.UnSize();
    WriteLog("QDX9_Cube_AnimSound::Release(): StartAVIs\n");
    StartedSpritesNumsTmp.MaxElm = 0;
    WriteLog("QDX9_Cube_AnimSound::Release(): StartedSpritesNumsTmp\n");
    StartedSpritesNums.MaxElm = 0;
    WriteLog("QDX9_Cube_AnimSound::Release(): StartedSpritesNums\n");
    StartSprites.UnSize();
    WriteLog("QDX9_Cube_AnimSound::Release(): StartSprites\n");
    // The animations' sounds waiting to start go with the animations.
    Sound.StartSoundAVIs.UnSize();
    SceneMedia.Play_AVIs.Clear();
    WriteLog("QDX9_Cube_AnimSound::Release(): ScriptManager.Scene.Play_AVIs\n");
    SceneMedia.Fon_AVIs.Clear();
    WriteLog("QDX9_Cube_AnimSound::Release(): StopALLFonAVI()\n");
    ScriptManager.Scene.Clear();
    WriteLog("QDX9_Cube_AnimSound::Release(): ScriptManager.Scene\n");
    Noise.Stop();
    WriteLog("QDX9_Cube_AnimSound::Release(): Noise\n");
    Sound.Release();
    WriteLog("QDX9_Cube_AnimSound::Release(): Sound\n");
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
