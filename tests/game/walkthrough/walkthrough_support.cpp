// The player's moves and the observations the walkthrough's steps share.
#include "walkthrough.h"

#include "core/env_cube.h"
#include "core/log.h"
#include "core/screen_layout.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "present/menu.h"
#include "present/predmets_panel.h"
#include "scene/cell.h"
#include "scene/predmet.h"
#include "script/cube_func.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <cstdlib>
#include <string>

namespace {

// One turn of the loop is worth 20 ms on both clocks: kFrameSeconds moves the game's time and
// kAudioPerFrame pulls the matching sound, 44100 * 0.02 = 882. Change one and the other has to
// follow, or sound and picture drift apart.
constexpr double kFrameSeconds = 0.02;
constexpr int kAudioRate = 44100;
constexpr int kAudioPerFrame = 882;  // 20 ms
// A recording holds at most 30 s of mono, 1,323,000 samples. At 882 a frame that is full after
// 1,500 frames, and later sound is dropped.
constexpr std::size_t kMostHeard = std::size_t(kAudioRate) * 30;

// How far the view turns, in view units, for one count of motion given while the view is
// still: the speed the count gives is damped by 0.87 a frame and moves 0.109784 per unit.
double TurnPerCount()
{
    // The damped speeds form a geometric series, d + d² + ... = d / (1 - d), about 6.69 for 0.87.
    // Times 0.109784 that makes about 0.735 view units per count. The sum holds only when the view
    // starts at rest and the turn is left to die down.
    const double damping = double(0.87f);
    return 0.109784 * damping / (1.0 - damping);
}

double Now() { return double(Get_Time()); }

bool EndsWithNoCase(const char* text, const char* tail)
{
    // The length test has to come first, or a short text would be read from before its start.
    const std::size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && strcasecmp(text + n - m, tail) == 0;
}

QSoundTrackClass* TrackIn(QSoundTrackArrayClass& tracks, const char* tail)
{
    for (int i = 0; i < tracks.Size(); ++i)
        if (tracks[i] && EndsWithNoCase(tracks[i]->TrackName, tail)) return tracks[i];
    return nullptr;
}

}  // namespace

void Walkthrough::SetUp()
{
    // Chosen before the base SetUp, so that any sound opened during that start already meets the
    // loopback device.
    host::test::UseLoopbackAudio(kAudioRate);
    DemoGameTest::SetUp();
}

void Walkthrough::Step(int n, const char* what)
{
    // The old trace must go before the new one is made. A ScopedTrace removes the topmost entry
    // when destroyed, so a plain assignment would build the new one first and then pop it, leaving
    // the old step's name in place.
    step_.reset();
    step_ = std::make_unique<::testing::ScopedTrace>(__FILE__, __LINE__,
                                                      "step " + std::to_string(n) + " (" + what + ")");
}

// ---- Frames ----

void Walkthrough::Frame()
{
    MSG msg;
    // The queue is drained before the clock moves and the game renders, so this turn already sees
    // the input. A quit is only noted, and the messages behind it are still dispatched.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            QuitPosted = true;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    host::test::AdvanceClock(kFrameSeconds);
    Quest_3D.Render();
    ListenToTheFrame();
}

void Walkthrough::ListenToTheFrame()
{
    // The device plays as long as the frame took.
    const std::vector<float> mix = host::test::RenderAudio(kAudioPerFrame);
    // Left and right are averaged into one mono sample. The mix is pulled on every frame,
    // recording or not, so the device keeps pace with the clock.
    if (listening_ && heard_.size() < kMostHeard)
        for (std::size_t i = 0; i + 1 < mix.size(); i += 2) heard_.push_back(0.5f * (mix[i] + mix[i + 1]));
}

void Walkthrough::RunFrames(int n)
{
    for (int i = 0; i < n; ++i) Frame();
}

bool Walkthrough::WaitFor(const std::function<bool()>& done, double seconds)
{
    // The half rounds instead of truncating: 10 s gives 500 frames. The condition is tested before
    // each frame and once after the last, so one that already holds costs no time.
    const int limit = int(seconds / kFrameSeconds + 0.5);
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        Frame();
    }
    return done();
}

bool Walkthrough::Idle()
{
    if (Quest_3D.RunScript || Quest_3D.isTransfuse || Quest_3D.FullScrAnim.AVI) return false;
    // A running step counter counts as busy too. A WaitIdle failure that reports no script, no
    // cross-fade and no film therefore points to this counter or to the menu's start animation.
    if (Quest_3D.StepTimer.Counter != 0) return false;
    return !(Quest_3D.Menu.VortexTex.Get_Texture() && Quest_3D.Menu.StartMenuDDD);
}

