// The inventory panel (its layout, visible window, hit test and display objects), the panel
// frame that owns the mouse while the panel is open, and the notebook: its pages, its
// commands and its opening animation at the panel's notebook button.
#include "core/globals.h"
#include "core/util/str_utils.h"
#include "media/video/avi_class.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "present/predmets_panel.h"
#include "scene/predmet.h"
#include "script/cube_func.h"
#include "offscreen_game.h"
#include "../support/game_fixture.h"
#include "../support/main_object_support.h"
#include "../support/sound_test_support.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

using presenttest::Near;
using presenttest::Texel;

namespace {

int Shell(const std::string& cmd) { return std::system((cmd + " > /dev/null 2>&1").c_str()); }

// A picture of one colour (ffmpeg's colour source), for pages, films and sprites.
void ColourPicture(const std::string& path, const char* colour, int w, int h)
{
    const std::string cmd = "ffmpeg -y -f lavfi -i color=c=" + std::string(colour) + ":s=" + std::to_string(w) + "x" +
                            std::to_string(h) + " -frames:v 1 " + path;
    ASSERT_EQ(Shell(cmd), 0) << path;
}

class PanelNotebookTest : public ::testing::Test {
protected:
    // The suite's game directory lives while the suite runs: every test program process
    // would otherwise leave one behind in /tmp for each suite of the program.
    static void TearDownTestSuite() { game_.reset(); }

    static void SetUpTestSuite()
    {
        game_ = std::make_unique<TempDir>();
        const std::string dir = game_->path();
        const std::string tools = std::string(VELM_BINARY_DIR) + "/tools/";
        presenttest::MakeGame(dir);
        const std::string stage = *game_ / "stage";
        fs::create_directories(stage);
        fs::create_directories(*game_ / "Global/Notebook_Screens");
        // The scroll: one blue frame over the checkered carrier.
        ColourPicture(stage + "/svitok.png", "0x2040C0", 256, 256);
        ASSERT_EQ(Shell(tools + "velm-bink " + dir + "/Global/a_Svitok.bik --fps 15 " + stage + "/svitok.png"), 0);
        // The opening animation: four frames of 128 x 64.
        ColourPicture(stage + "/kniga.png", "0x30C030", 128, 64);
        std::string kniga = tools + "velm-bink " + dir + "/Global/Kniga.bik --fps 15";
        for (int i = 0; i < 4; ++i) kniga += " " + stage + "/kniga.png";
        ASSERT_EQ(Shell(kniga), 0);
        // Pages: red, green and blue screens, one of half the size, one half white.
        ColourPicture(*game_ / "Global/Notebook_Screens/Screen0003.jpg", "0xC02020", 560, 350);
        ColourPicture(*game_ / "Global/Notebook_Screens/Screen0007.jpg", "0x20C020", 560, 350);
        ColourPicture(*game_ / "Global/Notebook_Screens/Screen0012.jpg", "0x2020C0", 280, 175);
        ColourPicture(stage + "/white.png", "white", 560, 350);
        ColourPicture(stage + "/red.png", "0xC02020", 560, 350);
        ASSERT_EQ(Shell("ffmpeg -y -i " + stage + "/white.png -i " + stage +
                      "/red.png -filter_complex \"[1]crop=280:350:0:0[r];[0][r]overlay=280:0\" -q:v 1 -frames:v 1 " +
                      (*game_ / "Global/Notebook_Screens/Screen0020.jpg")),
                  0);
        // The item animation on disk where the panel opens it.
        ColourPicture(stage + "/anim.png", "0xC0C020", 64, 64);
        ASSERT_EQ(Shell(tools + "velm-bink " + dir + "/Scenes/Predmets/Key.bik --fps 15 " + stage + "/anim.png " +
                      stage + "/anim.png"),
                  0);
        ASSERT_EQ(Shell("ffmpeg -y -f lavfi -i sine=frequency=440:duration=0.2 " + (*game_ / "Global/KnigaList.wav")), 0);
        ColourPicture(stage + "/sprite.png", "0xC08020", 100, 50);
        fs::copy_file(stage + "/sprite.png", *game_ / "sprite.png", fs::copy_options::overwrite_existing);
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(presenttest::StartMainObject(game_->path()));
        ASSERT_NE(Quest_3D.PredmetsPanel, nullptr);
        ASSERT_EQ(Quest_3D.LoadScene(".\\001", 480, 360, nullptr), 0);
        Quest_3D.RunScript = nullptr;
    }

    void TearDown() override
    {
        Quest_3D.RunScript = nullptr;
        presenttest::StopMainObject();
    }

