// Puzzle 105: four rings that turn and press in, a lever, three switches with a lamp each and
// a joystick with three ends. The commands keep the state on the main object and answer
// with script lines appended to the running script, which the interpreter plays next.
#include "core/globals.h"
#include "core/log.h"
#include "media/video/avi_class.h"
#include "scene/animate.h"
#include "platform/win32/time.h"
#include "script/cube_func.h"
#include "script/puzzle_lines.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The rest position: F_Puzzle105_First_Init sets it, AtHome compares with it and the return script
// turns the rings back to it. It is none of the three combinations below, so the lever does not go
// down from it.
constexpr int kHomeRings[4] = {3, 0, 1, 2};
constexpr int kSleepMs = 350;

// The rings' positions when the lever goes down, the combination that gives, and the press
// order that then finds the switch.
struct Combination {
    // Positions are 0..3, indexed from 0, while the press order holds ring numbers 1..4. Both are
    // compared with the state arrays element by element.
    int rings[4];
    int value;
    int order[4];
};
// Entry n - 1 belongs to switch n. For switch 1 the rings must stand at 0, 1, 2, 3 when the lever
// goes down; that stores the value 3, and the rings must then be pressed in the order 3, 4, 2, 1.
constexpr Combination kCombinations[3] = {
    {{0, 1, 2, 3}, 3, {3, 4, 2, 1}},
    {{1, 2, 3, 0}, 0, {2, 1, 4, 3}},
    {{2, 3, 0, 1}, 1, {4, 2, 3, 1}},
};

// Switch n (1..3): its press animation, lamp bit and variable.
constexpr int kSwitchAVI[3] = {33, 53, 32};
// These bits are what Pzl105_SelectedZ holds, with 0 for no lamp. They are not switch numbers:
// switch 3 has the bit 4.
constexpr int kSwitchLamp[3] = {1, 2, 4};
const char* const kSwitchVariable[3] = {"Pzzl105_Z1", "Pzzl105_Z2", "Pzzl105_Z3"};

bool SameRings(const int* a, const int* b)
{
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The sprites of a lit and a dark lamp: 52..54 and 55..57 for the lamp bits 1, 2 and 4.
int LampSprite(int selected, bool lit)
{
    // Any value other than 1 and 2 is taken as the third lamp. Bit 4 gives index 2, so sprite 54
    // when lit and 57 when dark.
    const int index = selected == 1 ? 0 : selected == 2 ? 1 : 2;
    return (lit ? 52 : 55) + index;
}

}  // namespace

// ---- The lines the presses share ----

namespace puzzle {

void CutBack(QScriptBlockClass* script)
{
    if (!script) return;
    // A negative count is taken as 0. The block is shortened but never lengthened: with 3 lines
    // from the file and 5 appended, 3 remain. Each press handler cuts first, so that the answer to
    // the last press is not played again.
    const size_t keep = size_t(script->nLinesCount > 0 ? script->nLinesCount : 0);
    if (script->StrList.Lines.size() > keep) script->StrList.Lines.resize(keep);
}

void Append(QScriptBlockClass* script, const std::string& line)
{
    if (script) script->StrList.Lines.push_back(line);
}

void AppendCall(QScriptBlockClass* script, const char* command, int number)
{
    Append(script, std::string(command) + "(" + std::to_string(number) + ");");
}

}  // namespace puzzle

namespace {

// The variant of the screen: 1 for "105" and "205", 2 for "305", 0 without the variable or
// for any other value.
int SceneVariant(QScriptManagerClass& scripts)
{
    QVariableClass* scene = scripts.Globals.Variables.GetVariableByName("Scene");
    if (!scene) return 0;
    if (scene->Equals("105") || scene->Equals("205")) return 1;
    if (scene->Equals("305")) return 2;
    return 0;
}

bool SwitchFound(QScriptManagerClass& scripts, int n)
{
    // n must be 1..3, since it indexes the table without a check. A variable that does not exist
    // counts as not found.
    QVariableClass* v = scripts.Globals.Variables.GetVariableByName(kSwitchVariable[n - 1]);
    return v && v->Equals("TRUE");
}

bool AllSwitchesFound(QScriptManagerClass& scripts)
{
    return SwitchFound(scripts, 1) && SwitchFound(scripts, 2) && SwitchFound(scripts, 3);
}

}  // namespace

