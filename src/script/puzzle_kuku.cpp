// The Kuku puzzle: five parts around a centre; the player grips the centre, pulls one part
// out along its direction and, at its end, the script of that part's cell runs. Points are
// in units of an 800-pixel-wide screen, worked in single precision.
#include "core/globals.h"
#include "core/log.h"
#include "media/video/avi_class.h"
#include "scene/animate.h"
#include "script/cube_func.h"
#include "script/puzzle_lines.h"

#include <cmath>
#include <cstdlib>

namespace {

// The records of KukuAVIs[0..4], and for each part its animation and end cell.
constexpr int kRecords[5] = {10, 14, 13, 12, 11};
// These are indexes into KukuAVIs, not record numbers. Part 0 uses index 4, which holds record 11;
// it ends at (375, 170), straight above the centre, and hands over to cell An_02.
constexpr int kPartAVI[5] = {4, 0, 1, 2, 3};
const char* const kPartCell[5] = {"An_02", "An_01", "An_05", "An_04", "An_03"};
const D3DXVECTOR2 kEnds[5] = {{375, 170}, {306, 218}, {334, 293}, {418, 297}, {445, 220}};
const D3DXVECTOR2 kCenter(375, 242);

float Dot(const D3DXVECTOR2& a, const D3DXVECTOR2& b) { return a.x * b.x + a.y * b.y; }
float Length(const D3DXVECTOR2& v) { return std::sqrt(Dot(v, v)); }
bool IsZero(const D3DXVECTOR2& v) { return v.x == 0.0f && v.y == 0.0f; }

// The part a first motion chooses; `kept` when no direction dominates.
int ChoosePart(int mx, int my, int kept)
{
    // Downward movement needs just a sign of mx to pick a lower part, while up, left and right
    // need one axis to be more than six times the other. A movement of (1, -7) picks part 0; (2,
    // -7) picks none and keeps the earlier part.
    if (my > 0) return mx < 0 ? 2 : mx > 0 ? 3 : kept;
    if (my < 0 && std::abs(my) > 6 * std::abs(mx)) return 0;
    if (mx < 0 && std::abs(mx) > 6 * std::abs(my)) return 1;
    if (mx > 0 && std::abs(mx) > 6 * std::abs(my)) return 4;
    return kept;
}

}  // namespace

int QDX9_Cube_func::F_Puzzle_Kuku_Center(char*, char*, char*, char*)
{
    Puzzle_Kuku_Start();
    return FUNC_NEXT;
}

void QDX9_Cube_func::Puzzle_Kuku_Start()
{
    const QOnMouseMoveFunc kuku = static_cast<QOnMouseMoveFunc>(&QDX9_Cube_func::OnMouseMove_Puzzle_Kuku);
    // When the drag is already running, a second start leaves its state and animations alone.
    if (pOnMouseMove == kuku) return;
    puzzle::CutBack(RunScript);
    QAnimateStruct* records[5];
    // All five records are found and all five animations opened before the old ones are replaced,
    // so a failure leaves KukuAVIs as it was. The unopened entries are null, which delete accepts.
    for (int i = 0; i < 5; ++i)
        if (!(records[i] = ScriptManager.Scene.Animates.GetAnimateByNum(kRecords[i]))) return;
    QPlay_AVIClass* opened[5] = {};
    for (int i = 0; i < 5; ++i) {
        if ((opened[i] = puzzle::OpenRecordAnimation(*records[i], "Puzzle_Kuku_Center"))) continue;
        for (QPlay_AVIClass* a : opened) delete a;
        return;
    }
    MouseState.isMouseOn = 0;
    for (int i = 0; i < 5; ++i) {
        delete KukuAVIs[i];
        KukuAVIs[i] = opened[i];
    }
    Kuku_Center = kCenter;
    Kuku_Target = D3DXVECTOR2(0, 0);
    for (int i = 0; i < 5; ++i) Kuku_Ends[i] = kEnds[i];
    if (Glb::DirectInputMouse) GetMouseState(&Glb::Mouse_dX, &Glb::Mouse_dY);
    pOnMouseMove = kuku;
    const float s = float(ScreenWidthOfLayout()) / 800.0f;
    Glb::X_x = 375.0f * s;
    Glb::Y_y = 242.0f * s;
    isPzlFirstMove = 1;
}