void Walkthrough::WaitIdle()
{
    if (!WaitFor(Idle)) {
        ADD_FAILURE() << "the game did not go idle within 10 s: RunScript "
                      << (Quest_3D.RunScript ? Quest_3D.RunScript->Name : std::string("none")) << ", isTransfuse "
                      << Quest_3D.isTransfuse << ", film " << (Quest_3D.FullScrAnim.AVI ? "on" : "off");
    }
}

// ---- The view ----

void Walkthrough::Aim(double cx, double cy)
{
    WaitIdle();
    const double perCount = TurnPerCount();
    // The view runs at two units per cell unit, so the full turn of 960 cells is 1920 units; cell
    // 700 lies at 1400.
    const double targetX = std::fmod(2.0 * cx, 1920.0);
    const double targetY = 2.0 * cy;
    for (int round = 0; round < 6; ++round) {
        // The shorter way round is taken: from 1900 to 100 the difference of -1800 becomes +120.
        double errX = targetX - Glb::X_x;
        if (errX > 960.0) errX -= 1920.0;
        if (errX < -960.0) errX += 1920.0;
        const double errY = targetY - Glb::Y_y;
        if (std::fabs(errX) < 1.0 && std::fabs(errY) < 1.0) break;
        const int dx = int(std::lround(errX / perCount));
        // A count turns the view 1.8 times as far vertically as horizontally. An error of 100
        // units asks for 136 counts across but 76 up or down.
        const int dy = int(std::lround(errY / (perCount * 1.8)));
        if (dx == 0 && dy == 0) break;
        host::test::PushMouseMotion(dx, dy);
        // Until the turn has died down.
        Frame();
        // The frame before this wait lets the game take up the motion. Without it the speeds would
        // still be zero and the wait would end at once.
        WaitFor([] { return std::fabs(Glb::Speed_X) < 0.01 && std::fabs(Glb::Speed_Y) < 0.01; }, 6.0);
    }
    // What is left of the speed is cleared so the view cannot creep on, then one frame brings the
    // game up to date before the point is read.
    Glb::Speed_X = Glb::Speed_Y = 0;
    RunFrames(1);
    int x = 0, y = 0;
    Quest_3D.CellSpacePoint(0, &x, &y);
    // The difference is taken around the 960 wrap, so 959 against 0 counts as -1.
    const double dxCells = std::remainder(double(x) - cx, 960.0);
    EXPECT_TRUE(std::fabs(dxCells) <= 2.0 && std::fabs(double(y) - cy) <= 2.0)
        << "the view centre is (" << x << "," << y << "), not (" << cx << "," << cy << ")";
}

void Walkthrough::AimAt(const char* name)
{
    QCellClass* cell = CellNamed(name);
    // A fatal assertion leaves only this method; the caller goes on to its next move.
    ASSERT_NE(cell, nullptr) << "no cell " << name << " in scene " << CurrScene();
    double cx = 0, cy = 0;
    // Slanted cells are aimed at through the mean of their corners, whose y runs against that of
    // the view and is turned over at 600. A triangle uses the first three corners of the list, so
    // their order matters.
    if (cell->isQuad || cell->isTriangle) {
        const POINT corners[4] = {cell->LT, cell->LB, cell->RT, cell->RB};
        const int n = cell->isQuad ? 4 : 3;
        for (int i = 0; i < n; ++i) {
            cx += corners[i].x;
            cy += 600.0 - corners[i].y;
        }
        cx /= n;
        cy /= n;
    } else {
        cx = cell->Pos.x + cell->CellSize.x / 2.0;
        cy = cell->Pos.y + cell->CellSize.y / 2.0;
    }
    // Cells beyond the wrap (BACKK) are reached at x - 960.
    if (cx >= 960.0) cx -= 960.0;
    Aim(cx, cy);
    int x = 0, y = 0;
    Quest_3D.CellSpacePoint(0, &x, &y);
    // Aim accepts a miss of two cells, which could lie outside a small cell, so the game's own hit
    // test decides.
    EXPECT_TRUE(Quest_3D.IsCellHit(cell, x, y)) << "the view centre (" << x << "," << y << ") is not in " << name;
}

// ---- Buttons, the cursor and keys ----

void Walkthrough::ClickNoWait(int button)
{
    // The button comes up while the game pauses after taking the click (its pause pumps the
    // window messages), as a player's click does: held through the scene a click may load,
    // it would click again in the next scene.
    host::test::PushMouseButton(button, true);
    host::test::QueueMouseButton(button, false);
    // This is Frame without its message loop, which could deliver the queued release before the
    // game has rendered with the button down.
    host::test::AdvanceClock(kFrameSeconds);
    Quest_3D.Render();
    ListenToTheFrame();
    // An ordinary turn follows, dispatching whatever messages the first one left waiting.
    Frame();
}

