#include "core/camera.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/keyboard_hook.h"
#include "core/util/scene_name.h"
#include "core/util/str_utils.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/win32/window.h"
#include "present/cube.h"
#include "media/video/avi_class.h"
#include "media/video/bink_struct.h"
#include "present/screen_kind.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The name of the screen without the ".\" its callers put before it.
const char* ScreenName(const char* path) { return std::strlen(path) >= 2 ? path + 2 : ""; }

int ScreenWidth()
{
    const int index = Glb::ResolutionNum >= 0 && Glb::ResolutionNum <= 4 ? Glb::ResolutionNum : 2;
    return Glb::ScreenWidths[index];
}

}  // namespace

void QDX9_Cube::SetEdgeCursors()
{
    QCellArrayClass& cells = ScriptManager.Scene.Cells;
    for (int i = 0; i < cells.Size(); ++i) {
        QCellClass* cell = cells.GetActiveCell(unsigned(i));
        if (!cell) continue;
        // Tested in this order; a later match wins.
        const char* name = cell->cursor.c_str();
        if (std::strstr(name, "Up_Cursor")) cell->CursorTex = Cursor.TexUp;
        if (std::strstr(name, "Down_Cursor")) cell->CursorTex = Cursor.TexDown;
        if (std::strstr(name, "Left_Cursor")) cell->CursorTex = Cursor.TexLeft;
        if (std::strstr(name, "Right_Cursor")) cell->CursorTex = Cursor.TexRight;
    }
}

void QDX9_Cube::ResetActivePredmets()
{
    for (int i = 0; i < ScriptManager.Predmets.Size(); ++i) {
        QPredmetClass* item = ScriptManager.Predmets.GetPredmet(i);
        if (!item || !item->Equals("ACTIVE")) continue;
        item->Set("TRUE");
        const bool hasObjects = item->pSprite || item->pSpriteActive || item->pCursorSprite ||
                                item->pCursorSpriteActive || item->pAnimate;
        if (hasObjects && QPredmetClass::DeleteDisplayObjects) QPredmetClass::DeleteDisplayObjects(*item);
    }
    Cursor.CurrTex = Cursor.TexDefault;
    Cursor.CurrActiveTex = Cursor.TexActive;
    Cursor.DrawTex = Cursor.TexDefault;
    Cursor.isCursorHidden = 0;
    ScriptManager.CursorName = "Default";
}

void QDX9_Cube::ClearFonAVIs()
{
    QAVIArrayClass& fon = SceneMedia.Fon_AVIs;
    // The start queues do not own what they hold: what is deleted leaves them first.
    for (int i = 0; i < fon.Size(); ++i) ForgetAnimation(fon[i]);
    fon.Clear();
}

void QDX9_Cube::QueueAnimSound(QAVIClass* a) { Sound.StartSoundAVIs.Add(a); }

void QDX9_Cube::StopAudioScreenSounds()
{
    // The audio screen's test sounds and music.
    Sound.Sounds.Clear();
    if (!Glb::isOFF_MP3_SOUND) StopMP3("", 0);
}

void QDX9_Cube::ReleaseLeftScreenMedia()
{
    // A puzzle left (or rebuilt) while its part was held gives the clicks back.
    EndPuzzleDrags();
    // The background animations go with the screen.
    ClearFonAVIs();
    Sound.Sounds.DeleteNoFonFinished();
}

int QDX9_Cube::LoadSceneDescription(const char* name)
{
    LastLoadClearedScene = 1;
    if (!ScriptManager.LoadScene(name)) {
        WriteLog("Error ScriptManager.LoadScene(%s)\n", name);
        return 0;
    }
    return 1;
}

void QDX9_Cube::StartLoadScript()
{
    // A script parked by a background animation belongs to the screen being left.
    PendingRunScript = nullptr;
    RunScript = &ScriptManager.Scene.OnLoadScene;
    RunScript->nCurrLine = 0;
    RunScript->pReturnScript = nullptr;
}

void QDX9_Cube::WarmUpFace_FRONT() { WarmUpFace(FRONT, 960, 720); }
void QDX9_Cube::WarmUpFace_LEFTT() { WarmUpFace(LEFTT, 480, 720); }

