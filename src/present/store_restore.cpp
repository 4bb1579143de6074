// The stored scene: the running scene turned into StoreLoadInfo when the player leaves it
// for the menu or the notebook, and turned back into a running scene from there or from a
// save game.
#include "core/globals.h"
#include "core/log.h"
#include "core/util/str_utils.h"
#include "media/scena_sprites.h"
#include "media/sound/sound_track.h"
#include "media/sprite.h"
#include "media/video/avi_class.h"
#include "platform/d3dx8/d3dx8.h"
#include "present/cube.h"

#include <cstring>
#include <string>

namespace {

// The screens whose load script runs again when they are resumed, their media put back by
// the after-load callback once the scripts have run out. Their names come without ".\".
bool IsReloadedWithScript(const char* name)
{
    // The whole name has to match: "022" is found, a longer name that begins with it is not.
    static const char* const kNames[] = {"022", "023", "024", "025", "026", "027", "150", "233", "234"};
    for (const char* n : kNames)
        if (QStr_CmpNoCase(name, n) == 0) return true;
    return false;
}

// Skips the first two characters whatever they are, so ".\022" gives "022". The result points into
// the string's own buffer, so the path must stay alive and unchanged while the name is in use.
const char* WithoutDotSlash(const std::string& path) { return path.size() >= 2 ? path.c_str() + 2 : ""; }

bool HasPuzzlePrefix(const char* name) { return QStr_FindNoCase(name, "Puzzle_") != nullptr; }

bool Contains(const QNumsArrayClass& nums, WORD value)
{
    for (int i = 0; i < nums.MaxElm; ++i)
        if (nums.NumsArray[i] == value) return true;
    return false;
}

}  // namespace

void QDX9_Cube::Store_Scene_2_ESC(int withScreenshot)
{
    // Fills StoreLoadInfo from the live scene. The scene name and the view position are taken from
    // ESCInfo, so that must be set before the call.
    ScriptManager.StoreScenaCellsCondition();
    StoreLoadInfo.Clear();
    // Load(0) answers 0 at once for this number, so the scene stored here is not taken for a
    // chosen save game; it comes back through Load with isESC set.
    StoreLoadInfo.StoredNum = 0;

    // Each started sprite once, in the order of its first start.
    StartedSpritesNumsTmp.MaxElm = 0;
    for (int i = 0; i < StartedSpritesNums.MaxElm; ++i)
        if (!Contains(StartedSpritesNumsTmp, StartedSpritesNums.NumsArray[i]))
            StartedSpritesNumsTmp.Add(StartedSpritesNums.NumsArray[i]);
    // The list without repeats replaces the live one as well: starts of 5, 7, 5 leave 5, 7 here
    // and in ShownSprites below.
    StartedSpritesNums.Copy(StartedSpritesNumsTmp);

    QStoreLoadInfoStruct& info = StoreLoadInfo;
    info.StoredScene = ESCInfo.StrESC_Stored_Scena;
    info.X_x = ESCInfo.ESC_X_x;
    info.Y_y = ESCInfo.ESC_Y_y;
    info.Fon = PuzzleFonName;
    info.ViewRestriction = Glb::ViewRestriction;

    QAVIArrayClass& fon = SceneMedia.Fon_AVIs;
    for (int i = 0; i < fon.Size(); ++i) {
        QAVIClass* a = fon[i];
        // A sprite's animation comes back with its sprite.
        if (!a || dynamic_cast<QAlphaSpriteAVIClass*>(a)) continue;
        // A background film that has ended goes to a list of its own, because the restore opens it
        // and suspends it at once instead of passing it to LoadFonAVI.
        auto* background = dynamic_cast<QFon_AVIClass*>(a);
        if (background && background->isEnded)
            info.FonSuspendAnims.push_back(a->numAVI);
        else
            info.FonAnims.push_back(a->numAVI);
    }
    for (int i = 0; i < StartedSpritesNums.MaxElm; ++i) info.ShownSprites.push_back(StartedSpritesNums.NumsArray[i]);

    Sound.Sounds.DeleteNoFonFinished();
    for (int i = 0; i < Sound.Sounds.Size(); ++i) {
        QSoundTrackClass* track = Sound.Sounds[i];
        if (!track || !track->isFon) continue;
        const std::string name = track->TrackName;
        // The name is the key of both maps: two tracks of one name are listed twice but share the
        // values of the later one.
        info.Fon_Loop_Sounds.push_back(name);
        info.Fon_Loop_SoundsVolume[name] = track->Volume;
        // The direction is kept halved, 480 as 240, and the restore hands StartSound this halved
        // value without doubling it. A change of scale has to be made on both sides.
        info.Fon_Loop_SoundsDirection[name] = track->Direction / 2;
    }
    Sound.BkgndSounds.DeleteNoFonFinished();
    for (int i = 0; i < Sound.BkgndSounds.Size(); ++i) {
        QSoundTrackClass* track = Sound.BkgndSounds[i];
        if (!track || !track->isFon) continue;
        const std::string name = track->TrackName;
        info.BackgroundSounds.push_back(name);
        info.BackgroundSoundsVolume[name] = track->Volume;
    }
    for (int i = 0; i < Sound.MP3Players.Size(); ++i) {
        QMP3PlayerClass* mp3 = Sound.MP3Players[i];
        if (!mp3 || mp3->Growing == -1) continue;
        const std::string name = mp3->theFileName;
        info.MP3_Sounds.push_back(name);
        info.MP3_SoundsVolume[name] = mp3->Volume;
        // With the position stored, the restore can start the music where it was left instead of
        // at its beginning.
        info.MP3_SoundsPosition[name] = int(mp3->GetPosition());
    }
    // With the noise off the name stays as Clear left it; the restore starts the noise only for a
    // name that is not empty.
    if (Noise.isOn) {
        info.NoiseBlockName = Noise.NoiseBlockName;
        info.NoiseBlock_MP3Volume = Noise.Noise_MP3Volume;
    }
    if (NoteBook.EnabledScreenNums.MaxElm > 0) info.NoteBookScreenNums.Copy(NoteBook.EnabledScreenNums);

    if (withScreenshot && info.StoredTex) TakeStoredScreenshot();
}