    static QPredmetsPanelClass& Panel() { return *Quest_3D.PredmetsPanel; }
    static std::vector<std::string> Log() { return LinesOf(ReadWholeFile(*game_ / "dump.log")); }
    static int CountInLog(const std::string& text)
    {
        int n = 0;
        for (const std::string& line : Log())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    // n owned items "I1".."In" (counted from 1) after the fixture's own, all with the
    // fixture's pictures and animation.
    static void OwnItems(int n)
    {
        QPredmetArrayClass& items = Quest_3D.ScriptManager.Predmets;
        for (int i = 0; i < items.Size(); ++i) items.GetPredmet(i)->Set("FALSE");
        for (int i = 1; i <= n; ++i) {
            auto* item = new QPredmetClass;
            item->SetName(("I" + std::to_string(i)).c_str());
            item->Sprite = item->CursorSprite = ".\\Key.ppm";
            item->SpriteActive = item->CursorSpriteActive = ".\\Key_a.ppm";
            item->Animate = ".\\Key.bik";
            item->Description = "Item " + std::to_string(i);
            item->Set("TRUE");
            items.Add(item);
        }
    }

    // The name of the item Draw answers at the centre of slot k, or "" for none.
    static std::string PointedAt(int k)
    {
        const RECT r = Panel().SlotRect(k);
        QPredmetClass* item = Panel().Draw(Glb::Sprite, float(r.left + 32), float(r.top + 32));
        return item ? item->Name : "";
    }

    static host::test::Frame FrameAfter(double seconds)
    {
        host::test::AdvanceClock(seconds);
        host::test::CaptureFrames(true);
        host::test::Frame frame;
        Quest_3D.Render();
        host::test::TakePresentedFrame(frame);
        return frame;
    }

    // A running script of these lines, run from its first line.
    void RunLines(const std::vector<std::string>& lines)
    {
        script_.StrList.Lines = lines;
        script_.nLinesCount = int(lines.size());
        script_.nCurrLine = 0;
        script_.pReturnScript = nullptr;
        Quest_3D.RunScript = &script_;
        Quest_3D.Run_Script();
    }

    QScriptBlockClass script_;
    static inline std::unique_ptr<TempDir> game_;
};

}  // namespace

// At 1024 the panel stands on the bottom of the screen with its cursor in its middle, and
// the scroll shows the first frame of its video, not the carrier picture.
TEST_F(PanelNotebookTest, ThePanelIsLaidOutForTheScreenWidth)
{
    QPredmetsPanelClass& p = Panel();
    EXPECT_EQ(p.PanelSprite.Height, 100);
    EXPECT_FLOAT_EQ(p.PanelPos[0], 0.0f);
    EXPECT_FLOAT_EQ(p.PanelPos[1], 668.0f);
    EXPECT_FLOAT_EQ(p.SvitokPos[0], 1024.0f - 327.0f);  // 256 * 1024 / 800 in whole pixels
    EXPECT_FLOAT_EQ(p.SvitokPos[1], Quest_3D.pLayout->PicturePos[1]);
    EXPECT_FLOAT_EQ(p.SvitokScale[0], 1.28f);
    EXPECT_DOUBLE_EQ(p.PanelCursorStart[0], 512.0);
    EXPECT_DOUBLE_EQ(p.PanelCursorStart[1], 50.0);
    EXPECT_EQ(p.SvitokRect.right, 256);
    EXPECT_TRUE(Near(Texel(p.SvitokSprite.SpriteTex, 100, 100), 0x2040C0)) << std::hex
                                                                           << Texel(p.SvitokSprite.SpriteTex, 100, 100);
    EXPECT_EQ(p.isOpen, 0);
    EXPECT_EQ(p.isOverflow, 0);
}

// Slot edges truncated at 1024 and at 800; every slot 64 units wide on one row.
TEST_F(PanelNotebookTest, SlotGeometryAtTwoWidths)
{
    const std::string g = game_->path() + "\\Global\\";
    QPredmetsPanelClass at800((g + "PanelPredmets.bmp").c_str(), (g + "a_Svitok.bik").c_str(),
                              (g + "Menu256.JPG").c_str(), 0.78125f, 0.78125f, 25.0f);
    struct Case {
        QPredmetsPanelClass* panel;
        int slot;
        RECT want;
    } cases[] = {
        {&Panel(), 0, {35, 685, 99, 749}},
        {&Panel(), 1, {99, 685, 163, 749}},
        {&Panel(), 11, {739, 685, 803, 749}},
        // 800: the panel top is 600 - 78.125; 35 * 0.78125 = 27.34, 99 * 0.78125 = 77.34.
        {&at800, 0, {27, 535, 77, 585}},
        {&at800, 11, {577, 535, 627, 585}},
    };
    for (const Case& c : cases) {
        const RECT r = c.panel->SlotRect(c.slot);
        EXPECT_EQ(r.left, c.want.left) << c.slot;
        EXPECT_EQ(r.top, c.want.top) << c.slot;
        EXPECT_EQ(r.right, c.want.right) << c.slot;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.slot;
    }
    EXPECT_FLOAT_EQ(at800.PanelPos[1], 600.0f - 78.125f);
}

// Only the first sprite that fails is logged, and the construction stops there; a missing
// scroll video leaves the carrier picture.
TEST_F(PanelNotebookTest, ConstructionLogsTheFirstFailingPicture)
{
    const std::string g = game_->path() + "\\Global\\";
    const std::string panelLine = "QPredmetsPanelClass::QPredmetsPanelClass(): PanelSprite.LoadError!";
    const std::string workLine = "QPredmetsPanelClass::QPredmetsPanelClass(): WorkPanelSprite.LoadError!";
    const std::string svitokLine = "QPredmetsPanelClass::QPredmetsPanelClass(): SvitokSprite.LoadError!";
    struct Case {
        const char* panel;
        const char* carrier;
        int panelLines, svitokLines;
    } cases[] = {
        {"missing.bmp", "Menu256.JPG", 1, 0},
        {"missing.bmp", "missing.jpg", 1, 0},
        {"PanelPredmets.bmp", "missing.jpg", 0, 1},
    };
    for (const Case& c : cases) {
        const int panelBefore = CountInLog(panelLine), svitokBefore = CountInLog(svitokLine);
        QPredmetsPanelClass p((g + c.panel).c_str(), (g + "a_Svitok.bik").c_str(), (g + c.carrier).c_str(), 1.0f,
                              1.0f, 32.0f);
        EXPECT_EQ(CountInLog(panelLine) - panelBefore, c.panelLines) << c.panel << " " << c.carrier;
        EXPECT_EQ(CountInLog(svitokLine) - svitokBefore, c.svitokLines) << c.panel << " " << c.carrier;
        EXPECT_EQ(CountInLog(workLine), 0);
        // Stopped before the layout: the members keep their construction values.
        EXPECT_FLOAT_EQ(p.PanelPos[1], 0.0f);
        p.pScriptManager = &Quest_3D.ScriptManager;
        EXPECT_EQ(p.Draw(Glb::Sprite, 40, 40), nullptr);
    }
    QPredmetsPanelClass noVideo((g + "PanelPredmets.bmp").c_str(), (g + "missing.bik").c_str(),
                                (g + "Menu256.JPG").c_str(), 1.0f, 1.0f, 32.0f);
    const std::uint32_t carrier = Texel(noVideo.SvitokSprite.SpriteTex, 40, 40);
    EXPECT_TRUE(Near(carrier, 0x00C800) || Near(carrier, 0xDC00DC)) << std::hex << carrier;
    EXPECT_FLOAT_EQ(noVideo.PanelPos[1], 668.0f);
}

// The visible window: the first twelve, the last twelve after the right arrow, and the
// flag dropped by the next Draw when twelve or fewer remain.
TEST_F(PanelNotebookTest, TheVisibleWindowFollowsTheOverflowFlag)
{
    struct Case {
        int owned;
        int clickRight;
        const char* slot0;
        const char* slot11;
        int overflow;
    } cases[] = {
        {12, 1, "I1", "I12", 0},
        {13, 0, "I1", "I12", 0},
        {13, 1, "I2", "I13", 1},
        {20, 1, "I9", "I20", 1},
    };
    for (const Case& c : cases) {
        OwnItems(c.owned);
        Panel().ClearOverflow();
        Panel().LoadPredmetsCursors();
        if (c.clickRight) Panel().CheckOverflow();
        EXPECT_EQ(PointedAt(0), c.slot0) << c.owned;
        EXPECT_EQ(PointedAt(11), c.slot11) << c.owned;
        EXPECT_EQ(Panel().isOverflow, c.overflow) << c.owned;
        Panel().ReleasePredmetsCursors();
        Quest_3D.ScriptManager.Predmets.Clear();
    }

    // Thirteen shown from the second; one is used up: all twelve from slot 0 again.
    OwnItems(13);
    Panel().LoadPredmetsCursors();
    Panel().CheckOverflow();
    EXPECT_EQ(PointedAt(0), "I2");
    Quest_3D.ScriptManager.Predmets.GetVariableByName("I5")->Set("FALSE");
    EXPECT_EQ(PointedAt(0), "I1");
    EXPECT_EQ(Panel().isOverflow, 0);
    Panel().ReleasePredmetsCursors();
}

// The column shared by two slots: Draw answers the right-hand item, GetPredmet takes the
// left-hand one. No items: nothing answered, nothing taken.
TEST_F(PanelNotebookTest, TheSharedEdgeAndAnEmptyPanel)
{
    OwnItems(0);
    Panel().LoadPredmetsCursors();
    EXPECT_EQ(Panel().Draw(Glb::Sprite, 60, 700), nullptr);
    IDirect3DTexture8* cursor = reinterpret_cast<IDirect3DTexture8*>(1);
    IDirect3DTexture8* active = cursor;
    EXPECT_EQ(Panel().GetPredmet(60, 32, &cursor, &active), 0);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(active, nullptr);

    OwnItems(3);
    Panel().LoadPredmetsCursors();
    QPredmetClass* item = Panel().Draw(Glb::Sprite, 99, 700);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name, "I2");
    ASSERT_EQ(Panel().GetPredmet(99, 700 - 668, &cursor, &active), 1);
    QPredmetClass* first = static_cast<QPredmetClass*>(Quest_3D.ScriptManager.Predmets.GetVariableByName("I1"));
    EXPECT_TRUE(first->Equals("ACTIVE"));
    EXPECT_EQ(cursor, first->pCursorSprite->SpriteTex);
    EXPECT_EQ(active, first->pCursorSpriteActive->SpriteTex);
    // The held item is not drawn: the others move up a slot.
    EXPECT_EQ(PointedAt(0), "I2");
    // Outside every slot (above the row) nothing is taken.
    EXPECT_EQ(Panel().GetPredmet(60, 5, &cursor, &active), 0);

