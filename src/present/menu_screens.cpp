// The menu screens: their shared resources, the loaders of each screen, the list of saves
// of the load screen, the menu frame with its per-screen elements, and the menu cursor.
// Everything is placed in a 1024-wide frame: u units are drawn at u * W / 1024 pixels.
#include "core/globals.h"
#include "core/log.h"
#include "core/util/str_utils.h"
#include "media/video/avi_class.h"
#include "media/video/video_struct.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/win32/crt_files.h"
#include "platform/win32/file_api.h"
#include "platform/win32/time.h"
#include "present/cube.h"
#include "present/menu.h"
#include "scene/cell.h"
#include "scene/save_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Shared by all objects of the class, so replacing the menu object does not bring the start
// animation back.
int QMenuClass::CommonLoadCount = 0;

QMenuClass::~QMenuClass() { Release(); }

// Frees the objects but does not unregister them: the cube's lists may still hold these
// animations, so ReleaseMenu forgets them first.
void QMenuClass::Release()
{
    // The animations first: each may still be copying into its texture.
    delete PolzunokDDD;
    PolzunokDDD = nullptr;
    delete StartMenuDDD;
    StartMenuDDD = nullptr;
    delete VortexAnimWithAlpha;
    VortexAnimWithAlpha = nullptr;
    delete ConfrmDlgAnim;
    ConfrmDlgAnim = nullptr;
    PolzunokTex.Release();
    StartMenuTex.Release();
    CircleFullTex.Release();
    PreviewTex.Release();
    VortexTex.Release();
    ConfrmDlgDDS.Release();
    FrameTex.Release();
}

void QMenuClass::CommonLoad(const char* baseDir)
{
    const std::string base = baseDir ? baseDir : "";
    // Both textures start from the same picture and serve as targets into which OnRenderMenuScreen
    // copies the two animations' frames. They are separate because both animations can be on
    // screen at once.
    VortexTex.Load((base + "\\Global\\Menu256.jpg").c_str(), D3DFMT_A8R8G8B8, 0);
    StartMenuTex.Load((base + "\\Global\\Menu256.jpg").c_str(), D3DFMT_A8R8G8B8, 0);

    delete VortexAnimWithAlpha;
    VortexAnimWithAlpha =
        new QFon_AVIClass(0, (base + "\\Global\\a_Vortex.bik").c_str(), "", 256, 104, 0, nullptr, 0, 0);
    // The drawing code tests just the pointer and then uses Video, so an animation without Video
    // must not stay here.
    if (VortexAnimWithAlpha->OpenError || !VortexAnimWithAlpha->Video) {
        WriteLog("QMenuClass::CommonLoad(): VortexAnimWithAlpha->OpenError\n");
        delete VortexAnimWithAlpha;
        VortexAnimWithAlpha = nullptr;
    } else {
        VortexAnimWithAlpha->Video->FPS = 20.0f;
    }

    // The count rises on each call, even when the open fails below, so a start animation that
    // failed is not tried again. OnRenderMenuScreen then shows the circle picture instead.
    if (CommonLoadCount++ == 0) {
        StartMenuDDD = new QPlay_BINK_PRELOAD_Class(0, (base + "\\Global\\a_StartMenu.bik").c_str(),
                                                    (base + "\\Global\\Start.wav").c_str(), 0, 0, 0, nullptr, 0, 0);
        if (StartMenuDDD->OpenError || !StartMenuDDD->Video) {
            WriteLog("QMenuClass::CommonLoad(): StartMenuDDD->OpenError\n");
            delete StartMenuDDD;
            StartMenuDDD = nullptr;
        } else {
            StartMenuDDD->Video->FPS = 30.0f;
        }
    }
    StartMenuPos[0] = 248.0f;
    StartMenuPos[1] = 100.5f;
    CircleFullTex.Load((base + "\\Global\\CircleFull.dds").c_str(), D3DFMT_A8R8G8B8, 0);
    SaveDateText[0] = '\0';
}

