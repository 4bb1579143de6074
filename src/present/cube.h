// The third class level of the main object: the frame, the screens and everything the
// player sees besides the cube and the media.
#pragma once
#include "core/mesh.h"
#include "core/texture.h"
#include "core/util/nums_array.h"
#include "platform/d3dx8/d3dx8_core.h"
#include "media/cube_anim_sound.h"
#include "present/menu.h"
#include "media/sprite.h"

#include <map>
#include <set>
#include <string>

class QDX9_Cube;
class QAVIArrayClass;
class QAVIClass;
class QCellClass;
class QPredmetsPanelClass;
class QSpriteClass;
class QPredmetClass;
class QPlay_AVIClass;
class QScriptManagerClass;
class QScenaAVIsClass;

// The handlers the frame calls through: a render handler draws the current screen (with
// toTexture 1 into a texture instead of the frame); the after-load callback runs once when
// the scripts of a reloaded scene have run out. Frames and Escape recognise the kind of
// screen by which handler is installed.
using QOnRenderFunc = void (QDX9_Cube::*)(int toTexture);
using QOnAfterLoadFunc = void (QDX9_Cube::*)();
// The element drawer of a menu screen: s = screen width / 1024 and the vector (s, s).
using QOnRenderMenuElementsFunc = void (QDX9_Cube::*)(float s, D3DXVECTOR2* scale);

// The render target of the alpha puzzle layer and the carrier textures into which
// animation frames are copied before they are drawn.
struct GameAnimateWithAlphaStruct {
    GameAnimateWithAlphaStruct() = default;
    GameAnimateWithAlphaStruct(const GameAnimateWithAlphaStruct&) = delete;
    GameAnimateWithAlphaStruct& operator=(const GameAnimateWithAlphaStruct&) = delete;
    ~GameAnimateWithAlphaStruct();

    // Loads the render target, its surface and render-to-surface object, then the carriers.
    void Load();
    // Frees everything; can be called again.
    void Release();

    ID3DXRenderToSurface* pPzzlAlphaRenderToSurface = nullptr;
    QTexture TexPzzlAlphaRender;
    IDirect3DSurface8* PzzlAlphaRenderSurf = nullptr;
    QTexture Tex512x512_X8R8G8B8_Black;
    QTexture Tex1024x1024_X8R8G8B8;
    QTexture Tex512x512[9];
    QTexture Tex256x256[4];
    QTexture Tex128x128[4];
    QTexture Tex64x64[4];
    QTexture Tex32x32[8];
    QTexture Tex16x16[8];
    QTexture Tex4NotebookBINKGlow;
    int CurrTexCounters[7] = {};

    // The next free texture of the size class of the animation's frame, or null when the
    // class is used up in this frame.
    QTexture* GetCurrTex4AVI(const QAVIClass* a);
    void ResetCurrTex4AVI();
    // Records that the animation uses the pool texture; true when another had it before,
    // so that the texture holds another picture.
    bool TakePoolTex(const QTexture* texture, const QAVIClass* a);
    std::map<const QTexture*, const QAVIClass*> PoolOwners;  // pointers only compared
};

// The page picture of the notebook: empty, hidden and not loaded until a page is shown.
class QNoteBookPageSprite : public QSpriteClass {
public:
    QNoteBookPageSprite() : QSpriteClass(D3DFMT_X8R8G8B8, 0, 0, 0, nullptr) {}
};

// The notebook screen's state: its page picture and file, its directory, the page shown
// and the notebook screens the player has enabled.
class QNoteBookClass {
public:
    QNoteBookClass();
    virtual ~QNoteBookClass() = default;
    // Releases the page picture and forgets its file.
    void Release();
    // Copies the page at CurrPage (kept within the enabled screens) into the target's page
    // rectangle; with no screen enabled, the first sprite of the scene shown instead.
    void Show(QScriptManagerClass* scriptManager, IDirect3DTexture8* target);

    QNoteBookPageSprite PageSprite;
    std::string PageFileName;
    std::string NoteBookDir;
    unsigned int CurrPage = 0;
    QNumsArrayClass EnabledScreenNums{100};
    // The scene sprites the empty notebook takes its picture from.
    QSpriteArrayClass* pSceneSprites = nullptr;
};