    // Closing keeps the held item's objects; the end of the panel gives everything back.
    Panel().ReleasePredmetsCursors();
    EXPECT_NE(first->pCursorSprite, nullptr);
    auto* second = static_cast<QPredmetClass*>(Quest_3D.ScriptManager.Predmets.GetVariableByName("I2"));
    EXPECT_EQ(second->pSprite, nullptr);
    Panel().DeactivatePredmets();
    EXPECT_TRUE(first->Equals("TRUE"));
    EXPECT_EQ(first->pSprite, nullptr);
    EXPECT_EQ(first->pCursorSprite, nullptr);
    EXPECT_EQ(first->pAnimate, nullptr);
}

// An item owned while the panel is open has no pictures: drawn and taken it is skipped,
// and closing releases every item's objects, even one killed meanwhile.
TEST_F(PanelNotebookTest, AnItemOwnedWhileOpenIsSkippedAndNothingLeaks)
{
    OwnItems(2);
    Panel().LoadPredmetsCursors();
    auto* late = new QPredmetClass;
    late->SetName("Late");
    late->Sprite = ".\\Key.ppm";
    QPredmetArrayClass& items = Quest_3D.ScriptManager.Predmets;
    items.Add(late);
    late->Set("TRUE");
    EXPECT_EQ(PointedAt(2), "");
    IDirect3DTexture8 *cursor = nullptr, *active = nullptr;
    const RECT r = Panel().SlotRect(2);
    EXPECT_EQ(Panel().GetPredmet(r.left + 5, 40, &cursor, &active), 0);
    EXPECT_TRUE(late->Equals("TRUE"));

    auto* killed = static_cast<QPredmetClass*>(items.GetVariableByName("I1"));
    ASSERT_NE(killed->pSprite, nullptr);
    killed->Set("KILLED");
    Panel().ReleasePredmetsCursors();
    EXPECT_EQ(killed->pSprite, nullptr);
    EXPECT_EQ(killed->pAnimate, nullptr);
}