int Get_FileTime(const char* path, char* out)
{
    out[0] = '\0';
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        WriteLog("Get_FileTime(): Error GetFileAttributesEx(%s)\n", path);
        return 0;
    }
    FILETIME local{};
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local)) {
        WriteLog("Get_FileTime(): Error FileTimeToLocalFileTime()\n");
        return 0;
    }
    SYSTEMTIME t{};
    if (!FileTimeToSystemTime(&local, &t)) {
        WriteLog("Get_FileTime(): Error FileTimeToSystemTime()\n");
        return 0;
    }
    // out must hold 52 characters, as SaveDateText does; a four-digit year gives 17 characters and
    // the terminator.
    std::snprintf(out, 52, "%04u/%02u/%02u[%02u:%02u]", unsigned(t.wYear), unsigned(t.wMonth), unsigned(t.wDay),
                  unsigned(t.wHour), unsigned(t.wMinute));
    return 1;
}

// The list the save reader selects from, so that a position shown is the save loaded.
std::vector<std::string> QMenu_ListSaves()
{
    std::vector<std::string> names;
    // Lists the working directory, so the caller must have changed to the folder of saves. The
    // entries are temporary, so their names can be moved out.
    for (QSavedGameEntry& entry : QSaved_ListSaves(".")) names.push_back(std::move(entry.Name));
    return names;
}

void QDX9_Cube::ReleaseMenu()
{
    // Unregistering must come before Menu.Release, which deletes the animations; the lists could
    // otherwise keep dangling pointers.
    ForgetAnimation(Menu.PolzunokDDD);
    ForgetAnimation(Menu.StartMenuDDD);
    ForgetAnimation(Menu.VortexAnimWithAlpha);
    ForgetAnimation(Menu.ConfrmDlgAnim);
    Menu.Release();
}

void QDX9_Cube::LoadMenuResources()
{
    // The vortex stands for the whole set: while it exists nothing is loaded twice, and if it
    // failed to open the next call loads again.
    if (Menu.VortexAnimWithAlpha) return;
    Menu.CommonLoad(ScriptManager.BaseDir.c_str());
    QPlay_BINK_PRELOAD_Class* start = Menu.StartMenuDDD;
    if (!start) return;
    StartAVIs.Add(start);
    if (start->SoundTrack && start->SoundTrack->isSoundOk()) {
        Sound.StartSoundAVIs.Add(start);
        Sound.Sounds.Add(start->SoundTrack);
        start->SoundTrack->Set_Direction(1000.0);
    } else if (start->SoundTrack) {
        // A track the lists never hold would be nobody's (no sound device).
        delete start->SoundTrack;
        start->SoundTrack = nullptr;
    }
}

void QDX9_Cube::LoadMenuFrame(const char* who)
{
    const std::string& base = ScriptManager.BaseDir;
    Menu.FrameTex.Load_A8R8G8B8((base + "\\Global\\MainMenu.dds").c_str());
    const std::string dialog = base + "\\Global\\ConfrmDlg.dds";
    if (!Menu.ConfrmDlgDDS.Load_A8R8G8B8(dialog.c_str()))
        WriteLog("QDX9_Cube::%s(): Error Menu.ConfrmDlgDDS.Load(%s)!\n", who, dialog.c_str());
}

void QDX9_Cube::OnLoadMenu()
{
    Menu.PreviewTex.Load((ScriptManager.BaseDir + "\\Global\\House.jpg").c_str(), D3DFMT_A8R8G8B8, 0);
    LoadMenuFrame("OnLoadMenu");
}