struct QClickViewOffsetStruct {
    double dx = 0.0;
    double dy = 0.0;
    int isSet = 0;
};

class QDX9_Cube : public QDX9_Cube_AnimSound {
public:
    QDX9_Cube();
    ~QDX9_Cube() override;
    void Release() override;
    int RestoreScreen() override;
    int InitScriptManager() override;
    void Init() override;
    void PostRender() override;
    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Renders the current screen once more into ScreenDumpTex, with that layout (null: the
    // own one) and without the cursor. 1 on success.
    int CopyScreen2Texture(QScreenLayoutStruct* layout) override;
    // The restore of a stored scene hands the notebook's enabled screens up to here.
    void SetEnabledNoteBookScreens(const QNumsArrayClass& screens) override;

    // One frame: FALSE only when a lost device could not be rebuilt.
    BOOL Render();
    // ---- Films ----
    void InstallFullScrAnimHandler() override;
    // The film half of PostRender, for the logo's own loop.
    void PostPresent_4FullAnim();
    // Up to four subtitle lines of the frame, centred below the picture band.
    void DrawSubTitres(int frame);
    void PlayLogoAnimation();
    // The render handler of the screen and the overlay of the frame over it.
    void RenderScene() override;
    // One step of the running wait: fades, cross-fade, cursor travel; at its end the script
    // goes on.
    void OnFadeStep();

    // Scene switching: 0 on success, -1 on failure; the new scene's load script becomes
    // the running script without being run.
    int LoadPuzzle(const char* name);
    // yaw and pitch in script units; a set offset (of the click that led here) is added
    // once and cleared.
    int LoadScene(const char* name, double yaw, double pitch, QClickViewOffsetStruct* offset);
    // Resumes the scene stored by Escape (TRUE) or the selected save game (FALSE).
    int Load(int isESC);
    // Stores the current scene in StoreLoadInfo, with a screenshot when asked.
    void Store_Scene_2_ESC(int withScreenshot);
    // Restarts the stored media of the scene that has just been loaded, without its script.
    void Restore_Stored_Scene();
    // Escape's keyboard and the end of the game.
    void Exit() override;
    // The puzzle background picture of the current screen (the script level draws it).
    virtual void Load_Puzzle_Background(const char* path) { (void)path; }
    // LoadPuzzle, or with fromSave 1 the inline load of a save's puzzle: no log line of its
    // own and the camera put straight at the centre.
    int LoadPuzzleSteps(const char* name, int fromSave);

    // ---- The frame overlays: the open inventory panel, the notebook opening animation ----
    void OnRenderPredmetsPanel();
    D3DXMATRIX OnMouseMove_PredmetsPanel(double* px, double* py, int dX, int dY);
    void DrawPredmetAnimate(QAVIClass* a);
    void DrawPredmetDescription(QPredmetClass* item);
    void DrawNoteBookBINK();
    // The overlay step of a frame: the panel when open, else the notebook animation.
    void DrawFrameOverlay();
    // Starts the notebook opening animation: 2 when it started, 0 when not.
    int PlayNotebookBINK();

    // The render handlers.
    void OnRenderCubeScene(int toTexture);
    void OnRenderPuzzleScreen(int toTexture);
    void OnRenderAlphaPuzzleScreen(int toTexture);
    void OnRenderMenuScreen(int toTexture);
    void OnRenderFullScrAnim(int toTexture);
    // Until the screens have their own handlers, every screen shows the panorama.
    void OnRenderStandIn(int toTexture);

    // The animation pass and the alpha puzzle layer's animations.
    void UpdateAVICadrs2Textures(int toTexture);
    void RenderPuzzleAVIs();
    // The frame drawers of puzzle screens: the end frame burnt into the alpha layer, the
    // current frame over the picture, and frame n for the built-in puzzles.
    void DrawAVICadr2PuzzleTex(QAVIClass* a);
    void DrawAVICadr2PuzzleSprite(QAVIClass* a);
    void DrawAVICadr(QAVIClass* a, unsigned n) override;
    // The direction cursors of the cells of the loaded screen.
    void SetCellsCursors();

    // The passes of the cube-scene frame.
    D3DXMATRIX* UpdateCubeView();
    void RenderAlphaAnimates3D();
    HRESULT RenderAlphaAnimateCadr3D(QAVIClass* a, int sameFrame);
    HRESULT RenderAlphaMovedAnimateCadr3D(QAVIClass* a, int sameFrame);
    // Finds the cell under the cursor (KeyCell) and draws the cursor for it.
    void CheckAndDrawCursor();
    // KeyCell := the cell at the point (cell space); the cursor drawn for it: an exit cell's
    // own cursor, the active cursor over any other cell, the current one elsewhere.
    void DrawCursorForCellAt(int x, int y);

    // The cursor in the cell space of the screen shown: the menu row only when asked.
    void CellSpacePoint(int useMenuRow, int* x, int* y) const;
    // The first active, not killed cell that holds the point or the point moved by 960.
    QCellClass* FindCellAt(int x, int y);
    static bool IsCellHit(const QCellClass* cell, int x, int y);

    // The mouse steps of a frame: each answers non-zero when it took the frame's mouse.
    int Check_Mouse();
    int Check_Cursor_in_Cell_AND_Mouse_Left_Button_Press();
    int Check_Mouse_In_PredmetsPanel();
    int Check_Mouse_Right_Button_Press();

    // The frame-range click that PlayAVI_CheckFrameRange arms.
    struct QPlayAVICheckFrameRangeStruct {
        int numAVI = 0;
        unsigned int from = 0;
        unsigned int to = 0;
        char VarName[50] = {};
        char CellName[50] = {};
        int isActive = 0;
    } PlayAVI_CheckFrameRangeData;
    QPredmetsPanelClass* PredmetsPanel = nullptr;  // owned; null until Init

    QNoteBookClass NoteBook;
    QMenuClass Menu;
    QPlay_AVIClass* NoteBookBINK = nullptr;  // the notebook opening animation while it plays
    // The script that stopped to wait for that animation; its end resumes this one only.
    QScriptBlockClass* NoteBookWaitingScript = nullptr;
    QMesh mesh_Anim;
    QNumsArrayClass OldNoteBookScreenNums{100};  // the enabled notebook screens when the script run began
    QOnRenderFunc pOnRender = nullptr;
    QOnRenderFunc pOldOnRender = nullptr;  // the handler of the screen under a film
    QOnRenderMenuElementsFunc pOnRenderMenuElements = nullptr;
    QOnAfterLoadFunc pOnAfterLoad = nullptr;
    float LastESCTime = 0.0f;
    int Video_PendingRes = 0;
    int Video_PendingBits = 0;
    QClickViewOffsetStruct ClickViewOffset;
    GameAnimateWithAlphaStruct Anim_Alpha;
    float FaceTexScaleX = 1.0f;
    float FaceTexScaleY = 1.0f;

    // Scene switching.
    // Draws the film's current frame into the face texture (scaled through the work
    // texture when the frame is not 1024 wide); 1 when drawn.
    int RenderCubeFacesAVICadr2Texture(QTexture* face, QAVIClass* film, int faceIndex);
    void WarmUpFace_FRONT();
    void WarmUpFace_LEFTT();
    // Puts the item in the hand back and shows the default cursor.
    void ResetActivePredmets();
    // The direction cursors of the exit cells of the loaded scene.
    void SetEdgeCursors();
    // ---- Menu screens ----
    // The loaders of the menu screens, run when their screen has been loaded.
    void OnLoadMenu();
    void OnLoadSave();
    void OnLoadLoad();
    void OnLoadVideo();
    void OnLoadAudio();
    // The per-screen elements drawn over the menu frame, and one sprite of them.
    void OnRenderMenuElements_Menu(float s, D3DXVECTOR2* scale);
    void OnRenderMenuElements_Video(float s, D3DXVECTOR2* scale);
    void OnRenderMenuElements_Audio(float s, D3DXVECTOR2* scale);
    void OnRenderMenuElements_Text(float s, D3DXVECTOR2* scale);
    void OnRenderMenuElement(QSpriteClass* sprite, float s, D3DXVECTOR2* scale);
    // Finds the cell under the menu cursor (KeyCell) and draws the cursor for it.
    void CheckAndDrawMenuCursor();
    // The menu resources: loaded with the first menu screen, released (with whatever the
    // start queues hold of them) when a scene or a game puzzle takes over.
    void LoadMenuResources();
    void ReleaseMenu();
    // The drawer, handlers and loader of a menu screen by its name; nothing for other names.
    void InstallMenuScreen(const char* screen);
    // s: the layout's width / 1024; the cursor in those reference units.
    float MenuScale() const;
    void MenuCursorPoint(int* cx, int* cy) const;

    // The cursor-move handlers of flat screens.
    D3DXMATRIX OnMouseMove_Puzzle(double* x, double* y, int dX, int dY);
    D3DXMATRIX OnMouseMove_Menu(double* x, double* y, int dX, int dY);
    // The width in pixels of the screen being drawn.
    int ScreenWidthOfLayout() const;
    // 1 when the last LoadScene or LoadPuzzle got as far as emptying the scene shown, so a
    // failure left no scene behind; 0 when it failed before.
    int LastLoadClearedScene = 0;

private:
    // The stored scene's screenshot into StoredTex; a scene that did not load leaves the
    // main menu shown.
    void TakeStoredScreenshot();
    void ShowMenuAfterFailedLoad(const char* scene);
    void LoadSuspendedFonAVI(int n);
    // Escape from a cube scene into the main menu, and up the menu tree.
    void EscapeFromCubeScene();
    void EscapeToScreen(const char* screen);

    // The frame picture and the dialog picture of every menu screen.
    void LoadMenuFrame(const char* who);

    // The steps the two loaders share.
    void ReleaseLeftScreenMedia();
    void ClearFonAVIs();
    void StopAudioScreenSounds();
    int LoadSceneDescription(const char* name);
    int LoadCubeFaces(const char* name, int number);
    int DecodeCubeFaces(const char* name, const char* file, const BYTE* data);
    void StartLoadScript();

    // The steps the frame passes share.
    QScenaAVIsClass* ScenaAVIs();
    bool FacesScaled() const;
    bool HasCubeFace(const QAVIClass* a);
    std::set<const QAVIClass*> FacelessAVIsTold;  // pointers only compared; emptied by every scene load
    void BeginAnimationPass(int toTexture);
    void AdvanceList(QAVIArrayClass& list, bool background, bool cube);
    void ResumeAfterSuspension(int wasQueried, QAVIClass* a);
    void QueueAnimSound(QAVIClass* a);
    HRESULT DrawQuadAnimation(QAVIClass* a, int sameFrame, int face, int x, int y, const char* who);
    bool IsPanelOpen() const;
    // The panel closes: the cursor back in the middle, shown, the view still.
    void ClosePredmetsPanel();
    // The flat picture of the FRONT face texture, as a puzzle (0) or a menu screen (1).
    void DrawFrontPicture(int menu, int toTexture);

    // The alpha puzzle layer brought up to date inside its own render-to-surface scene.
    void UpdateAlphaPuzzleLayer(int toTexture);
    // The steps the flat screen handlers share.
    bool DrawAnimationFrame(QAVIClass* a, unsigned n, const D3DXVECTOR2& at, const D3DXVECTOR2* scaling, bool blank);
    bool BlankOpaqueCarrier();
    D3DXVECTOR2 PuzzleOrigin() const;
    D3DXVECTOR2 PuzzlePlaceOf(const QAVIClass* a) const;
    D3DVIEWPORT8 AlphaPuzzleViewport() const;
    void ClearFlatScreenBars();
    void SetFlatScreenStates();
    void DrawFlatCrossFade(const RECT& source);
    void FlatScreenCursor();
    // The subtitles of the played animation last started, while it plays its first pass.
    void DrawPlayedSubTitres();
    // The separate sound track of a film, once; the film closed after its last frame, with
    // the screen, the noise and the script given back. 1 when it closed.
    void StartSeparateFilmSound();
    int CloseEndedFullScrAnim();
    // Render's steps for the played and moving animations that ended.
    void OnClose_PlayAVI_Sinhro_With_Sprite();
    void DeleteFinishedMoovedAVIs();
};