int QDX9_Cube::LoadScene(const char* name, double yaw, double pitch, QClickViewOffsetStruct* offset)
{
    LastLoadClearedScene = 0;
    // A stored scene's callback belongs to the load that installed it, not to this one.
    pOnAfterLoad = nullptr;
    if (!QScene_IsValidPath("LoadScene", name)) return -1;
    if (Glb::OSVersion == 6 && Glb::hKeyboardHook) {
        UnhookWindowsHookEx(Glb::hKeyboardHook);
        Glb::hKeyboardHook = nullptr;
    }
    SetCursor(nullptr);
    Glb::DebugText[0] = '\0';
    WriteLog("LoadScene(%s): <\n", name);

    StartedSpritesNums.MaxElm = 0;
    Glb::ViewRestriction.Clear();
    Glb::isMyReadDDS = 0;
    ReleaseLeftScreenMedia();
    ReleaseMenu();
    FaceTexScaleX = FaceTexScaleY = 1.0f;
    FacelessAVIsTold.clear();

    if (!LoadSceneDescription(name)) return -1;
    SetEdgeCursors();
    MouseState.isMenuScreen = 0;
    isPuzzleScreen = 0;
    PuzzleFonName[0] = '\0';

    const int number = std::atoi(ScriptManager.CurrScene.c_str());
    if (number != 0 && !LoadCubeFaces(name, number)) return -1;

    pOnRender = &QDX9_Cube::OnRenderCubeScene;
    GetMouseState(&Glb::Mouse_dX, &Glb::Mouse_dY);
    Glb::Mouse_dX = Glb::Mouse_dY = 0;

    if (offset && offset->isSet) {
        Glb::X_x = 2 * (yaw + offset->dx);
        Glb::Y_y = 2 * (pitch + offset->dy);
        offset->isSet = 0;
    } else {
        Glb::X_x = 2 * yaw;
        Glb::Y_y = 2 * pitch;
    }
    // Whatever was clicked before belongs to the screen being left.
    ClickViewOffset.isSet = 0;

    const int w = ScreenWidth();
    Cursor.Pos[0] = float(w / 2);
    Cursor.Pos[1] = float(w / 32 + w * 400 / 1280);
    ResetActivePredmets();
    StartLoadScript();
    D3DXMatrixPerspectiveFovLH(&Glb::matProj, 0.9705651f, 1.6f, 1000.0f, 15000.0f);
    WriteLog("LoadScene(): >\n");
    return 0;
}

int QDX9_Cube::LoadPuzzle(const char* name) { return LoadPuzzleSteps(name, 0); }