void QDX9_Cube::OnLoadSave()
{
    IDirect3DTexture8* preview = Menu.PreviewTex.Get_Texture();
    IDirect3DTexture8* stored = StoreLoadInfo.StoredTex;
    if (preview && stored) {
        IDirect3DSurface8* to = nullptr;
        IDirect3DSurface8* from = nullptr;
        // The conditions run in order, so the copy is tried once both surfaces exist, and what
        // gets logged is a failed copy. With no rectangles and no filter the whole picture is
        // copied unscaled.
        if (SUCCEEDED(preview->GetSurfaceLevel(0, &to)) && SUCCEEDED(stored->GetSurfaceLevel(0, &from)) &&
            D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE, 0) != D3D_OK)
            WriteLog("OnLoadSave(): Error D3DXLoadSurfaceFromSurface()!!\n");
        if (to) to->Release();
        if (from) from->Release();
    }
    LoadMenuFrame("OnLoadSave");
}

void QDX9_Cube::OnLoadLoad()
{
    // Loaded first so that the House.jpg preview is in place for the returns below, where there is
    // no save to show.
    OnLoadMenu();
    const std::string& base = ScriptManager.BaseDir;
    // QMenu_ListSaves reads the working directory, so the moves must come first; the process stays
    // in the Saved folder afterwards.
    crt::_chdir(base.c_str());
    if (crt::_chdir(".\\Saved") != 0) {
        StoreLoadInfo.StoredNum = 0;
        Menu.SaveDateText[0] = '\0';
        return;
    }
    const std::vector<std::string> saves = QMenu_ListSaves();
    if (saves.empty()) {
        StoreLoadInfo.StoredNum = 0;
        Menu.SaveDateText[0] = '\0';
        return;
    }
    // The count doubles as the 1-based position of the last save: with 3 saves, StoredNum is 3 and
    // saves.back() is index 2, whose picture and date are shown.
    StoreLoadInfo.StoredNum = int(saves.size());
    const std::string path = base + "\\Saved\\" + saves.back();
    Menu.PreviewTex.Load(path.c_str(), D3DFMT_A8R8G8B8, 0);
    Get_FileTime(path.c_str(), Menu.SaveDateText);
}

void QDX9_Cube::OnLoadVideo()
{
    OnLoadMenu();
    // The Video screen draws these pending values, so they start from the settings in force.
    Video_PendingRes = Glb::ResolutionNum;
    Video_PendingBits = Glb::ScreenBitsNum;
}

void QDX9_Cube::OnLoadAudio()
{
    OnLoadMenu();
    const std::string& base = ScriptManager.BaseDir;
    // Opening the screen again replaces the slider, so the old one is forgotten and deleted before
    // the new one is made.
    ForgetAnimation(Menu.PolzunokDDD);
    delete Menu.PolzunokDDD;
    Menu.PolzunokDDD = new QFon_AVIClass(0, (base + "\\Global\\a_Polzunok.bik").c_str(), "", 0, 100, 0, nullptr, 0, 0);
    if (Menu.PolzunokDDD->OpenError || !Menu.PolzunokDDD->Video) {
        WriteLog("OnLoadAudio(): Menu.PolzunokDDD->OpenError\n");
        delete Menu.PolzunokDDD;
        Menu.PolzunokDDD = nullptr;
    }
    Menu.PolzunokTex.Load((base + "\\Global\\Polzunok.jpg").c_str(), D3DFMT_A8R8G8B8, 0);
}