// A missing item animation: the pictures are there, the line is logged once per opening.
TEST_F(PanelNotebookTest, AMissingItemAnimationIsLoggedOncePerOpening)
{
    OwnItems(1);
    auto* item = static_cast<QPredmetClass*>(Quest_3D.ScriptManager.Predmets.GetVariableByName("I1"));
    item->Animate = ".\\Missing.bik";
    const std::string line = "QPredmetsPanelClass::LoadPredmetsCursors(): Error new QFon_AVIClass(.\\Missing.bik)";
    for (int opening = 1; opening <= 2; ++opening) {
        Panel().LoadPredmetsCursors();
        EXPECT_NE(item->pSprite, nullptr);
        EXPECT_EQ(item->pAnimate, nullptr);
        EXPECT_EQ(CountInLog(line), opening);
        Panel().ReleasePredmetsCursors();
    }
    // The fixture's animation opens, at its first frame.
    item->Animate = ".\\Key.bik";
    Panel().LoadPredmetsCursors();
    ASSERT_NE(item->pAnimate, nullptr);
    EXPECT_EQ(item->pAnimate->CurrFrame, 0u);
    Panel().ReleasePredmetsCursors();
}

// The clicks of the panel's zones (u in the panel's 1024 units) with thirteen items.
TEST_F(PanelNotebookTest, TheClickZonesOfThePanel)
{
    OwnItems(13);
    struct Case {
        int u;
        int overflowBefore;
        int overflowAfter;
        int takes;
    } cases[] = {
        {29, 1, 0, 0},  {30, 1, 1, 0},  {819, 0, 0, 0}, {820, 0, 1, 0}, {840, 0, 1, 0},
        {841, 0, 0, 0}, {869, 0, 0, 0}, {950, 0, 0, 0}, {60, 0, 0, 1},
    };
    for (const Case& c : cases) {
        Panel().isOpen = 1;
        Panel().LoadPredmetsCursors();
        Panel().isOverflow = c.overflowBefore;
        Panel().PanelCursor[0] = c.u;
        Panel().PanelCursor[1] = 40;
        Quest_3D.MouseState.ButtonState = 1;
        EXPECT_EQ(Quest_3D.Check_Mouse_In_PredmetsPanel(), 1) << c.u;
        EXPECT_EQ(Panel().isOverflow, c.overflowAfter) << c.u;
        EXPECT_EQ(Panel().isOpen, c.takes ? 0 : 1) << c.u;
        if (c.takes) {
            auto* first = static_cast<QPredmetClass*>(Quest_3D.ScriptManager.Predmets.GetVariableByName("I1"));
            EXPECT_TRUE(first->Equals("ACTIVE"));
            EXPECT_EQ(Quest_3D.Cursor.CurrTex, first->pCursorSprite->SpriteTex);
            EXPECT_EQ(Quest_3D.Cursor.DrawTex, first->pCursorSprite->SpriteTex);
            EXPECT_EQ(Quest_3D.ScriptManager.CursorName, "Predmet");
            // Opening again puts it back.
            Quest_3D.MouseState.ButtonState = 2;
            EXPECT_EQ(Quest_3D.Check_Mouse_Right_Button_Press(), 1);
            EXPECT_TRUE(first->Equals("TRUE"));
            EXPECT_EQ(Quest_3D.ScriptManager.CursorName, "Default");
        }
        Panel().ReleasePredmetsCursors();
        Panel().isOpen = 0;
    }
}