void Walkthrough::Click(int button)
{
    WaitIdle();
    ClickNoWait(button);
    WaitIdle();
}

void Walkthrough::MoveCursorTo(double x, double y)
{
    const QScreenLayoutStruct* layout = Quest_3D.pLayout;
    // Menu screens are laid out 1024 units wide and the other flat screens 800, so the scale that
    // turns counts into pixels depends on which is drawn.
    const bool menu = Quest_3D.pOnRender == &QDX9_Cube::OnRenderMenuScreen;
    const double sx = layout ? (menu ? layout->Scale1024[0] : layout->Scale800[0]) : 1.0;
    const double sy = layout ? (menu ? layout->Scale1024[1] : layout->Scale800[1]) : 1.0;
    for (int round = 0; round < 6; ++round) {
        const double errX = x - Glb::X_x, errY = y - Glb::Y_y;
        // One count moves the cursor 1.1 pixels times the scale: at scale 1, an error of 110
        // pixels takes 100 counts. Further rounds correct what rounding left, until less than half
        // a count remains.
        const int dx = int(std::lround(errX / (1.1 * sx)));
        const int dy = int(std::lround(errY / (1.1 * sy)));
        if (dx == 0 && dy == 0) break;
        host::test::PushMouseMotion(dx, dy);
        Frame();
    }
}

void Walkthrough::ClickCell(const char* name)
{
    PointAtCell(name);
    ClickNoWait(0);
    WaitIdle();
}

void Walkthrough::PointAtCell(const char* name)
{
    WaitIdle();
    QCellClass* cell = CellNamed(name);
    ASSERT_NE(cell, nullptr) << "no cell " << name << " on screen " << CurrScene();
    const bool menu = Quest_3D.pOnRender == &QDX9_Cube::OnRenderMenuScreen;
    const double units = menu ? 1024.0 : 800.0;
    const double w = Quest_3D.ScreenWidthOfLayout();
    const double cx = cell->Pos.x + cell->CellSize.x / 2.0;
    const double cy = cell->Pos.y + cell->CellSize.y / 2.0;
    // Both axes use the width's scale, so the picture keeps its shape: on a layout 1600 wide,
    // (400, 300) of an 800-unit screen becomes (800, 600).
    MoveCursorTo(cx * w / units, cy * w / units);
    int x = 0, y = 0;
    Quest_3D.CellSpacePoint(1, &x, &y);
    EXPECT_TRUE(Quest_3D.IsCellHit(cell, x, y))
        << "the cursor (" << x << "," << y << ") is not in " << name << " of " << CurrScene();
}

void Walkthrough::ClickPanel(double u)
{
    WaitIdle();
    ASSERT_TRUE(Quest_3D.PredmetsPanel && Quest_3D.PredmetsPanel->isOpen) << "the item panel is not open";
    PanelCursorTo(u);
    ClickNoWait(0);
    WaitIdle();
}

void Walkthrough::Key(int vk)
{
    WaitIdle();
    if (vk == VK_ESCAPE) {
        // Escape is taken only 1.5 s after the last one.
        WaitFor([this] { return Now() - lastEscape_ >= 1.55; }, 2.0);
        // The field starts at -10, so the first Escape is not held back. The wait asks for 1.55 s,
        // a little over the limit.
        lastEscape_ = Now();
    }
    // Press and release go into separate frames, so the game renders once with the key down.
    host::test::PushKey(vk, true);
    Frame();
    host::test::PushKey(vk, false);
    Frame();
    WaitIdle();
}

// ---- What the game shows ----

std::vector<std::string> Walkthrough::NewLog()
{
    const std::string text = ReadWholeFile(game_ / "dump.log");
    // A log shorter than what was already read has been started anew, so reading begins again at
    // its top.
    if (text.size() < logSeen_) logSeen_ = 0;
    // Only whole lines: the rest comes with the next call.
    const std::size_t end = text.rfind('\n');
    if (end == std::string::npos || end + 1 <= logSeen_) {
        NewLogText.clear();
        return {};
    }
    // The log is a text file: its lines end in "\r\n" on disk, in "\n" as written.
    NewLogText.clear();
    // A carriage return is dropped only right before a newline; one standing alone is kept.
    for (std::size_t i = logSeen_; i <= end; ++i)
        if (!(text[i] == '\r' && i + 1 <= end && text[i + 1] == '\n')) NewLogText += text[i];
    logSeen_ = end + 1;
    return LinesOf(NewLogText);
}