// The lines of the puzzle's moves, on the state of the main object.
class Puzzle105Lines {
public:
    // The methods change the ring state at once, while the lines they append are played later.
    // Each line therefore carries numbers worked out at the moment of the call, and the order of
    // calls is the order of playing.
    Puzzle105Lines(QDX9_Cube_func& main, QScriptBlockClass* script) : m_(main), script_(script) {}

    // Ring r (1..4) turns one step; its indicator follows.
    void Turn(int r)
    {
        // The animation is chosen by the position the ring leaves, the sprites by the one it
        // reaches. Ring 2 at position 3 with its indicator at 2 gives PlayAVI(7), then position 0
        // with ShowSprite(8), then indicator 3 with ShowSprite(42). The ring must not be pressed
        // in, since the modulo would drop the 4 that marks it.
        const int i = r - 1;
        const int p = m_.Pzl105_Rings[i];
        puzzle::AppendCall(script_, "PlayAVI", 4 * i + p);
        m_.Pzl105_Rings[i] = (p + 1) % 4;
        m_.Pzl105_Indicators[i] = (m_.Pzl105_Indicators[i] + 1) % 4;
        puzzle::AppendCall(script_, "ShowSprite", 8 * i + m_.Pzl105_Rings[i]);
        puzzle::AppendCall(script_, "ShowSprite", 35 + 4 * i + m_.Pzl105_Indicators[i]);
    }
    // Every pressed-in ring comes out again.
    void Release()
    {
        for (int i = 0; i < 4; ++i) {
            // A pressed-in ring is stored as its position plus 4, so 4..7 means in and 0..3 means
            // out. The third ring at 5 goes back to 1 and gives PlayAVI(46) and ShowSprite(17).
            if (m_.Pzl105_Rings[i] <= 3) continue;
            m_.Pzl105_Rings[i] -= 4;
            puzzle::AppendCall(script_, "PlayAVI", 37 + 4 * i + m_.Pzl105_Rings[i]);
            puzzle::AppendCall(script_, "ShowSprite", 8 * i + m_.Pzl105_Rings[i]);
        }
    }
    void LeverUp()
    {
        // This appends lines and leaves Pzl105_Mode to the caller. In a scene that is neither
        // variant, nothing is appended, but the caller's change of mode still counts.
        const int variant = SceneVariant(m_.ScriptManager);
        if (variant == 1) {
            puzzle::Append(script_, "PlayAVI(36);");
            puzzle::Append(script_, "ShowSprite(58);");
        } else if (variant == 2) {
            puzzle::Append(script_, "PlayAVI(56);");
            puzzle::Append(script_, "ShowSprite(60);");
        }
    }
    void LeverDown()
    {
        const int variant = SceneVariant(m_.ScriptManager);
        if (variant == 1) {
            puzzle::Append(script_, "PlayAVI(35);");
            puzzle::Append(script_, "ShowSprite(51);");
        } else if (variant == 2) {
            puzzle::Append(script_, "PlayAVI(55);");
            puzzle::Append(script_, "ShowSprite(61);");
        }
    }

private:
    QDX9_Cube_func& m_;
    QScriptBlockClass* script_;
};

namespace {

// A pressed-in ring holds 4 or more and so cannot match a home position. The indicators are not
// compared.
bool AtHome(const QDX9_Cube_func& m) { return m.Pzl105_Mode == 0 && SameRings(m.Pzl105_Rings, kHomeRings); }

}  // namespace

// ---- The rows ----

int QDX9_Cube_func::F_Puzzle105_First_Init(char* parm0, char* parm1, char* parm2, char* parm3)
{
    // Mode 0 has the lever up and the rings free to turn, mode 2 has the lever down and takes ring
    // presses, and mode 3 begins once all four are in. The press count and order are not reset
    // here but when the lever goes down.
    Pzl105_Mode = 0;
    Pzl105_SelectedZ = 0;
    for (int i = 0; i < 4; ++i) {
        Pzl105_Rings[i] = kHomeRings[i];
        Pzl105_Indicators[i] = 2;
    }
    // The value 2 belongs to none of the combinations, whose values are 3, 0 and 1.
    Pzl105_Combination = 2;
    return F_Puzzle105_Draw(parm0, parm1, parm2, parm3);
}