// The panel frame lights the arrows and the notebook button by the cursor's zone.
TEST_F(PanelNotebookTest, TheCursorMarksTheButtonsOfThePanel)
{
    Quest_3D.Cursor.CurrTex = Quest_3D.Cursor.TexDefault;
    Quest_3D.Cursor.CurrActiveTex = Quest_3D.Cursor.TexActive;
    for (int owned : {12, 13}) {
        OwnItems(owned);
        Panel().isOpen = 1;
        Panel().LoadPredmetsCursors();
        for (int overflow : {0, 1}) {
            struct Case {
                int u;
                bool active;
            } cases[] = {{29, overflow == 1},  {30, false}, {819, false}, {820, overflow == 0}, {840, overflow == 0},
                         {841, false},        {869, false}, {870, true},  {949, true},          {950, false}};
            for (const Case& c : cases) {
                Panel().isOverflow = overflow;
                if (overflow) Panel().CheckOverflow();
                Panel().PanelCursor[0] = c.u;
                Panel().PanelCursor[1] = 10;
                Quest_3D.OnRenderPredmetsPanel();
                // Twelve items cannot stay scrolled: the flag drops and the right arrow is lit.
                const bool scrolled = overflow && owned > 12;
                bool want = c.active;
                if (overflow && !scrolled && (c.u == 29 || (c.u >= 820 && c.u <= 840))) want = c.u >= 820;
                EXPECT_EQ(Quest_3D.Cursor.DrawTex, want ? Quest_3D.Cursor.TexActive : Quest_3D.Cursor.TexDefault)
                    << owned << " " << overflow << " " << c.u;
                EXPECT_FLOAT_EQ(Quest_3D.Cursor.Pos[0], float(c.u));
                EXPECT_FLOAT_EQ(Quest_3D.Cursor.Pos[1], 678.0f);
            }
        }
        Panel().ReleasePredmetsCursors();
        Panel().isOpen = 0;
    }
}

// The panel cursor moves 1.2 times the film scale per count and stays inside the panel.
TEST_F(PanelNotebookTest, ThePanelCursorIsClampedAndFollowsTheFilmScale)
{
    struct Case {
        float scale;
        double x, y;
        int dX, dY;
        double wantX, wantY;
    } cases[] = {
        {1.6f, 100, 50, 10, 5, 119.2, 59.6},
        {2.0f, 100, 50, 10, -5, 124, 38},
        {1.6f, 1000, 90, 100, 100, 1024, 100},
        {1.6f, 10, 10, -100, -100, 0, 0},
    };
    for (const Case& c : cases) {
        Quest_3D.FullScrAnim.ScaleX = Quest_3D.FullScrAnim.ScaleY = c.scale;
        double x = c.x, y = c.y;
        Quest_3D.OnMouseMove_PredmetsPanel(&x, &y, c.dX, c.dY);
        EXPECT_NEAR(x, c.wantX, 1e-4);
        EXPECT_NEAR(y, c.wantY, 1e-4);
    }
}