void QDX9_Cube::TakeStoredScreenshot()
{
    // Draws the screen at width 1024 into ScreenDumpTex and scales the middle of its picture into
    // StoredTex. The caller must have made sure that StoredTex exists, since it is used below
    // without a test.
    WriteLog("Store_Scene_2_ESC: pred ScreenShot();\n");
    QScreenLayoutStruct layout1024{};
    layout1024.Init(1024);
    CopyScreen2Texture(&layout1024);
    WriteLog("Store_Scene_2_ESC: aftr ScreenShot();\n");

    // The centred square of the picture band, its side the band's height.
    const D3DVIEWPORT8& band = layout1024.ViewportPicture;
    // A band 1024 wide and 640 high at X 0 gives side 640 and left (1024 - 640) / 2 = 192, so the
    // square runs from 192 to 832.
    const LONG side = LONG(band.Height);
    const LONG left = (LONG(band.Width) - side) / 2 + LONG(band.X);
    const RECT square{left, LONG(band.Y), left + side, LONG(band.Y) + side};

    IDirect3DSurface8* dump = nullptr;
    IDirect3DTexture8* dumpTex = ScreenDumpTex.Get_Texture();
    // GetSurfaceLevel hands out a counted reference. Each way out from here on has to release what
    // it got: dump alone when the second call fails, both after the copy.
    if (!dumpTex || FAILED(dumpTex->GetSurfaceLevel(0, &dump)) || !dump) {
        WriteLog("Store_Scene_2_ESC(): Error ScreenDumpTex.Get_Texture()->GetSurfaceLevel(0,&ScreenDumpTex)!!\n");
        return;
    }
    IDirect3DSurface8* stored = nullptr;
    if (FAILED(StoreLoadInfo.StoredTex->GetSurfaceLevel(0, &stored)) || !stored) {
        WriteLog("Store_Scene_2_ESC(): Error StoreLoadInfo.StoredTex->GetSurfaceLevel(0,&Surf)!!\n");
        dump->Release();
        return;
    }
    // The null destination rectangle means the whole surface, so the square is scaled to whatever
    // size StoredTex has.
    if (FAILED(D3DXLoadSurfaceFromSurface(stored, nullptr, nullptr, dump, nullptr, &square, D3DX_DEFAULT, 0)))
        WriteLog("Store_Scene_2_ESC(): Error D3DXLoadSurfaceFromSurface()!!\n");
    stored->Release();
    dump->Release();
}

