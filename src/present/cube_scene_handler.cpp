/*
 * Draws the cube panorama and the animations on it, and picks the cursor for the scene cell under
 * the view point. A frame starts by fixing the clock and resetting the texture pools. Opaque
 * animations are then written straight into the face textures, the faces are drawn, and what
 * cannot go into a face, alpha video or anything on scaled faces, is laid over them as separate
 * quads. Texture writing and quad drawing filter the played and background lists with opposite
 * tests, so a change to one needs the same change in the other. Background animations can also
 * restart a suspended script, so lists and pointers are fetched again around them.
 */
#include "core/camera.h"
#include "core/globals.h"
#include "core/log.h"
#include "media/video/scena_avis.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/dinput8/dinput.h"
#include "present/cube.h"

#include <cmath>
#include <cstring>

namespace {

// FaceTexScaleX within this distance of 1 counts as unscaled, so 1.0005 still takes the path that
// writes into the face textures.
constexpr float kUnscaled = 0.001f;

// Matches the vertex layout of the cube mesh, whose vertices are copied byte for byte into the
// quad buffer. The size check below guards the stride of 32 bytes (eight floats) that the copy
// relies on.
struct QVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(QVertex) == 32);

}  // namespace

// ---- The frame of an animation and the texture pools ----

int QAVIClass::CalcCurrFrame(float t)
{
    if (!Video || Video->NumFrames == 0) return AVI_SAME_FRAME;
    CurrFrame = unsigned(float(t - StartTime) * Video->FPS);
    const unsigned loop = CurrFrame / Video->NumFrames;
    // Set just on the call that sees the pass number change; the next call within the same pass
    // clears it. It is updated before the same-frame return, so a loop is noticed even when the
    // picture stays the same.
    isLooped = loop != LoopCount ? 1 : 0;
    if (isLooped) LoopCount = loop;
    CurrFrame %= Video->NumFrames;
    if (isRevers) CurrFrame = Video->LastFrame - CurrFrame;
    if (CurrFrame == ShownFrame) return AVI_SAME_FRAME;
    ShownFrame = CurrFrame;
    return 1;
}

// Hands out the next free pool texture for the frame's size, or null when that row is used up. A
// 200x100 frame exceeds 128, so it takes row 2, the 256 pool; a fifth such frame in one pass gets
// null. Each successful call uses up an entry until ResetCurrTex4AVI.
QTexture* GameAnimateWithAlphaStruct::GetCurrTex4AVI(const QAVIClass* a)
{
    const unsigned w = a && a->Video ? a->Video->Width : 0;
    const unsigned h = a && a->Video ? a->Video->Height : 0;
    struct Class {
        QTexture* pool;
        int first;
        int count;
    };
    // The first row whose size the frame exceeds decides; the counters are per row.
    const Class classes[7] = {{Tex512x512, 0, 1}, {Tex512x512, 1, 7}, {Tex256x256, 0, 4}, {Tex128x128, 0, 4},
                              {Tex64x64, 0, 4},   {Tex32x32, 0, 8},   {Tex16x16, 0, 8}};
    const unsigned limits[6] = {512, 256, 128, 64, 32, 16};
    int row = 6;
    for (int i = 0; i < 6; ++i)
        if (w > limits[i] || h > limits[i]) {
            row = i;
            break;
        }
    const Class& c = classes[row];
    if (CurrTexCounters[row] >= c.count) return nullptr;
    return &c.pool[c.first + CurrTexCounters[row]++];
}

void GameAnimateWithAlphaStruct::ResetCurrTex4AVI()
{
    for (int& counter : CurrTexCounters) counter = 0;
}

// Records who uses a pool texture now and tells whether that changed. Entries are given out in
// drawing order, so an animation joining or leaving the list shifts the others to different
// textures. A texture not seen before has a null owner and so counts as changed.
bool GameAnimateWithAlphaStruct::TakePoolTex(const QTexture* texture, const QAVIClass* a)
{
    const QAVIClass*& owner = PoolOwners[texture];
    const bool changed = owner != a;
    owner = a;
    return changed;
}