// The shown item animation starts over when the pointed item changes, not before.
TEST_F(PanelNotebookTest, TheItemAnimationRestartsForAnotherItem)
{
    OwnItems(2);
    Panel().LoadPredmetsCursors();
    auto& items = Quest_3D.ScriptManager.Predmets;
    QAVIClass* a = static_cast<QPredmetClass*>(items.GetVariableByName("I1"))->pAnimate;
    QAVIClass* b = static_cast<QPredmetClass*>(items.GetVariableByName("I2"))->pAnimate;
    ASSERT_TRUE(a && b);
    host::test::AdvanceClock(1.0);
    Quest_3D.DrawPredmetAnimate(a);
    const float started = a->StartTime;
    host::test::AdvanceClock(0.1);
    Quest_3D.DrawPredmetAnimate(a);
    EXPECT_FLOAT_EQ(a->StartTime, started);
    EXPECT_EQ(a->CurrFrame, 1u);
    host::test::AdvanceClock(0.5);
    Quest_3D.DrawPredmetAnimate(b);
    EXPECT_GT(b->StartTime, started);
    EXPECT_EQ(b->CurrFrame, 0u);
    Quest_3D.DrawPredmetAnimate(nullptr);
    host::test::AdvanceClock(0.5);
    Quest_3D.DrawPredmetAnimate(b);
    EXPECT_EQ(b->CurrFrame, 0u);
    Panel().ReleasePredmetsCursors();
}

// The open panel is drawn over the scene, the pointed item's description right-aligned in
// the black band above the picture.
TEST_F(PanelNotebookTest, TheOpenPanelFrameShowsThePanelAndTheDescription)
{
    OwnItems(1);
    Panel().isOpen = 1;
    Panel().LoadPredmetsCursors();
    Panel().PanelCursor[0] = 500;
    Panel().PanelCursor[1] = 50;
    host::test::Frame closed = FrameAfter(0.05);
    ASSERT_GT(closed.width, 0);
    // The panel's dark strip at the bottom, between slots.
    EXPECT_TRUE(Near(closed.At(1000, 760), 0x281E14)) << std::hex << closed.At(1000, 760);
    // Pointing at the item: its text in the band, near the right edge only.
    Panel().PanelCursor[0] = 60;
    Panel().PanelCursor[1] = 40;
    host::test::Frame pointed = FrameAfter(0.05);
    const int band = int(Quest_3D.pLayout->PicturePos[1]);
    auto lit = [&](int x0, int x1) {
        int n = 0;
        for (int y = 0; y < band; ++y)
            for (int x = x0; x < x1; ++x)
                if ((pointed.At(x, y) & 0xFFFFFF) > 0x404040) ++n;
        return n;
    };
    EXPECT_GT(lit(700, 1024 - band / 3), 0);
    EXPECT_EQ(lit(1024 - band / 3 + 2, 1024), 0);
    EXPECT_EQ(lit(0, 500), 0);
    Panel().ReleasePredmetsCursors();
    Panel().isOpen = 0;
}

// ---- The notebook ----

// Enabled screens 7, 3, 12 are the pages 3, 7, 12; the page index stays within them.
TEST_F(PanelNotebookTest, PagesAreShownInScreenOrder)
{
    QNoteBookClass& nb = Quest_3D.NoteBook;
    for (WORD n : {7, 3, 12}) nb.EnabledScreenNums.Add(n);
    const char* want[] = {"Screen0003.jpg", "Screen0007.jpg", "Screen0012.jpg"};
    std::uint32_t colours[] = {0xC02020, 0x20C020, 0x2020C0};
    IDirect3DTexture8* front = Quest_3D.Env_Cube.textures[FRONT].Get_Texture();
    for (unsigned page = 0; page < 3; ++page) {
        nb.CurrPage = page;
        nb.Show(&Quest_3D.ScriptManager, front);
        EXPECT_EQ(nb.PageFileName, want[page]);
        EXPECT_TRUE(Near(Texel(front, 141, 76), colours[page])) << page << std::hex << Texel(front, 141, 76);
        // The page of half the size is scaled into the whole rectangle.
        EXPECT_TRUE(Near(Texel(front, 698, 423), colours[page])) << page << std::hex << Texel(front, 698, 423);
    }
    // A load with fewer screens: the page index comes back within them.
    nb.CurrPage = 9;
    nb.Show(&Quest_3D.ScriptManager, front);
    EXPECT_EQ(nb.CurrPage, 2u);
    EXPECT_EQ(nb.PageFileName, "Screen0012.jpg");
}

// Pure white page pixels are the colour key: black in the page; a page missing from disk
// is logged and the page shown before stays.
TEST_F(PanelNotebookTest, WhiteIsTransparentAndAMissingPageLeavesThePicture)
{
    QNoteBookClass& nb = Quest_3D.NoteBook;
    nb.EnabledScreenNums.Add(20);
    IDirect3DTexture8* front = Quest_3D.Env_Cube.textures[FRONT].Get_Texture();
    nb.Show(&Quest_3D.ScriptManager, front);
    EXPECT_EQ(Texel(front, 200, 200) & 0xFFFFFF, 0u) << std::hex << Texel(front, 200, 200);
    EXPECT_TRUE(Near(Texel(front, 600, 200), 0xC02020));

    nb.EnabledScreenNums.Add(21);
    nb.CurrPage = 1;
    nb.Show(&Quest_3D.ScriptManager, front);
    EXPECT_EQ(CountInLog("QNoteBookClass::Show(): Error Sprite .Load(Screen0021.jpg)"), 1);
    EXPECT_TRUE(Near(Texel(front, 600, 200), 0xC02020));
}