D3DXMATRIX QDX9_Cube_func::OnMouseMove_Puzzle_Kuku(double* x, double* y, int dX, int dY)
{
    const int button = MouseState.ButtonState;
    if (button != 1 && button != 2) return Glb::matWorld;
    const float s = float(ScreenWidthOfLayout()) / 800.0f;
    // Movement is converted to puzzle units and cut towards zero: at a width of 1600 s is 2, and a
    // dX of 1 becomes 0.
    const int mx = int(float(dX) / s);
    const int my = int(float(dY) / s);
    ShowSprite(1);

    if (isPzlFirstMove) {
        ShowSprite(2);
        // The second button leaves the drag mode here, while no part has been chosen. Once one is
        // being pulled, this branch is not reached.
        if (button == 2) {
            pOnMouseMove = &QDX9_Cube::OnMouseMove_Puzzle;
            EndPuzzleDrags();
            MouseState.isMouseOn = 1;
            MouseState.ButtonState = 0;
            return Glb::matWorld;
        }
        Kuku_Part = ChoosePart(mx, my, Kuku_Part);
        Kuku_Target = Kuku_Ends[Kuku_Part];
        // The way runs from the centre to the part's end. Its unit vector is kept apart, so that
        // later movement can be measured along it.
        Kuku_Way = Kuku_Target - Kuku_Center;
        D3DXVec2Normalize(&Kuku_Dir, &Kuku_Way);
        Kuku_Shift = D3DXVECTOR2(0, 0);
        *x += dX;
        *y += dY;
        isPzlFirstMove = 0;
        if (QPlay_AVIClass* a = KukuAVIs[kPartAVI[Kuku_Part]]) DrawAVICadr(a, 1);
        return Glb::matWorld;
    }

    // The dot product keeps just the movement along the part's direction. Part 0 points to (0,
    // -1), so a movement of (5, -10) adds (0, -10) to the shift.
    const float t = float(mx) * Kuku_Dir.x + float(my) * Kuku_Dir.y;
    Kuku_Shift += t * Kuku_Dir;
    float r;
    if (IsZero(Kuku_Shift)) {
        r = 0.0f;
    } else if (Dot(Kuku_Dir, Kuku_Shift) / Length(Kuku_Shift) <= 0.0f) {
        // A shift pointing away from the end is set back to the centre, so a part cannot be pushed
        // out on the opposite side.
        Kuku_Shift = D3DXVECTOR2(0, 0);
        r = 0.0f;
    } else {
        const D3DXVECTOR2 rest = Kuku_Way - Kuku_Shift;
        // What is left of the way points backwards once the end is passed, and the shift is then
        // held at the end. The zero test comes first to avoid dividing by a length of 0.
        if (IsZero(rest) || Dot(rest, Kuku_Dir) / Length(rest) < 0.0f) {
            Kuku_Shift = Kuku_Way;
            r = 1.0f;
        } else {
            r = Length(Kuku_Shift) / Length(Kuku_Way);
        }
    }

    // Under 2 percent of the way the part counts as back in the centre, and the next movement
    // chooses a part anew.
    if (std::fabs(r) < 0.02f) {
        ShowSprite(2);
        isPzlFirstMove = 1;
        *x = 375.0f * s;
        *y = 242.0f * s;
        return Glb::matWorld;
    }
    *x = (Kuku_Center.x + Kuku_Shift.x) * s;
    *y = (Kuku_Center.y + Kuku_Shift.y) * s;
    QPlay_AVIClass* a = KukuAVIs[kPartAVI[Kuku_Part]];
    // The share of the way picks the frame: with 31 frames and r at 0.5 it is frame 15.
    if (a && a->Video && a->Video->NumFrames) DrawAVICadr(a, unsigned(float(a->Video->NumFrames - 1) * r));
    // The end is taken as reached slightly early: for part 0, whose way is 72 units, from about
    // 71.5.
    if (std::fabs(r - 1.0f) >= 0.007f) return Glb::matWorld;

    // The part is at its end: the drag mode ends, and the part's cell takes over.
    EndDragAtCell(kPartCell[Kuku_Part], "OnMouseMove_Puzzle_Kuku(): no cell %s, the drag ends\n");
    return Glb::matWorld;
}

void QDX9_Cube_func::EndDragAtCell(const char* cellName, const char* missingLogFormat)
{
    QCellClass* cell = ScriptManager.Scene.Cells.GetCellByName(cellName);
    // The ordinary handler is put back before the cell's script runs, and also when the cell is
    // missing, so the drag ends in both cases.
    pOnMouseMove = &QDX9_Cube::OnMouseMove_Puzzle;
    EndPuzzleDrags();
    MouseState.isMouseOn = 1;
    if (!cell) {
        WriteLog(missingLogFormat, cellName);
        return;
    }
    // The cell's script starts at its first line with no block to return to. Run_Script comes
    // last, since the script may replace the scene that holds the cell.
    RunScript = &cell->Script;
    RunScript->nCurrLine = 0;
    RunScript->pReturnScript = nullptr;
    Run_Script();
}