// ---- The passes ----

QScenaAVIsClass* QDX9_Cube::ScenaAVIs()
{
    return &SceneMedia;
}

bool QDX9_Cube::HasCubeFace(const QAVIClass* a)
{
    if (a->Face >= 0 && a->Face <= 5) return true;
    // Left out of the cube frame (it would index past the faces), and said once a scene.
    if (FacelessAVIsTold.insert(a).second)
        WriteLog("QDX9_Cube: animation %d (%s) has no cube face (%d): not drawn\n", a->numAVI,
                 a->Video ? a->Video->FileName : "", a->Face);
    return false;
}

// Decides between the two drawing paths. Only the X scale is tested, but once it differs,
// DrawQuadAnimation applies both X and Y scales.
bool QDX9_Cube::FacesScaled() const { return std::fabs(FaceTexScaleX - 1.0f) > kUnscaled; }

void QDX9_Cube::BeginAnimationPass(int toTexture)
{
    // A copy of the screen keeps the clock of the last shown frame, so it shows the same moment.
    if (!toTexture) CurrFrameTime = float(Get_Time());
    QScenaAVIsClass* avis = ScenaAVIs();
    isPlay_AVIs = avis && avis->Play_AVIs.Size() > 0 ? 1 : 0;
    for (int i = 0; i < StartAVIs.Size(); ++i) {
        if (QAVIClass* a = StartAVIs[i]) {
            // Queued animations start at this frame's clock, so their elapsed time is 0 and they
            // begin with their first frame, whatever time passed since they were queued.
            a->StartTime = CurrFrameTime;
            a->isLooped = 0;
        }
    }
    StartAVIs.UnSize();
    Anim_Alpha.ResetCurrTex4AVI();
}

// Runs the script that waited for a background animation, once its suspend query has gone from set
// before the frame step to clear after it. Callers must therefore read the flag before they
// advance the animation.
void QDX9_Cube::ResumeAfterSuspension(int wasQueried, QAVIClass* a)
{
    auto* fon = dynamic_cast<QFon_AVIClass*>(a);
    if (!fon || !wasQueried || fon->isSuspendQuery || !PendingRunScript) return;
    RunScript = PendingRunScript;
    // Cleared before the run, so that a new pending script stored during Run_Script is not wiped
    // afterwards.
    PendingRunScript = nullptr;
    Run_Script();
}

// Writes the current frames of one list into face textures. In a cube scene the target is the
// animation's own face, on other screens the front texture. Only background lists queue loop
// sounds and resume scripts.
void QDX9_Cube::AdvanceList(QAVIArrayClass& list, bool background, bool cube)
{
    // By index with the count read again: a resumed script may change the list.
    for (int i = 0; i < list.Size(); ++i) {
        QAVIClass* a = list[i];
        if (!a || !a->Video) continue;
        IDirect3DTexture8* target = nullptr;
        if (cube) {
            // These are drawn later by RenderAlphaAnimates3D as quads; writing them here too would
            // show them twice.
            if (FacesScaled() || a->Video->VideoType == VIDEO_TYPE_BINK_ALPHA) continue;
            if (!HasCubeFace(a)) continue;
            target = Env_Cube.textures[a->Face].Get_Texture();
        } else {
            target = Env_Cube.textures[FRONT].Get_Texture();
        }
        auto* fon = background ? dynamic_cast<QFon_AVIClass*>(a) : nullptr;
        const int wasQueried = fon ? fon->isSuspendQuery : 0;
        if (!target) {
            WriteLog("QAVIClass(%s)::ShowNextFrame2Texture(...,Texture,...): Error! Texture==NULL\n", a->Video->FileName);
            continue;
        }
        a->ShowNextFrame2Texture(a->X, a->Y, target, CurrFrameTime);
        if (!background) continue;
        // The sound is queued first, because the resumed script may remove the animation.
        if (a->isLooped) QueueAnimSound(a);
        ResumeAfterSuspension(wasQueried, a);  // a is not touched after this
    }
}