// The empty notebook copies the screen's first sprite to the page corner, unscaled.
TEST_F(PanelNotebookTest, TheEmptyNotebookShowsTheFirstSprite)
{
    QNoteBookClass& nb = Quest_3D.NoteBook;
    IDirect3DTexture8* front = Quest_3D.Env_Cube.textures[FRONT].Get_Texture();
    nb.Show(&Quest_3D.ScriptManager, front);  // no sprite: nothing happens
    EXPECT_EQ(nb.PageFileName, "");
    auto* sprite = new QSpriteClass((game_->path() + "\\sprite.png").c_str(), D3DFMT_X8R8G8B8, 0, 0, 0, 0, nullptr);
    ASSERT_EQ(sprite->isLoadError, 0);
    Quest_3D.SceneMedia.Sprites.Add(sprite);
    nb.Show(&Quest_3D.ScriptManager, front);
    EXPECT_EQ(sprite->isHide, 0);
    EXPECT_TRUE(Near(Texel(front, 141, 76), 0xC08020));
    EXPECT_TRUE(Near(Texel(front, 238, 123), 0xC08020));
    EXPECT_FALSE(Near(Texel(front, 245, 130), 0xC08020));
}

// Leafing: the page sound only when the page moved.
TEST_F(PanelNotebookTest, LeafingStopsAtBothEnds)
{
    QNoteBookClass& nb = Quest_3D.NoteBook;
    for (WORD n : {3, 7}) nb.EnabledScreenNums.Add(n);
    auto& sounds = Quest_3D.Sound.Sounds;
    struct Case {
        const char* line;
        unsigned page;
        int sound;
    } cases[] = {
        {"Notebook_Prev()", 0, 0},
        {"Notebook_Next()", 1, 1},
        {"Notebook_Next()", 1, 0},
        {"Notebook_Prev()", 0, 1},
    };
    for (const Case& c : cases) {
        const int before = sounds.Size();
        RunLines({c.line});
        EXPECT_EQ(nb.CurrPage, c.page) << c.line;
        ASSERT_EQ(sounds.Size() - before, c.sound) << c.line;
        if (c.sound) EXPECT_EQ(sounds[sounds.Size() - 1]->isFon, 0);
    }
    // A page sound that cannot be made is logged and nothing is queued.
    fs::rename(*game_ / "Global/KnigaList.wav", *game_ / "Global/KnigaList.off");
    const int before = sounds.Size();
    RunLines({"Notebook_Next()"});
    fs::rename(*game_ / "Global/KnigaList.off", *game_ / "Global/KnigaList.wav");
    EXPECT_EQ(nb.CurrPage, 1u);
    EXPECT_EQ(sounds.Size(), before);
    EXPECT_EQ(CountInLog("F_NoteBook_Next(): Error Create new QSoundTrackClass("), 1);
}

// A run of enables plays the opening animation once, after the last; the script waits for
// it and goes on when it has played at the notebook button.
TEST_F(PanelNotebookTest, ARunOfEnablesPlaysTheAnimationOnceAndWaits)
{
    RunLines({"EnableNotebookScreen(1)", "EnableNotebookScreen(2)", "EnableNotebookScreen(3)", "Dump(enabled)"});
    EXPECT_EQ(Quest_3D.NoteBook.EnabledScreenNums.MaxElm, 3);
    ASSERT_NE(Quest_3D.NoteBookBINK, nullptr);
    EXPECT_EQ(Quest_3D.RunScript, &script_);
    EXPECT_EQ(CountInLog("enabled"), 0);

    host::test::Frame first = FrameAfter(0.02);
    const float s = 1.0f;
    const int x = int(842 * s) + 20, y = int(Panel().PanelPos[1]) + 20;
    EXPECT_TRUE(Near(first.At(x, y), 0x30C030)) << std::hex << first.At(x, y);
    for (int i = 0; i < 20 && Quest_3D.NoteBookBINK; ++i) FrameAfter(0.1);
    EXPECT_EQ(Quest_3D.NoteBookBINK, nullptr);
    EXPECT_EQ(CountInLog("enabled"), 1);
    EXPECT_EQ(Quest_3D.RunScript, nullptr);
}