// Finds the screen by name, ignoring case, and installs its element drawer, the shared mouse
// handler and the frame drawer, then runs its loader. A name outside the table changes nothing.
void QDX9_Cube::InstallMenuScreen(const char* screen)
{
    struct Row {
        const char* screen;
        QOnRenderMenuElementsFunc drawer;
        void (QDX9_Cube::*loader)();
    };
    static const Row kScreens[] = {
        {"Puzzle_Menu", &QDX9_Cube::OnRenderMenuElements_Menu, &QDX9_Cube::OnLoadMenu},
        {"Puzzle_Save", &QDX9_Cube::OnRenderMenuElements_Menu, &QDX9_Cube::OnLoadSave},
        {"Puzzle_Load", &QDX9_Cube::OnRenderMenuElements_Menu, &QDX9_Cube::OnLoadLoad},
        {"Puzzle_Settings", &QDX9_Cube::OnRenderMenuElements_Menu, &QDX9_Cube::OnLoadMenu},
        {"Puzzle_Video", &QDX9_Cube::OnRenderMenuElements_Video, &QDX9_Cube::OnLoadVideo},
        {"Puzzle_Audio", &QDX9_Cube::OnRenderMenuElements_Audio, &QDX9_Cube::OnLoadAudio},
        {"Puzzle_Credits", &QDX9_Cube::OnRenderMenuElements_Menu, &QDX9_Cube::OnLoadMenu},
        {"Puzzle_Text", &QDX9_Cube::OnRenderMenuElements_Text, &QDX9_Cube::OnLoadMenu},
    };
    for (const Row& r : kScreens) {
        if (QStr_CmpNoCase(screen, r.screen) != 0) continue;
        pOnRenderMenuElements = r.drawer;
        pOnMouseMove = &QDX9_Cube::OnMouseMove_Menu;
        pOnRender = &QDX9_Cube::OnRenderMenuScreen;
        (this->*r.loader)();
        return;
    }
}

// ---- The frame ----

namespace {

void DrawPicture(IDirect3DTexture8* texture, const RECT* source, const D3DXVECTOR2& scaling, float x, float y)
{
    // Each picture has its own Begin and End, so the order of calls is the order of layers, and
    // callers must not have a Begin open.
    ID3DXSprite* sprite = Glb::Sprite;
    if (!texture || !sprite) return;
    const D3DXVECTOR2 at(x, y);
    sprite->Begin();
    sprite->Draw(texture, source, &scaling, nullptr, 0.0f, &at, 0xFFFFFFFF);
    sprite->End();
}

}  // namespace

float QDX9_Cube::MenuScale() const
{
    // 1.25 for a viewport 1280 wide, 0.78125 for 800, and 1 without a layout.
    return float(pLayout ? pLayout->ViewportFull.Width : 1024) / 1024.0f;
}

void QDX9_Cube::MenuCursorPoint(int* cx, int* cy) const
{
    // The inverse of the drawing scale, rounded to the nearest unit: at scale 1.25, X_x 640
    // becomes 512. Cell tests need it because they are made in 1024-wide units.
    const double s = MenuScale();
    *cx = int(std::floor(Glb::X_x / s + 0.5));
    *cy = int(std::floor(Glb::Y_y / s + 0.5));
}