int QDX9_Cube_func::F_Puzzle105_Draw(char*, char*, char*, char*)
{
    const int variant = SceneVariant(ScriptManager);
    // The lever stays down from the accepted combination until the rings are released, so modes 2
    // and 3 look the same here.
    const bool down = Pzl105_Mode == 2 || Pzl105_Mode == 3;
    if (variant == 1) ShowSprite(down ? 51 : 58);
    if (variant == 2) ShowSprite(down ? 61 : 60);
    // Each ring has a block of eight sprites, four for the positions when out and four when in, so
    // the stored value serves as the offset as it is. The rings use 0..31 and the indicators
    // 35..50.
    for (int i = 0; i < 4; ++i) ShowSprite(8 * i + Pzl105_Rings[i]);
    for (int i = 0; i < 4; ++i) ShowSprite(35 + 4 * i + Pzl105_Indicators[i]);
    switch (Pzl105_SelectedZ) {
    case 0:
        ShowSprite(55);
        ShowSprite(56);
        ShowSprite(57);
        break;
    case 1:
    case 2:
    case 4:
        ShowSprite(LampSprite(Pzl105_SelectedZ, true));
        break;
    default:
        break;
    }
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Cell_OnPress_Puzzle105_R(char* parm0, char*, char*, char*)
{
    OnPress_Puzzle105_R(std::atoi(parm0));
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Cell_OnPress_Puzzle105_GRichag(char*, char*, char*, char*)
{
    OnPress_Puzzle105_GRichag();
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Cell_OnPress_Puzzle105_Z(char* parm0, char*, char*, char*)
{
    OnPress_Puzzle105_Z(std::atoi(parm0));
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Cell_OnPress_Puzzle105_Joystick(char*, char*, char*, char*)
{
    OnPress_Puzzle105_Joystick();
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Puzzle105_Check_Exit(char*, char*, char*, char*)
{
    // The script built below ends with F_Puzzle105_First_Init, after which this test holds.
    if (AtHome(*this)) return FUNC_NEXT;
    // The calling block stays with its cell; the interpreter deletes this one at its end.
    RunScript = Puzzle105_Build_Vozvrat_Script();
    return FUNC_RERUN;
}

// ---- The presses ----

void QDX9_Cube_func::OnPress_Puzzle105_R(int r)
{
    // The cut comes before every check, so even a press that is then ignored removes the lines of
    // the one before.
    puzzle::CutBack(RunScript);
    // Once all three switches are found, the rings and the lever no longer answer.
    if (AllSwitchesFound(ScriptManager)) return;
    const bool ring = r >= 1 && r <= 4;
    Puzzle105Lines lines(*this, RunScript);
    if (Pzl105_Mode == 0) {
        if (ring) lines.Turn(r);
    } else if (Pzl105_Mode == 2 && Pzl105_PressCount < 4) {
        if (!ring) return;
        const int i = r - 1;
        // A ring that is already in is not counted twice; its sprite is merely shown again.
        // Otherwise ring 3 at position 2 gives PlayAVI(26), is stored as 6 and shows sprite 22.
        if (Pzl105_Rings[i] < 4) {
            puzzle::AppendCall(RunScript, "PlayAVI", 16 + 4 * i + Pzl105_Rings[i]);
            Pzl105_Rings[i] += 4;
            // The ring number is stored counted from 1, to match the order tables. The count is
            // below 4 in this branch, which keeps the index inside the array.
            Pzl105_PressOrder[Pzl105_PressCount] = r;
            ++Pzl105_PressCount;
        }
        puzzle::AppendCall(RunScript, "ShowSprite", 8 * i + Pzl105_Rings[i]);
        // The order is not judged here. The fourth press just opens mode 3, in which a switch
        // compares it.
        if (Pzl105_PressCount == 4) Pzl105_Mode = 3;
    } else if (Pzl105_Mode == 3) {
        // With all rings in, a press changes nothing and holds the calling thread for 350
        // milliseconds.
        Sleep(kSleepMs);
    }
}

void QDX9_Cube_func::OnPress_Puzzle105_GRichag()
{
    puzzle::CutBack(RunScript);
    if (AllSwitchesFound(ScriptManager)) return;
    Puzzle105Lines lines(*this, RunScript);
    if (Pzl105_Mode == 0) {
        // The lever goes down on an exact match alone. The three sets of positions differ, so at
        // most one can match.
        for (const Combination& c : kCombinations) {
            if (!SameRings(Pzl105_Rings, c.rings)) continue;
            Pzl105_Combination = c.value;
            Pzl105_Mode = 2;
            Pzl105_PressCount = 0;
            // Zero is no ring number, so an unfinished order cannot equal one from the table.
            for (int& press : Pzl105_PressOrder) press = 0;
            lines.LeverDown();
            return;
        }
        Sleep(kSleepMs);
    } else if (Pzl105_Mode == 2) {
        // Raising the lever in mode 2 gives the attempt up: the rings come out first, then the
        // lever goes up. In mode 3 it takes a switch to release them.
        lines.Release();
        lines.LeverUp();
        Pzl105_Mode = 0;
    } else if (Pzl105_Mode == 3) {
        Sleep(kSleepMs);
    }
}

void QDX9_Cube_func::OnPress_Puzzle105_Z(int n)
{
    puzzle::CutBack(RunScript);
    Cursor.DrawTex = Cursor.CurrTex;
    const bool isSwitch = n >= 1 && n <= 3;
    if (!isSwitch) return;
    // The press itself is shown for any valid switch, before it is known whether anything comes of
    // it.
    puzzle::Append(RunScript, "PlayAVI(" + std::to_string(kSwitchAVI[n - 1]) + ")");
    puzzle::Append(RunScript, "ShowSprite(59)");

    Puzzle105Lines lines(*this, RunScript);
    bool lamp = false;
    bool repeat = false;
    if (Pzl105_Mode == 3) {
        const Combination& c = n == 1 ? kCombinations[0] : n == 2 ? kCombinations[1] : kCombinations[2];
        // Both the stored combination and the press order must belong to this switch: switch 2
        // needs the value 0 and the order 2, 1, 4, 3. On a mismatch lamp stays false, but the
        // rings and the lever are still released below, so the attempt is used up.
        if (Pzl105_Combination == c.value && SameRings(Pzl105_PressOrder, c.order)) {
            Pzl105_SelectedZ = kSwitchLamp[n - 1];
            if (QVariableClass* v = ScriptManager.Globals.Variables.GetVariableByName(kSwitchVariable[n - 1]))
                v->Set("TRUE");
            lamp = true;
        }
    } else {
        // Outside mode 3 a switch found earlier shows its lamp again, and one not yet found has
        // nothing more than its press animation.
        if (!SwitchFound(ScriptManager, n)) return;
        Pzl105_SelectedZ = kSwitchLamp[n - 1];
        lamp = repeat = true;
    }

    if (lamp) {
        // The switch variable is read back instead of trusting the branch above: when it does not
        // exist, the number stored is 0.
        if (QVariableClass* last = ScriptManager.Globals.Variables.GetVariableByName("Puzzle105_Z"))
            last->Set(std::to_string(SwitchFound(ScriptManager, n) ? n : 0).c_str());
        // The lamp is lit before the lines that follow and goes dark after them. When a switch is
        // found, the rings coming out fill the time between; on a repeat nothing moves, so a pause
        // takes their place.
        puzzle::AppendCall(RunScript, "ShowSprite", LampSprite(Pzl105_SelectedZ, true));
        puzzle::Append(RunScript, "StartSound(Lamp.wav);");
        if (repeat) puzzle::Append(RunScript, "Pause(90);");
    }
    if (!repeat) lines.Release();
    if (lamp) puzzle::AppendCall(RunScript, "ShowSprite", LampSprite(Pzl105_SelectedZ, false));
    if (repeat) {
        // A repeat leaves the mode and any ring presses as they were and clears the selection. A
        // find keeps its lamp bit, so F_Puzzle105_Draw later shows that lamp lit.
        Pzl105_SelectedZ = 0;
    } else {
        lines.LeverUp();
        Pzl105_Mode = 0;
    }
}

void QDX9_Cube_func::OnPress_Puzzle105_Joystick()
{
    puzzle::CutBack(RunScript);
    // The joystick answers when all rings are in, or when the puzzle is at rest at its home
    // positions.
    if (Pzl105_Mode != 3 && !AtHome(*this)) return;
    QAnimateArrayClass& records = ScriptManager.Scene.Animates;
    QAnimateStruct* across = records.GetAnimateByNum(54);
    QAnimateStruct* upDown = records.GetAnimateByNum(34);
    // Both records are looked up before anything is deleted, so a missing one leaves the earlier
    // pair in place.
    if (!across || !upDown) return;
    // A pair left from an earlier press goes first: a source file is opened once at a time.
    delete Pzl105_JoystickAVI;
    delete Pzl105_JoystickAVI2;
    Pzl105_JoystickAVI = puzzle::OpenRecordAnimation(*across, "Cell_OnPress_Puzzle105_Joystick");
    Pzl105_JoystickAVI2 = Pzl105_JoystickAVI ? puzzle::OpenRecordAnimation(*upDown, "Cell_OnPress_Puzzle105_Joystick") : nullptr;
    // The handler needs both animations. If the second does not open, the first is deleted again;
    // if the first does not, the second was not tried and is already null.
    if (!Pzl105_JoystickAVI || !Pzl105_JoystickAVI2) {
        delete Pzl105_JoystickAVI;
        Pzl105_JoystickAVI = nullptr;
        return;
    }
    pOnMouseMove = static_cast<QOnMouseMoveFunc>(&QDX9_Cube_func::OnMouseMove_Puzzle105_Joystick);
    // This makes the next movement with the button down choose the axis.
    isPzlFirstMove = 1;
    MouseState.isMouseOn = 0;
}

// ---- The joystick ----

namespace {

enum class Axis { Horizontal, Vertical };
// The axis lives between the calls of the handler; each accepted press chooses it anew.
Axis joystickAxis = Axis::Horizontal;

// The zero test keeps the unsigned subtraction from wrapping round when there is no frame.
unsigned LastFrame(const QAVIClass* a) { return a->Video && a->Video->NumFrames ? a->Video->NumFrames - 1 : 0; }

}  // namespace

D3DXMATRIX QDX9_Cube_func::OnMouseMove_Puzzle105_Joystick(double* x, double* y, int dX, int dY)
{
    // The track is laid out for a width of 640 and scaled to the real one. At a width of 1280 s is
    // 2, and the horizontal bar runs from 600 to 754.
    const float s = float(ScreenWidthOfLayout()) / 640.0f;
    const float left = 300.0f * s, right = 377.0f * s, top = 133.0f * s;
    const float bar = 165.9f * s, stem = 337.6f * s;
    if (MouseState.ButtonState == 1) {
        if (isPzlFirstMove) {
            // Equal movement on both axes counts as vertical.
            joystickAxis = std::abs(dX) > std::abs(dY) ? Axis::Horizontal : Axis::Vertical;
            isPzlFirstMove = 0;
        } else if (joystickAxis == Axis::Vertical) {
            // The axis can change just near the crossing of bar and stem, within 2 layout units of
            // it. Going over to the bar needs mostly horizontal movement, while any upward
            // movement is enough to enter the stem.
            if (163.9f * s <= *y && *y <= 167.9f * s && std::abs(dX) > std::abs(dY)) joystickAxis = Axis::Horizontal;
        } else if (335.6f * s <= *x && *x <= 339.6f * s && dY < 0) {
            joystickAxis = Axis::Vertical;
        }
        if (joystickAxis == Axis::Horizontal) {
            *x += dX;
            *y = bar;
        } else {
            *y += dY;
            *x = stem;
        }
        // The limits keep the point on the track. The end tests below need the limits to be
        // reached exactly, and the frame formulas need a value that is not negative before it is
        // turned into unsigned.
        if (*y < top) *y = top;
        if (*y > bar) *y = bar;
        if (*x < left) *x = left;
        if (*x > right) *x = right;
    }
    ShowSprite(59);
    if (!Pzl105_JoystickAVI || !Pzl105_JoystickAVI2) return Glb::matWorld;

    const char* end = nullptr;
    if (joystickAxis == Axis::Vertical) {
        QPlay_AVIClass* a = Pzl105_JoystickAVI2;
        const unsigned last = LastFrame(a);
        // Both sides are rounded to whole pixels, so the end is reached slightly early: with s at
        // 1, a y of 133.4 counts as 133.
        if (std::floor(*y + 0.5) == std::floor(top + 0.5f)) {
            DrawAVICadr(a, last);
            end = "Z2";
        } else {
            // Frame 0 lies at the bar and the last frame at the top. With last at 30 and y halfway
            // up the stem, the frame is 15.
            DrawAVICadr(a, unsigned(std::floor(float(last) * (bar - float(*y)) / (bar - top) + 0.5f)));
        }
    } else {
        QPlay_AVIClass* a = Pzl105_JoystickAVI;
        const unsigned last = LastFrame(a);
        const double at = std::floor(*x + 0.5);
        if (at == std::floor(left + 0.5f)) {
            DrawAVICadr(a, 0);
            end = "Z1";
        } else if (at == std::floor(right + 0.5f)) {
            DrawAVICadr(a, last);
            end = "Z3";
        } else {
            // The 77 is the length of the bar, 377 - 300. With s at 1, last at 20 and x at 338.5,
            // the frame is 10.
            DrawAVICadr(a, unsigned(std::floor(float(last) * (float(*x) - left) / (77.0f * s) + 0.5f)));
        }
    }
    if (!end) return Glb::matWorld;

    // The end works as a click on its switch's cell. The handler is given up first, so the
    // cell's script may start whatever it likes, another screen included.
    EndDragAtCell(end, "OnMouseMove_Puzzle105_Joystick(): no cell %s, the joystick is let go\n");
    return Glb::matWorld;
}

// ---- Leaving the puzzle ----

QScriptBlockClass* QDX9_Cube_func::Puzzle105_Build_Vozvrat_Script()
{
    auto* script = new QScriptBlockClass;
    script->SetName("Puzzle105_Create_Vozvrat_Script");
    script->nCurrLine = 0;
    // No block is linked to return to, and with nLinesCount at 0 all the lines count as appended.
    script->pReturnScript = nullptr;
    script->isTemporary = 1;
    script->nLinesCount = 0;
    Puzzle105Lines lines(*this, script);
    // The release comes first, because Turn and the comparison with the home positions both need
    // values of 0..3.
    lines.Release();
    // A turn adds one step modulo 4, so three turns reach any position and the limit of 4 just
    // bounds the loop. The first ring, standing at 1, turns twice to reach 3.
    for (int i = 0; i < 4; ++i)
        for (int turns = 0; turns < 4 && Pzl105_Rings[i] != kHomeRings[i]; ++turns) lines.Turn(i + 1);
    if (Pzl105_Mode == 2 || Pzl105_Mode == 3) lines.LeverUp();
    // The rings are already at home in the state by now. This line, played last, also resets the
    // mode, the lamp, the indicators and the combination, and draws the result.
    puzzle::Append(script, "Puzzle105_First_Init();");
    return script;
}

// The caller owns the returned animation and must delete it.
QPlay_AVIClass* puzzle::OpenRecordAnimation(const QAnimateStruct& record, const char* who)
{
    auto* a = new QPlay_AVIClass(record.Num, record.FileName.c_str(), record.SoundName.c_str(), record.X, record.Y,
                                 record.Face, record.pCadrList.get(), record.isTransparent, record.isRevers);
    if (!a->OpenError) return a;
    WriteLog("%s: Error open animation %d (%s)\n", who, record.Num, record.FileName.c_str());
    delete a;
    return nullptr;
}