void QDX9_Cube::UpdateAVICadrs2Textures(int toTexture)
{
    BeginAnimationPass(toTexture);
    if (pOnRender == &QDX9_Cube::OnRenderAlphaPuzzleScreen) return;
    QScenaAVIsClass* avis = ScenaAVIs();
    if (!avis) return;
    const bool cube = pOnRender == &QDX9_Cube::OnRenderCubeScene;
    AdvanceList(avis->Play_AVIs, false, cube);
    if ((avis = ScenaAVIs())) AdvanceList(avis->Fon_AVIs, true, cube);
}

// Moves the view point along a scripted path or by the mouse, then rebuilds the shared
// world-view-projection matrix and returns its address. The path wins over the mouse, and an index
// outside 0 to 569 falls back to the first point.
D3DXMATRIX* QDX9_Cube::UpdateCubeView()
{
    if (MouseState.isGoTo) {
        const int at = MouseState.GoToIndex >= 0 && MouseState.GoToIndex < 570 ? MouseState.GoToIndex : 0;
        Glb::X_x = MouseState.GoToPath[at][0];
        Glb::Y_y = MouseState.GoToPath[at][1];
        Glb::Mouse_dX = Glb::Mouse_dY = 0;
    } else if (StepTimer.Counter == 0 && !MouseState.isMouseOff && Glb::DirectInputMouse) {
        GetMouseState(&Glb::Mouse_dX, &Glb::Mouse_dY);
    } else {
        // Motion of the last read would otherwise go on turning the view: it only drifts.
        Glb::Mouse_dX = Glb::Mouse_dY = 0;
    }
    D3DXMATRIX view;
    UpdateCameraView(&view, &Glb::X_x, &Glb::Y_y, Glb::Mouse_dX, Glb::Mouse_dY);
    ViewMatrixToWVP(&view, &Glb::matWVP);
    return &Glb::matWVP;
}