int QDX9_Cube::Load(int isESC)
{
    // Both halves answer 1 even when the scene fails, because the main menu is then brought up
    // instead. The answer 0 is left for a call without a save game number. The loaders called here
    // count 0 as success.
    if (isESC) {
        const std::string& stored = ESCInfo.StrESC_Stored_Scena;
        const char* name = WithoutDotSlash(stored);
        int loaded;
        // Puzzle_105 is tested before the general prefix, which would match it too and send it
        // down the route without the after-load callback.
        if (QStr_CmpNoCase(name, "Puzzle_105") == 0) {
            loaded = LoadPuzzle(stored.c_str());
            // Set only after a successful load and before Run_Script, since the callback is due
            // once the scripts have run out.
            if (loaded == 0) pOnAfterLoad = &QDX9_Cube_AnimSound::RestoreStoredAfterLoad;
        } else if (IsReloadedWithScript(name)) {
            loaded = LoadScene(stored.c_str(), ESCInfo.ESC_X_x, ESCInfo.ESC_Y_y, nullptr);
            if (loaded == 0) pOnAfterLoad = &QDX9_Cube_AnimSound::RestoreStoredAfterLoad;
        } else if (HasPuzzlePrefix(name)) {
            // On return from Escape an ordinary puzzle starts again through its script; this
            // branch puts nothing back from StoreLoadInfo.
            loaded = LoadPuzzle(stored.c_str());
        } else {
            loaded = LoadScene(stored.c_str(), ESCInfo.ESC_X_x, ESCInfo.ESC_Y_y, nullptr);
            if (loaded == 0) {
                // A cube scene takes the opposite route: its stored state is put back directly,
                // and the return skips Run_Script.
                Restore_Stored_Scene();
                return 1;
            }
        }
        if (loaded != 0) {
            ShowMenuAfterFailedLoad(stored.c_str());
            return 1;
        }
        Run_Script();
        return 1;
    }

    if (StoreLoadInfo.StoredNum == 0) return 0;
    Glb::isMyReadDDS = 0;
    // The number is carried around Clear, so that ScriptManager.Load finds it in a structure
    // otherwise emptied of the previous scene.
    const int number = StoreLoadInfo.StoredNum;
    StoreLoadInfo.Clear();
    StoreLoadInfo.StoredNum = number;
    ScriptManager.Load(StoreLoadInfo);

    // A copy, so that the name pointer below stays good even if StoreLoadInfo changes during the
    // load.
    const std::string scene = StoreLoadInfo.SceneToLoad;
    const char* name = WithoutDotSlash(scene);
    int loaded;
    if (QStr_CmpNoCase(name, "Puzzle_105") == 0) {
        loaded = LoadPuzzleSteps(scene.c_str(), 1);
        if (loaded == 0) pOnAfterLoad = &QDX9_Cube_AnimSound::RestoreStoredAfterLoad;
    } else if (IsReloadedWithScript(name)) {
        loaded = LoadScene(scene.c_str(), StoreLoadInfo.X_x, StoreLoadInfo.Y_y, nullptr);
        if (loaded == 0) pOnAfterLoad = &QDX9_Cube_AnimSound::RestoreStoredAfterLoad;
    } else {
        // Unlike on Escape, an ordinary puzzle from a save game is also restored directly, without
        // its script being run from here.
        loaded = HasPuzzlePrefix(name) ? LoadPuzzle(scene.c_str())
                                       : LoadScene(scene.c_str(), StoreLoadInfo.X_x, StoreLoadInfo.Y_y, nullptr);
        if (loaded == 0) {
            Restore_Stored_Scene();
            return 1;
        }
    }
    if (loaded != 0) {
        ShowMenuAfterFailedLoad(scene.c_str());
        return 1;
    }
    Run_Script();
    return 1;
}