void QDX9_Cube::OnRenderMenuScreen(int toTexture)
{
    IDirect3DDevice8* device = Glb::g_d3d_device;
    if (!device || !pLayout) return;
    // The scene's animations into the FRONT face texture, as on a puzzle screen.
    BeginAnimationPass(toTexture);
    if (QScenaAVIsClass* avis = ScenaAVIs()) {
        // The scene's AVI holder is asked for again after the first list, since advancing that
        // list may change or remove the holder.
        AdvanceList(avis->Play_AVIs, false, false);
        if ((avis = ScenaAVIs())) AdvanceList(avis->Fon_AVIs, true, false);
    }
    device->SetViewport(&pLayout->ViewportFull);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0);

    if (Glb::DirectInputMouse) GetMouseState(&Glb::Mouse_dX, &Glb::Mouse_dY);
    // Moves the pointer before MenuCursorPoint reads it, so highlights and cursor use this frame's
    // position.
    if (const QOnMouseMoveFunc move = pOnMouseMove) (this->*move)(&Glb::X_x, &Glb::Y_y, Glb::Mouse_dX, Glb::Mouse_dY);
    const float s = MenuScale();
    D3DXVECTOR2 scale(s, s);
    int cx = 0, cy = 0;
    MenuCursorPoint(&cx, &cy);

    DrawPicture(Menu.PreviewTex.Get_Texture(), nullptr, scale, 256 * s, 124 * s);
    if (Menu.SaveDateText[0]) {
        SIZE extent{};
        Font.GetTextExtent(Menu.SaveDateText, &extent);
        // Centred on u 512: at scale 1.25 a text 170 pixels wide starts at 640 - 85 = 555.
        Font.DrawText(float(int(512 * s - float(extent.cx / 2))), float(int(385 * s)), 0xE6DCDCDC, Menu.SaveDateText);
    }
    if (QFon_AVIClass* vortex = Menu.VortexAnimWithAlpha) {
        vortex->ShowNextFrame2Texture(0, 0, Menu.VortexTex.Get_Texture(), CurrFrameTime);
        // With its default of 2, AnimScale doubles the video on top of the screen scale, giving
        // 2.5 at 1280. The corner is rounded to a pixel: a Y of 104 at scale 0.78125 is 81.25,
        // drawn at 81.
        const D3DXVECTOR2 twice(Menu.AnimScale[0] * s, Menu.AnimScale[1] * s);
        DrawPicture(Menu.VortexTex.Get_Texture(), &vortex->Video->VideoRect, twice,
                    std::floor(vortex->X * s + 0.5f), std::floor(vortex->Y * s + 0.5f));
    }
    if (pOnRenderMenuElements) (this->*pOnRenderMenuElements)(s, &scale);

    QSpriteArrayClass& active = SceneMedia.ActiveSprites;
    for (int i = 0; i < active.Size(); ++i) {
        auto* sprite = dynamic_cast<QActiveSpriteClass*>(active[i]);
        if (!sprite) continue;
        // Sprite and cell are paired by index, so both lists must keep the same order; a skipped
        // sprite still uses up its index.
        QCellClass* cell = ScriptManager.Scene.Cells.GetActiveCell(unsigned(i));
        IDirect3DTexture8* texture =
            cell && cell->isPointInCell(cx, cy) ? sprite->ActiveSpriteTex : sprite->SpriteTex;
        DrawPicture(texture, nullptr, scale, sprite->DestRect.left * s, sprite->DestRect.top * s);
    }

    if (QFon_AVIClass* dialog = Menu.ConfrmDlgAnim) {
        if (dialog->Video && dialog->Video->NumFrames > 0) {
            // The dialog shows a still: frame 0 is copied over the dialog picture before drawing.
            dialog->Video->SetCurrFrame(0);
            dialog->PutCurrFrame2Tex(Menu.ConfrmDlgDDS.Get_Texture(), 0, nullptr);
        }
        DrawPicture(Menu.ConfrmDlgDDS.Get_Texture(), nullptr, scale, 321 * s, 253 * s);
    }

    const float sx = Menu.StartMenuPos[0] * s, sy = Menu.StartMenuPos[1] * s;
    if (QPlay_BINK_PRELOAD_Class* start = Menu.StartMenuDDD) {
        start->ShowNextFrame2Texture(0, 0, Menu.StartMenuTex.Get_Texture(), CurrFrameTime);
        const D3DXVECTOR2 twice(Menu.AnimScale[0] * s, Menu.AnimScale[1] * s);
        DrawPicture(Menu.StartMenuTex.Get_Texture(), &start->Video->VideoRect, twice, sx, sy);
    } else {
        const RECT circle{0, 0, 512, 512};
        DrawPicture(Menu.CircleFullTex.Get_Texture(), &circle, scale, sx, sy);
    }
    // Deleted after its last frame has been drawn; from the next frame the circle takes its place
    // at the same position, and Render stops withholding the mouse.
    if (Menu.StartMenuDDD && Menu.StartMenuDDD->isLooped) {
        ForgetAnimation(Menu.StartMenuDDD);
        delete Menu.StartMenuDDD;
        Menu.StartMenuDDD = nullptr;
        Menu.StartMenuTex.Release();
    }

    const RECT frame{0, 0, 1024, 768};
    DrawPicture(Menu.FrameTex.Get_Texture(), &frame, scale, 0.0f, 0.0f);

    const float top = float(pLayout->ViewportPicture.Y);
    SIZE extent{};
    Font.GetTextExtent("V 1.04", &extent);
    // Sits in the band above the picture: with a band of 32 and a text 16 high, x is 10 and y is
    // 8.
    Font.DrawText(float(int(top / 3.0f)), float(int((top - float(extent.cy)) / 2.0f)), 0xFFC8C8C8, "V 1.04");

    Cursor.Pos[0] = float(Glb::X_x);
    Cursor.Pos[1] = float(Glb::Y_y);
    if (!Cursor.isCursorHidden) CheckAndDrawMenuCursor();
}