// Uploads the frame into a pool texture when needed, then reshapes one shared quad to cover the
// animation's rectangle on the given cube face. The quad buffer is rewritten on each draw, so its
// contents do not outlast one animation.
HRESULT QDX9_Cube::DrawQuadAnimation(QAVIClass* a, int sameFrame, int face, int x, int y, const char* who)
{
    QTexture* pool = Anim_Alpha.GetCurrTex4AVI(a);
    if (!pool) {
        WriteLog("%s(%s(W=%d|H=%d)) Error! GetCurrTex4AVI() return NULL\n", who, a->Video->FileName,
                 int(a->Video->Width), int(a->Video->Height));
        return E_INVALIDARG;
    }
    // An entry that another animation had last frame holds that one's picture.
    if (Anim_Alpha.TakePoolTex(pool, a)) sameFrame = 0;
    if (!sameFrame) a->PutFrame2Tex(pool->Get_Texture(), a->CurrFrame, &a->Video->VideoRect);
    // Checked after the upload, so an animation without a valid face still uses up its pool entry
    // and keeps its texture current, and the result is success.
    if (face < 0 || face > 5) return 0;

    IDirect3DVertexBuffer8* quadBuffer = mesh_Anim.vertexBuffer;
    IDirect3DVertexBuffer8* cubeBuffer = Env_Cube.mesh.vertexBuffer;
    if (!quadBuffer || !cubeBuffer) return E_FAIL;
    BYTE* quadBytes = nullptr;
    BYTE* cubeBytes = nullptr;
    if (FAILED(quadBuffer->Lock(0, 0, &quadBytes, 0))) return E_FAIL;
    if (FAILED(cubeBuffer->Lock(0, 0, &cubeBytes, 0))) {
        // The first lock is already held here and must be given back before leaving.
        quadBuffer->Unlock();
        return E_FAIL;
    }
    auto* v = reinterpret_cast<QVertex*>(quadBytes);
    // Each face owns four consecutive vertices: face 2 starts at vertex 8, byte 256. The copy also
    // supplies the normals and the texture coordinates that are not overwritten below.
    std::memcpy(v, cubeBytes + size_t(4 * face) * sizeof(QVertex), 4 * sizeof(QVertex));
    cubeBuffer->Unlock();

    const float w = float(a->Video->Width), h = float(a->Video->Height);
    // U and V are the face's edges from corner 0, along the picture's width and height. Working
    // with edges lets the same arithmetic serve all six orientations.
    float U[3] = {v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z};
    float V[3] = {v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
    const float su = FacesScaled() ? FaceTexScaleX : 1.0f;
    const float sv = FacesScaled() ? FaceTexScaleY : 1.0f;
    float o[3], du[3], dv[3];
    for (int k = 0; k < 3; ++k) {
        // Positions are in 1024ths of a face edge: x = 256 at scale 1 moves the quad a quarter of
        // the way along U.
        o[k] = U[k] * (float(x) / 1024.0f) * su + V[k] * (float(y) / 1024.0f) * sv;
        du[k] = U[k] * ((w - 1) / 1024.0f) * su;
        dv[k] = V[k] * ((h - 2) / 1024.0f) * sv;
    }
    float p0[3] = {v[0].x + o[0], v[0].y + o[1], v[0].z + o[2]};
    auto set = [](QVertex& q, const float* base, const float* a1, const float* a2) {
        q.x = base[0] + (a1 ? a1[0] : 0) + (a2 ? a2[0] : 0);
        q.y = base[1] + (a1 ? a1[1] : 0) + (a2 ? a2[1] : 0);
        q.z = base[2] + (a1 ? a1[2] : 0) + (a2 ? a2[2] : 0);
    };
    set(v[0], p0, nullptr, nullptr);
    set(v[1], p0, dv, nullptr);
    set(v[2], p0, du, nullptr);
    set(v[3], p0, du, dv);
    const float pw = pool->width > 0 ? float(pool->width) : 1.0f;
    const float ph = pool->height > 0 ? float(pool->height) : 1.0f;
    // The frame fills only part of the pool texture, so the coordinates stop at its edge: a width
    // of 200 in a 256 texture gives 199/256, about 0.78. The same w - 1 and h - 2 size the quad,
    // keeping texels and face units in step.
    v[2].u = v[3].u = (w - 1) / pw;
    v[1].v = v[3].v = (h - 2) / ph;
    quadBuffer->Unlock();

    IDirect3DDevice8* device = Glb::g_d3d_device;
    const bool alpha = a->Video->VideoType == VIDEO_TYPE_BINK_ALPHA;
    if (alpha) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    mesh_Anim.Draw(false);
    device->SetTexture(0, pool->Get_Texture());
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
    // Blending is switched off again so that what is drawn next stays opaque.
    if (alpha) device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    return 0;
}

HRESULT QDX9_Cube::RenderAlphaAnimateCadr3D(QAVIClass* a, int sameFrame)
{
    return DrawQuadAnimation(a, sameFrame, a->Face, a->X, a->Y, "RenderAlphaAnimateCadr3D");
}

// Draws an animation whose face and position come from a table indexed by frame, so CurrFrame must
// be computed before the call. Without a point for the frame nothing is drawn.
HRESULT QDX9_Cube::RenderAlphaMovedAnimateCadr3D(QAVIClass* a, int sameFrame)
{
    auto* moving = dynamic_cast<QMemPlayMooved_BINK_External_Class*>(a);
    QMoovedPointStruct* point =
        moving && moving->pMoovedPoints ? moving->pMoovedPoints->GetPointByCadr(int(a->CurrFrame)) : nullptr;
    if (!point) {
        // The pool entry stays used for this frame, as if drawn.
        if (!Anim_Alpha.GetCurrTex4AVI(a)) {
            WriteLog("RenderAlphaMovedAnimateCadr3D(%s(W=%d|H=%d)) Error! GetCurrTex4AVI() return NULL\n",
                     a->Video->FileName, int(a->Video->Width), int(a->Video->Height));
            return E_INVALIDARG;
        }
        return 0;
    }
    return DrawQuadAnimation(a, sameFrame, point->Face, point->X, point->Y, "RenderAlphaMovedAnimateCadr3D");
}

// Draws the quads over the finished faces in the order played, moving, background; later ones
// cover earlier ones where they overlap if depth testing lets them.
void QDX9_Cube::RenderAlphaAnimates3D()
{
    if (!Glb::g_d3d_device) return;
    const bool scaled = FacesScaled();
    QScenaAVIsClass* avis = ScenaAVIs();
    if (!avis) return;
    for (int i = 0; i < avis->Play_AVIs.Size(); ++i) {
        QAVIClass* a = avis->Play_AVIs[i];
        if (!a || !a->Video || !(scaled || a->Video->VideoType == VIDEO_TYPE_BINK_ALPHA) || !HasCubeFace(a)) continue;
        const int sameFrame = a->CalcCurrFrame(CurrFrameTime) == AVI_SAME_FRAME;
        // A played animation holds its end frame once it has looped.
        if (a->isLooped) a->CurrFrame = a->isRevers ? 0 : a->Video->LastFrame;
        RenderAlphaAnimateCadr3D(a, sameFrame);
    }
    for (int i = 0; i < avis->Mooved_AVIs.Size(); ++i) {
        QAVIClass* a = avis->Mooved_AVIs[i];
        if (!a || !a->Video || a->Video->VideoType != VIDEO_TYPE_BINK_ALPHA) continue;
        const int sameFrame = a->CalcCurrFrame(CurrFrameTime) == AVI_SAME_FRAME;
        if (a->isLooped) a->CurrFrame = a->isRevers ? 0 : a->Video->LastFrame;
        RenderAlphaMovedAnimateCadr3D(a, sameFrame);
    }
    // The list is fetched anew on each turn, since a script resumed at the end of the body may
    // replace the scene's animations.
    for (int i = 0; (avis = ScenaAVIs()) && i < avis->Fon_AVIs.Size(); ++i) {
        QAVIClass* a = avis->Fon_AVIs[i];
        if (!a || !a->Video || !(scaled || a->Video->VideoType == VIDEO_TYPE_BINK_ALPHA) || !HasCubeFace(a)) continue;
        auto* fon = dynamic_cast<QFon_AVIClass*>(a);
        const int wasQueried = fon ? fon->isSuspendQuery : 0;
        const int sameFrame = a->CalcCurrFrame(CurrFrameTime) == AVI_SAME_FRAME;
        RenderAlphaAnimateCadr3D(a, sameFrame);
        if (a->isLooped) QueueAnimSound(a);
        ResumeAfterSuspension(wasQueried, a);
    }
}

// ---- The cursor over the cells ----

int QDX9_Cube::ScreenWidthOfLayout() const
{
    if (pLayout && pLayout->ViewportFull.Width > 0) return int(pLayout->ViewportFull.Width);
    const int index = Glb::ResolutionNum >= 0 && Glb::ResolutionNum <= 4 ? Glb::ResolutionNum : 2;
    return Glb::ScreenWidths[index];
}

// Converts the view point into the units the cells are defined in, rounding to the nearest whole
// number. A puzzle screen is 800 units wide, so at a width of 1024 an X_x of 512 becomes 400. Both
// axes divide by the width, which keeps the scale uniform; cube scenes simply halve.
void QDX9_Cube::CellSpacePoint(int useMenuRow, int* x, int* y) const
{
    const double w = ScreenWidthOfLayout();
    if (useMenuRow && pOnRender == &QDX9_Cube::OnRenderMenuScreen) {
        *x = int(std::floor(Glb::X_x * 1024 / w + 0.5));
        *y = int(std::floor(Glb::Y_y * 1024 / w + 0.5));
    } else if (isPuzzleScreen) {
        *x = int(std::floor(Glb::X_x * 800 / w + 0.5));
        *y = int(std::floor(Glb::Y_y * 800 / w + 0.5));
    } else {
        *x = int(std::floor(Glb::X_x / 2 + 0.5));
        *y = int(std::floor(Glb::Y_y / 2 + 0.5));
    }
}

bool QDX9_Cube::IsCellHit(const QCellClass* cell, int x, int y)
{
    // The panorama wraps at 960 cell units.
    return cell && cell->Active && !cell->KILLED && (cell->isPointInCell(x, y) || cell->isPointInCell(x + 960, y));
}

// The first hit in list order wins, so the order of the cells decides where they overlap.
QCellClass* QDX9_Cube::FindCellAt(int x, int y)
{
    QCellArrayClass& cells = ScriptManager.Scene.Cells;
    for (int i = 0; i < cells.Size(); ++i)
        if (IsCellHit(cells[i], x, y)) return cells[i];
    return nullptr;
}

void QDX9_Cube::CheckAndDrawCursor()
{
    int x = 0, y = 0;
    CellSpacePoint(0, &x, &y);
    DrawCursorForCellAt(x, y);
}

void QDX9_Cube::DrawCursorForCellAt(int x, int y)
{
    // KeyCell keeps the result after drawing and is null when no cell is hit.
    KeyCell = FindCellAt(x, y);
    if (!KeyCell)
        Cursor.DrawTex = Cursor.CurrTex;
    else if (KeyCell->isExit.Equals("TRUE") && KeyCell->CursorTex)
        Cursor.DrawTex = KeyCell->CursorTex;
    else
        Cursor.DrawTex = Cursor.CurrActiveTex;
    Cursor.Draw(Glb::Sprite);
}

// ---- The handler ----

void QDX9_Cube::OnRenderCubeScene(int toTexture)
{
    BeginAnimationPass(toTexture);
    if (QScenaAVIsClass* avis = ScenaAVIs()) {
        AdvanceList(avis->Play_AVIs, false, true);
        if ((avis = ScenaAVIs())) AdvanceList(avis->Fon_AVIs, true, true);
    }

    IDirect3DDevice8* device = Glb::g_d3d_device;
    if (!device || !pLayout) return;
    ClearBars(device);
    device->SetViewport(&pLayout->ViewportPicture);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    // Clamping keeps filtering at a face's border from blending in texels of the opposite edge,
    // which would show as seams.
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    vertex_shader.Set();

    const bool panelOpen = IsPanelOpen();
    // With the panel open the matrix of the last frame stays in use, so the panorama stands still
    // behind it.
    if (!panelOpen) Glb::matWVP = *UpdateCubeView();
    device->SetVertexShaderConstant(4, ShaderColor, 1);
    // The matrix fills constants 0 to 3 and the colour sits in 4; the vertex shader must read them
    // from there.
    device->SetVertexShaderConstant(0, &Glb::matWVP, 4);
    Env_Cube.DrawAllFaces();
    RenderAlphaAnimates3D();

    if (isTransfuse) {
        if (StepTimer.Counter == QStepTimerStruct::ARMED) OnFadeStep();
        if (Glb::Sprite && TEMPTex.Get_Texture()) {
            const D3DXVECTOR2 scaling(FullScrAnim.ScaleX, FullScrAnim.ScaleY);
            const D3DXVECTOR2 at(pLayout->PicturePos[0], pLayout->PicturePos[1]);
            Glb::Sprite->Begin();
            Glb::Sprite->Draw(TEMPTex.Get_Texture(), &FullScrAnim.Rect, &scaling, nullptr, 0.0f, &at, 0xFFFFFFFF);
            Glb::Sprite->End();
        }
    }

    if (panelOpen) return;
    if (!Cursor.isCursorHidden) CheckAndDrawCursor();
    DrawPlayedSubTitres();
}

void QDX9_Cube::DrawPlayedSubTitres()
{
    QScenaAVIsClass* avis = ScenaAVIs();
    if (Glb::isSubTitresOn && FullScrAnim.SubTitres && avis && avis->Play_AVIs.Size() > 0) {
        QAVIClass* last = avis->Play_AVIs[avis->Play_AVIs.Size() - 1];
        // Subtitles follow the last played animation, and only during its first pass, so they do
        // not repeat when it loops.
        if (last && last->LoopCount == 0) DrawSubTitres(int(last->CurrFrame));
    }
}