std::uint32_t Walkthrough::PixelAt(int x, int y)
{
    // Capturing is on for a single frame. That frame is a real turn, so each pixel read also moves
    // the game on by 20 ms.
    host::test::CaptureFrames(true);
    Frame();
    host::test::Frame back;
    const bool taken = host::test::TakePresentedFrame(back);
    host::test::CaptureFrames(false);
    if (!taken || x < 0 || y < 0 || x >= back.width || y >= back.height) {
        ADD_FAILURE() << "no presented frame with the point (" << x << "," << y << ")";
        // Real answers have an empty top byte, so this value cannot equal one of them.
        return 0xDEADBEEF;
    }
    return back.At(x, y) & 0xFFFFFF;
}

std::uint32_t Walkthrough::CentrePixel()
{
    const int index = Glb::ResolutionIndex(Glb::ResolutionNum);
    return PixelAt(Glb::ScreenWidths[index] / 2 + 96, Glb::ScreenHeights[index] / 2);
}

std::uint32_t Walkthrough::FaceColour(int k, int face)
{
    static const int hues[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    std::uint32_t colour = 0;
    // Red ends up in the highest byte. For k = 2 and face 3 the lit channels are 255 - 64 = 191
    // and the other is 64, giving 0xBFBF40. At k = 4 the levels are 127 and 128, so its faces
    // cannot be told apart by colour.
    for (int c = 0; c < 3; ++c) colour = colour << 8 | std::uint32_t(hues[face][c] ? 255 - 32 * k : 32 * k);
    return colour;
}

bool Walkthrough::Near(std::uint32_t got, std::uint32_t want, int tolerance)
{
    // Channels are compared as signed numbers, since an unsigned difference would wrap below zero.
    // The top byte is ignored.
    for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

QCellClass* Walkthrough::CellNamed(const char* name)
{
    // Killed cells too, which the game's own look-up passes over.
    QCellArrayClass& cells = Quest_3D.ScriptManager.Scene.Cells;
    for (int i = 0; i < cells.Size(); ++i)
        if (cells[i] && strcasecmp(cells[i]->Name.c_str(), name) == 0) return cells[i];
    return nullptr;
}

bool Walkthrough::GlobalIs(const char* name, const char* value)
{
    QVariableClass* v = Quest_3D.ScriptManager.Globals.Variables.GetVariableByName(name);
    // An unknown name answers false, just like a different value.
    return v && v->Equals(value);
}

bool Walkthrough::ItemIs(const char* name, const char* value)
{
    QVariableClass* v = Quest_3D.ScriptManager.Predmets.GetVariableByName(name);
    return v && v->Equals(value);
}

std::string Walkthrough::CurrScene() { return Quest_3D.ScriptManager.CurrScene; }

bool Walkthrough::Has(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

QSoundTrackClass* Walkthrough::SoundTrack(const char* tail, bool background)
{
    if (QSoundTrackClass* t = TrackIn(Quest_3D.Sound.Sounds, tail)) return t;
    return background ? TrackIn(Quest_3D.Sound.BkgndSounds, tail) : nullptr;
}

QMP3PlayerClass* Walkthrough::MP3Player(const char* tail)
{
    QMP3PlayerArrayClass& players = Quest_3D.Sound.MP3Players;
    for (int i = 0; i < players.Size(); ++i)
        if (players[i] && EndsWithNoCase(players[i]->theFileName, tail)) return players[i];
    return nullptr;
}

bool Walkthrough::NotebookScreenEnabled(int n)
{
    const QNumsArrayClass& screens = Quest_3D.NoteBook.EnabledScreenNums;
    for (int i = 0; i < screens.MaxElm; ++i)
        if (screens.Get(i) == n) return true;
    return false;
}

void Walkthrough::Listen()
{
    // Each call discards the earlier recording and starts afresh.
    heard_.clear();
    listening_ = true;
}

double Walkthrough::Heard(double hz) const
{
    // Goertzel's filter over the recording, scaled so that a sine of amplitude a gives a.
    const std::size_t n = heard_.size();
    if (n == 0) return 0.0;
    const double w = 2.0 * M_PI * hz / kAudioRate, c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (float x : heard_) {
        const double s0 = double(x) + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Over n samples a sine of amplitude a gives a power of about (a * n / 2)², hence the factor 2
    // / n below. With n = 44100 and a = 0.5 the root is 11025 and the answer 0.5. Rounding can
    // push the power slightly below zero, so it is clamped before the root.
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / double(n);
}

double Walkthrough::HeardLevel() const
{
    // Silence and an empty recording both answer 0; a full-scale sine gives about 0.707.
    if (heard_.empty()) return 0.0;
    double sum = 0.0;
    for (float x : heard_) sum += double(x) * double(x);
    return std::sqrt(sum / double(heard_.size()));
}