void QDX9_Cube::ShowMenuAfterFailedLoad(const char* scene)
{
    // Nothing of the scene that failed may run: its script, its callback. The main menu
    // comes up as at start-up; the scene stored by Escape stays stored.
    WriteLog("Load(): Error the scene \"%s\" did not load: the main menu is shown\n", scene);
    RunScript = nullptr;
    pOnAfterLoad = nullptr;
    if (LoadPuzzle(".\\Puzzle_Menu") < 0) return;
    Run_Script();
}

void QDX9_Cube::Restore_Stored_Scene()
{
    // The load may have left a script waiting. It is dropped first, so that it cannot run over the
    // state put back below.
    RunScript = nullptr;
    const QStoreLoadInfoStruct& info = StoreLoadInfo;
    if (!info.Fon.empty()) Load_Puzzle_Background(info.Fon.c_str());

    Glb::ViewRestriction.Clear();
    if (info.ViewRestriction.isOn) Glb::ViewRestriction = info.ViewRestriction;

    for (int n : info.FonAnims) LoadFonAVI(n);
    for (int n : info.FonSuspendAnims) LoadSuspendedFonAVI(n);

    // Both lists are emptied before the sprites are shown again, so no number from before the
    // restore stays in them.
    StartedSpritesNums.MaxElm = 0;
    StartedSpritesNumsTmp.MaxElm = 0;
    for (int n : info.ShownSprites) {
        QSpriteClass* sprite = SceneMedia.Sprites[n];
        if (!sprite) continue;
        // The ending of the file name decides which of the two ways of showing a sprite is used;
        // the stored number alone does not tell.
        if (QStr_FindNoCase(sprite->FileName, "_a.bik"))
            ShowAlphaSprite(n);
        else
            ShowSprite(n);
    }

    for (const std::string& name : info.Fon_Loop_Sounds) {
        // A name without an entry in a map gets volume 0 and direction 0 instead of stopping the
        // restore.
        const auto volume = info.Fon_Loop_SoundsVolume.find(name);
        const auto direction = info.Fon_Loop_SoundsDirection.find(name);
        StartSound(name.c_str(), direction != info.Fon_Loop_SoundsDirection.end() ? double(direction->second) : 0.0,
                   volume != info.Fon_Loop_SoundsVolume.end() ? volume->second : 0, 1);
    }
    for (const std::string& name : info.BackgroundSounds) {
        const auto volume = info.BackgroundSoundsVolume.find(name);
        StartBackgroundSound(name.c_str(), volume != info.BackgroundSoundsVolume.end() ? volume->second : 0);
    }
    for (const std::string& name : info.MP3_Sounds) {
        const auto volume = info.MP3_SoundsVolume.find(name);
        const auto position = info.MP3_SoundsPosition.find(name);
        StartMP3(name.c_str(), volume != info.MP3_SoundsVolume.end() ? volume->second : 0, 0,
                 position != info.MP3_SoundsPosition.end() ? position->second : 0);
    }
    if (!info.NoiseBlockName.empty()) Noise.Start(info.NoiseBlockName.c_str(), info.NoiseBlock_MP3Volume, Glb::hWnd);
    if (info.NoteBookScreenNums.MaxElm > 0) NoteBook.EnabledScreenNums.Copy(info.NoteBookScreenNums);
    ScriptManager.LoadScenaCellsCondition();
}

void QDX9_Cube::LoadSuspendedFonAVI(int n)
{
    // A film already in the list is left as it is, so one number is not opened twice.
    if (QAVI_FindIndex(SceneMedia.Fon_AVIs, n, false) >= 0) return;
    QFon_AVIClass* avi = OpenFonAVI(n, "LoadFonAVISuspended");
    if (!avi) return;
    // Suspended before it joins the list, so that nothing walking Fon_AVIs meets it running.
    avi->Suspend();
    SceneMedia.Fon_AVIs.Add(avi);
}