int QDX9_Cube::LoadPuzzleSteps(const char* name, int fromSave)
{
    LastLoadClearedScene = 0;
    pOnAfterLoad = nullptr;
    if (!QScene_IsValidPath("LoadPuzzle", name)) return -1;
    SetCursor(nullptr);
    Glb::DebugText[0] = '\0';
    if (!fromSave) WriteLog("LoadPuzzle(%s)\n", name);
    Menu.SaveDateText[0] = '\0';
    StartedSpritesNums.MaxElm = 0;

    const char* screen = ScreenName(name);
    if (ESCInfo.StrESC_Stored_Scena.empty() && QStr_CmpNoCase(screen, "Puzzle_Save") == 0) return -1;

    ReleaseLeftScreenMedia();
    const std::string left = ScriptManager.CurrScene;
    if (!QScreen_IsMenu(left.c_str())) ReleaseMenu();
    if (QStr_CmpNoCase(left.c_str(), "Puzzle_Audio") == 0) StopAudioScreenSounds();
    Glb::isMyReadDDS = 0;

    if (!LoadSceneDescription(name)) return -1;
    SetEdgeCursors();
    isPuzzleScreen = 1;
    PuzzleFonName[0] = '\0';
    // An offset taken on this screen is in its own units, meaningless to the next cube scene.
    ClickViewOffset.isSet = 0;
    D3DXMatrixOrthoOffCenterLH(&Glb::matProj, -5120.0f, 2880.0f, 120.0f, 5120.0f, 1.5f, 15000.0f);

    GetMouseState(&Glb::Mouse_dX, &Glb::Mouse_dY);
    Glb::X_x = 960;
    Glb::Y_y = 720;
    Glb::Mouse_dX = Glb::Mouse_dY = 0;
    if (fromSave) {
        // A save's puzzle is entered with the view centred, whatever the mouse was doing.
        UpdateCubeView();
    } else if (MouseState.isGoTo) {
        const int at = MouseState.GoToIndex >= 0 && MouseState.GoToIndex < 570 ? MouseState.GoToIndex : 0;
        Glb::X_x = MouseState.GoToPath[at][0];
        Glb::Y_y = MouseState.GoToPath[at][1];
    } else if (StepTimer.Counter == 0 && !MouseState.isMouseOff) {
        GetMouseState(&Glb::Mouse_dX, &Glb::Mouse_dY);
    }
    if (!fromSave) {
        D3DXMATRIX view;
        UpdateCameraView(&view, &Glb::X_x, &Glb::Y_y, Glb::Mouse_dX, Glb::Mouse_dY);
        ViewMatrixToWVP(&view, &Glb::matWVP);
    }

    const int w = ScreenWidth();
    Glb::X_x = w / 2;
    Glb::Y_y = w * 400 / 1280;
    Glb::Mouse_dX = Glb::Mouse_dY = 0;
    GetMouseState(&Glb::Mouse_dX, &Glb::Mouse_dY);

    StartLoadScript();
    pOnMouseMove = &QDX9_Cube::OnMouseMove_Puzzle;
    ResetActivePredmets();

    const QScreenKind kind = QScreen_GetKind(screen);
    MouseState.isMenuScreen = kind == QScreenKind::Menu || kind == QScreenKind::NoteBook ? 1 : 0;
    if (kind == QScreenKind::Menu) LoadMenuResources();
    if (Menu.VortexAnimWithAlpha) StartAVIs.Add(Menu.VortexAnimWithAlpha);

    pOnRender = &QDX9_Cube::OnRenderPuzzleScreen;
    isAlphaPuzzle = 0;
    IDirect3DTexture8* front = Env_Cube.textures[FRONT].Get_Texture();
    if (kind == QScreenKind::Alpha) {
        pOnRender = &QDX9_Cube::OnRenderAlphaPuzzleScreen;
        isAlphaPuzzle = 1;
    } else if (kind == QScreenKind::Menu) {
        InstallMenuScreen(screen);
    }
    if (front) {
        if (pOnRender == &QDX9_Cube::OnRenderMenuScreen) {
            ClearTextureRect(front, RECT{0, 760, 1024, 776});
        } else {
            ClearTextureRect(front, RECT{0, 492, 808, 508});
            ClearTextureRect(front, RECT{792, 0, 808, 508});
        }
    }
    if (Glb::OSVersion == 6 && !Glb::hKeyboardHook)
        Glb::hKeyboardHook = SetWindowsHookExA(WH_KEYBOARD_LL, KeyboardHookProc, Glb::hInstance, 0);
    return 0;
}

int QDX9_Cube::LoadCubeFaces(const char* name, int number)
{
    char file[32];
    std::snprintf(file, sizeof file, "%03d.bik", number);
    const BYTE* data = ScriptManager.Scene.ScenePackVideo.GetMemPtr4File(file);
    if (!data) {
        WriteLog("LoadScene(%s): Error!: ScenePackVideo.GetMemPtr4File(%s)==NULL!\n", name, file);
        return 0;
    }
    return DecodeCubeFaces(name, file, data);
}

int QDX9_Cube::DecodeCubeFaces(const char* name, const char* file, const BYTE* data)
{
    auto* film = new QMemPlay_BINK_External_Class(0, data, "", 0, 0, -1, nullptr, 0, 0, file);
    if (film->OpenError || !film->Video) {
        delete film;
        return 0;
    }
    for (int i = 0; i < 6; ++i)
        if (!RenderCubeFacesAVICadr2Texture(&Env_Cube.textures[i], film, i))
            WriteLog("LoadScene(%s): TEX_AVI||TEX_BINK: Error RenderCubeFacesAVICadr2Texture(%d)!\n", name, i);
    delete film;

    // Every face touched once by the device before the first real frame.
    IDirect3DDevice8* device = Glb::g_d3d_device;
    if (device) device->BeginScene();
    WarmUpFace_FRONT();
    WarmUpFace_LEFTT();
    WarmUpFace_RIGHT();
    WarmUpFace_DOWNN();
    WarmUpFace_UPPPP();
    WarmUpFace_BACKK();
    const double diagonals[8][2] = {{1200, 436}, {1200, 1000}, {720, 436}, {720, 1000},
                                    {1680, 436}, {1680, 1000}, {240, 436}, {240, 1000}};
    for (const auto& d : diagonals) RenderCubeAt(d[0], d[1]);
    if (device) device->EndScene();
    return 1;
}