void QDX9_Cube::OnRenderMenuElement(QSpriteClass* sprite, float s, D3DXVECTOR2* scale)
{
    // A null entry is skipped, so callers may pass a list slot unchecked. DestRect is in 1024-wide
    // units and is scaled here.
    if (!sprite) return;
    DrawPicture(sprite->SpriteTex, nullptr, *scale, sprite->DestRect.left * s, sprite->DestRect.top * s);
}

void QDX9_Cube::OnRenderMenuElements_Menu(float s, D3DXVECTOR2* scale)
{
    QSpriteArrayClass& sprites = SceneMedia.Sprites;
    for (int i = 0; i < sprites.Size(); ++i) OnRenderMenuElement(sprites[i], s, scale);
}

void QDX9_Cube::OnRenderMenuElements_Video(float s, D3DXVECTOR2* scale)
{
    QSpriteArrayClass& sprites = SceneMedia.Sprites;
    // Relies on the fixed order of the scene's sprites: 0, 8 and 9 are drawn regardless of the
    // settings, 1 or 2 by the pending bits, and 3 to 7 by the pending resolution. Resolution 2
    // with nonzero bits draws 0, 2, 5, 8 and 9.
    OnRenderMenuElement(sprites[0], s, scale);
    OnRenderMenuElement(sprites[Video_PendingBits != 0 ? 2 : 1], s, scale);
    if (Video_PendingRes >= 0 && Video_PendingRes <= 4) OnRenderMenuElement(sprites[3 + Video_PendingRes], s, scale);
    OnRenderMenuElement(sprites[8], s, scale);
    OnRenderMenuElement(sprites[9], s, scale);
}

void QDX9_Cube::OnRenderMenuElements_Audio(float s, D3DXVECTOR2* scale)
{
    OnRenderMenuElements_Menu(s, scale);
    QFon_AVIClass* slider = Menu.PolzunokDDD;
    if (!slider || !slider->Video) return;
    const int volumes[3] = {Glb::Sound_MP3Volume, Glb::Sound_Volume, Glb::Env_Volume};
    const float ys[3] = {254, 336, 418};
    RECT source = slider->Video->VideoRect;
    source.right -= 1;
    source.bottom -= 1;
    for (int i = 0; i < 3; ++i) {
        // One slider frame per 5 steps of volume: 60 shows frame 12, and 63 does too. A frame
        // outside the video is not copied.
        const int k = volumes[i] / 5;
        if (k >= 0 && unsigned(k) < slider->Video->NumFrames) {
            slider->Video->SetCurrFrame(unsigned(k));
            slider->PutCurrFrame2Tex(Menu.PolzunokTex.Get_Texture(), unsigned(k), &slider->Video->VideoRect);
        }
        // The three sliders share one texture, so each must be drawn before the next frame is
        // copied into it.
        DrawPicture(Menu.PolzunokTex.Get_Texture(), &source, *scale, 358 * s, ys[i] * s);
    }
}

void QDX9_Cube::OnRenderMenuElements_Text(float s, D3DXVECTOR2* scale)
{
    QSpriteArrayClass& sprites = SceneMedia.Sprites;
    OnRenderMenuElement(sprites[0], s, scale);
    // Sprite 1 stands for subtitles on, sprite 2 for off.
    OnRenderMenuElement(sprites[Glb::isSubTitresOn ? 1 : 2], s, scale);
}

void QDX9_Cube::CheckAndDrawMenuCursor()
{
    int cx = 0, cy = 0;
    MenuCursorPoint(&cx, &cy);
    DrawCursorForCellAt(cx, cy);
}