// Enables that play nothing: a screen enabled already, one refused as no 16-bit number; an
// enable on the last line plays; the immediate form goes on while it plays.
TEST_F(PanelNotebookTest, EnablesThatPlayNothingAndTheLastLine)
{
    Quest_3D.NoteBook.EnabledScreenNums.Add(5);
    RunLines({"EnableNotebookScreen(5)", "Dump(again)"});
    EXPECT_EQ(Quest_3D.NoteBookBINK, nullptr);
    EXPECT_EQ(CountInLog("again"), 1);

    RunLines({"EnableNotebookScreen(70000)", "Dump(big)"});
    EXPECT_EQ(Quest_3D.NoteBook.EnabledScreenNums.MaxElm, 1);
    EXPECT_EQ(CountInLog("F_EnableNotebookScreen(70000): Error!"), 1);
    EXPECT_EQ(CountInLog("big"), 1);

    RunLines({"EnableNotebookScreen(6)"});
    EXPECT_NE(Quest_3D.NoteBookBINK, nullptr);
    EXPECT_EQ(Quest_3D.RunScript, &script_);

    // While it plays, the immediate form adds its screen and starts no second animation;
    // a plain enable waits for the one that plays.
    QPlay_AVIClass* playing = Quest_3D.NoteBookBINK;
    Quest_3D.RunScript = nullptr;
    RunLines({"EnableNotebookScreen_Immediately(8)", "EnableNotebookScreen(9)", "Dump(after nine)"});
    EXPECT_EQ(Quest_3D.NoteBookBINK, playing);
    EXPECT_EQ(Quest_3D.NoteBook.EnabledScreenNums.MaxElm, 4);
    EXPECT_EQ(CountInLog("after nine"), 0);
    for (int i = 0; i < 20 && Quest_3D.NoteBookBINK; ++i) FrameAfter(0.1);
    EXPECT_EQ(CountInLog("after nine"), 1);
}

// The end of the animation resumes only the script that waits for it: one that started
// while it played (a click during the immediate form's animation) keeps its own wait.
TEST_F(PanelNotebookTest, TheAnimationsEndResumesOnlyTheScriptThatWaits)
{
    RunLines({"EnableNotebookScreen_Immediately(4)", "Dump(went on)"});
    ASSERT_NE(Quest_3D.NoteBookBINK, nullptr);
    EXPECT_EQ(CountInLog("went on"), 1);
    QScriptBlockClass other;
    other.StrList.Lines = {"Pause(600)", "Dump(after the pause)"};
    other.nLinesCount = 2;
    Quest_3D.RunScript = &other;
    Quest_3D.Run_Script();
    for (int i = 0; i < 20 && Quest_3D.NoteBookBINK; ++i) FrameAfter(0.1);
    EXPECT_EQ(Quest_3D.NoteBookBINK, nullptr);
    EXPECT_EQ(CountInLog("after the pause"), 0);
    EXPECT_EQ(Quest_3D.RunScript, &other);
    Quest_3D.StepTimer.Counter = 0;
    Quest_3D.RunScript = nullptr;
}

// CloseNotebook without a stored scene is logged and the script goes on.
TEST_F(PanelNotebookTest, CloseNotebookWithoutAStoredScene)
{
    Quest_3D.ESCInfo.StrESC_Stored_Scena.clear();
    RunLines({"CloseNotebook()", "Dump(still here)"});
    EXPECT_TRUE(ContainsInOrder(Log(), {"QDX9_Cube_func::F_CloseNotebook(): <",
                                        "      Error!! ESCInfo.StrESC_Stored_Scena[0]==0!!", "still here"}));
}

// CloseNotebook with a stored scene resumes it at its view, and the notebook's script
// stops there.
TEST_F(PanelNotebookTest, CloseNotebookResumesTheStoredSceneAtItsView)
{
    ASSERT_EQ(Quest_3D.LoadScene(".\\001", 485, 350, nullptr), 0);
    Quest_3D.RunScript = nullptr;
    Quest_3D.ESCInfo.StrESC_Stored_Scena = ".\\001";
    Quest_3D.ESCInfo.ESC_X_x = 485;
    Quest_3D.ESCInfo.ESC_Y_y = 350;
    Quest_3D.Store_Scene_2_ESC(0);
    ASSERT_EQ(Quest_3D.LoadScene(".\\002", 480, 360, nullptr), 0);
    Quest_3D.RunScript = nullptr;

    RunLines({"CloseNotebook()", "Dump(after close)"});
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "001");
    EXPECT_DOUBLE_EQ(Glb::X_x, 970);
    EXPECT_DOUBLE_EQ(Glb::Y_y, 700);
    EXPECT_EQ(Quest_3D.RunScript, nullptr);
    EXPECT_EQ(CountInLog("after close"), 0);
    EXPECT_TRUE(ContainsInOrder(Log(), {"QDX9_Cube_func::F_CloseNotebook(): <", "LoadScene(.\\001): <",
                                        "QDX9_Cube_func::F_CloseNotebook(): >"}));
}