namespace {

// The film's current frame into level 0 of the texture over the frame's rectangle; the
// failures are only logged.
void PutFilmFrame(QAVIClass* film, IDirect3DTexture8* texture, unsigned faceIndex)
{
    QVideoStruct* video = film->Video;
    if (!texture) {
        WriteLog("PutCurrFrame2Tex(%s): Error: Texture==NULL!\n", video->FileName);
        return;
    }
    IDirect3DSurface8* surface = nullptr;
    if (FAILED(texture->GetSurfaceLevel(0, &surface)) || !surface) {
        WriteLog("QAVIClass::PutCurrFrame2Tex(%s): Error Texture->GetSurfaceLevel(0,)!\n", video->FileName);
        return;
    }
    video->PutCurrFrame2Surface(surface, faceIndex, video->VideoRect);
    surface->Release();
}

}  // namespace

int QDX9_Cube::RenderCubeFacesAVICadr2Texture(QTexture* face, QAVIClass* film, int faceIndex)
{
    if (!face || !film || !film->Video) return 0;
    QVideoStruct* video = film->Video;
    // Only a Bink source is stepped frame by frame here; the sixth frame is not advanced past.
    if (auto* bink = dynamic_cast<QBINKStruct*>(video); bink && bink->hBink) {
        BinkDoFrame(bink->hBink);
        if (faceIndex != 5) BinkNextFrame(bink->hBink);
    }
    const LONG frameWidth = video->VideoRect.right;
    const LONG frameHeight = video->VideoRect.bottom;
    if (frameWidth == 1024) {
        PutFilmFrame(film, face->Get_Texture(), unsigned(faceIndex));
        return 1;
    }
    if (frameWidth <= 0 || frameHeight <= 0) {
        WriteLog("RenderCubeFacesAVICadr2Texture(,,%d): Error! frame of %ldx%ld\n", faceIndex, long(frameWidth),
                 long(frameHeight));
        return 0;
    }

    QTexture& work = Anim_Alpha.Tex1024x1024_X8R8G8B8;
    PutFilmFrame(film, work.Get_Texture(), unsigned(faceIndex));
    IDirect3DTexture8* target = face->Get_Texture();
    IDirect3DSurface8* surface = nullptr;
    if (!target || FAILED(target->GetSurfaceLevel(0, &surface)) || !surface) {
        WriteLog("RenderCubeFacesAVICadr2Texture(,,%d): Error cTexture ->GetSurfaceLevel(0,)!\n", faceIndex);
        return 0;
    }
    ID3DXRenderToSurface* rts = Anim_Alpha.pPzzlAlphaRenderToSurface;
    if (!rts || FAILED(rts->BeginScene(surface, nullptr))) {
        WriteLog("RenderCubeFacesAVICadr2Texture(,,%d): Error "
                 "Anim_Alpha.pPzzlAlphaRenderToSurface->BeginScene(CubeFaceSurface)!\n",
                 faceIndex);
        surface->Release();
        return 0;
    }
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    FaceTexScaleX = float(desc.Width) / float(frameWidth) + 1.0f / 1024.0f;
    FaceTexScaleY = float(desc.Height) / float(frameHeight) + 1.0f / 1024.0f;
    if (Glb::Sprite && work.Get_Texture()) {
        const D3DXVECTOR2 scaling(FaceTexScaleX, FaceTexScaleY);
        const D3DXVECTOR2 translation(0.0f, 0.0f);
        Glb::Sprite->Begin();
        Glb::Sprite->Draw(work.Get_Texture(), &video->VideoRect, &scaling, nullptr, 0.0f, &translation, 0xFFFFFFFF);
        Glb::Sprite->End();
    }
    rts->EndScene();
    surface->Release();
    return 1;
}
