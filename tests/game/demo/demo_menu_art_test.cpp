// The demo's menu art as the player sees it, on a copy of build/demo: the frame over every
// menu screen, the start animation that draws the ring once and the ring that stands in for
// it afterwards, a button's two states, the volume sliders, the confirmation dialog; and the
// menu files of Global and of each menu screen, present and in the order the drawers take.
#include "core/globals.h"
#include "media/sprite.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "script/cube_func.h"
#include "../../support/demo_game.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The generator's colours (0xRRGGBB) that the checks look for.
constexpr std::uint32_t kFrameBlue = 0x141E50;
constexpr std::uint32_t kGold = 0xE6B428;
constexpr std::uint32_t kHouseSky = 0x222C4C;
constexpr std::uint32_t kTitleCard = 0x183050;
constexpr std::uint32_t kButtonFill = 0x1C2C54, kButtonFillLit = 0x284078;
constexpr std::uint32_t kButtonBorder = 0x6E82AA, kButtonBorderLit = 0xFFD228;
constexpr std::uint32_t kDialog = 0x24305C, kDialogYes = 0x288C3C, kDialogNo = 0xA03228;
constexpr std::uint32_t kSliderFilled = 0x50C878, kSliderEmpty = 0x141824;

// Each channel within 24 of the expected one (films pass through YUV, the ring through DXT5).
bool Near(std::uint32_t argb, std::uint32_t rgb)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((argb >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 24) return false;
    return true;
}

// The ring of radii 200 to 250 around (504, 356.5): a point in its middle at the top, the
// right, the bottom and the left.
const int kRingPoints[4][2] = {{504, 131}, {729, 356}, {504, 581}, {279, 356}};

class DemoMenuArtTest : public DemoGameTest {
protected:
    // The frame presented by the second Render from now. (The first frame after a click
    // sometimes still shows the picture from before it.)
    static host::test::Frame Shot()
    {
        host::test::CaptureFrames(true);
        Frames(2);
        host::test::Frame frame;
        EXPECT_TRUE(host::test::TakePresentedFrame(frame));
        host::test::CaptureFrames(false);
        return frame;
    }
    // The menu cursor, in screen pixels (menu units at 1024 wide).
    static void CursorAt(double x, double y)
    {
        Glb::X_x = x;
        Glb::Y_y = y;
    }
    static void Show(const char* screen)
    {
        ASSERT_EQ(Quest_3D.LoadPuzzle(screen), 0) << screen;
        Quest_3D.Run_Script();
        Settle();
    }
};

#define EXPECT_COLOUR(frame, x, y, rgb) \
    EXPECT_TRUE(Near((frame).At(x, y), rgb)) << "(" << (x) << ", " << (y) << ") " << std::hex << (frame).At(x, y)

}  // namespace

// The menu's files in Global are there with the sizes, formats and frames the menus use.
TEST_F(DemoMenuArtTest, GlobalHoldsTheMenuPicturesAndFilms)
{
    const std::string global = (game_ / "Global") + "/";
    struct Picture {
        const char* name;
        UINT width, height;
        D3DFORMAT format;
    };
    const Picture pictures[] = {
        {"MainMenu.dds", 1024, 768, D3DFMT_A8R8G8B8}, {"CircleFull.dds", 512, 512, D3DFMT_DXT5},
        {"ConfrmDlg.dds", 384, 192, D3DFMT_A8R8G8B8}, {"Polzunok.jpg", 320, 48, D3DFMT_UNKNOWN},
        {"House.jpg", 512, 512, D3DFMT_UNKNOWN},      {"House.bmp", 512, 512, D3DFMT_R8G8B8},
        {"Menu512.jpg", 512, 512, D3DFMT_UNKNOWN},    {"Menu256.jpg", 256, 256, D3DFMT_UNKNOWN},
    };
    for (const Picture& p : pictures) {
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(D3DXGetImageInfoFromFileA((global + p.name).c_str(), &info), D3D_OK) << p.name;
        EXPECT_EQ(info.Width, p.width) << p.name;
        EXPECT_EQ(info.Height, p.height) << p.name;
        if (p.format != D3DFMT_UNKNOWN) {
            EXPECT_EQ(info.Format, p.format) << p.name;
        }
    }
    struct Film {
        const char* name;
        std::uint32_t frames, width, height;
    };
    const Film films[] = {
        {"a_Vortex.bik", 8, 256, 256},
        {"a_StartMenu.bik", 30, 256, 256},
        {"a_Polzunok.bik", 21, 320, 48},
        {"a_LoadDeleteConfrmDlg.bik", 1, 384, 192},
    };
    for (const Film& f : films) {
        std::ifstream in(global + f.name, std::ios::binary);
        std::vector<unsigned char> head(44);
        ASSERT_TRUE(in.read(reinterpret_cast<char*>(head.data()), 44)) << f.name;
        auto u32 = [&](int at) { return std::uint32_t(head[at]) | head[at + 1] << 8 | head[at + 2] << 16 | head[at + 3] << 24; };
        EXPECT_EQ(u32(8), f.frames) << f.name;
        EXPECT_EQ(u32(20), f.width) << f.name;
        EXPECT_EQ(u32(24), f.height) << f.name;
        EXPECT_NE(u32(36) & 0x00100000u, 0u) << f.name << " has no alpha plane";
    }
    EXPECT_TRUE(std::filesystem::exists(global + "Start.wav"));
}

// Every menu screen has its sprites in the order its drawer takes them, and one active
// sprite per button, a_<Cell>.bik and a_<Cell>_on.bik, at its cell, in the order of the cells.
TEST_F(DemoMenuArtTest, EveryMenuScreenHasItsSpritesAndOneActiveSpritePerButton)
{
    // The save screen opens only over a stored scene.
    StartNewGame();
    host::test::AdvanceClock(2.0);
    Quest_3D.OnWindowMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    struct Screen {
        const char* name;
        std::vector<const char*> sprites;
        int buttons;
    };
    const Screen screens[] = {
        {"Puzzle_Menu", {"Title.png"}, 6},
        {"Puzzle_Settings", {"Title.png"}, 4},
        // Title, colour depth 16 and 32, the five resolutions, the caption, the note.
        {"Puzzle_Video",
         {"Title.png", "Bits16.png", "Bits32.png", "Res640X480.png", "Res800X600.png", "Res1024X768.png",
          "Res1280X1024.png", "Res1600X1200.png", "Caption.png", "Note.png"},
         6},
        {"Puzzle_Audio", {"Title.png", "Music.png", "Sounds.png", "Ambience.png"}, 2},
        {"Puzzle_Text", {"Title.png", "SubOn.png", "SubOff.png"}, 2},
        {"Puzzle_Credits", {"Credits.png", "Title.png"}, 1},
        {"Puzzle_Save", {"Title.png"}, 2},
        {"Puzzle_Load", {"Title.png"}, 5},
    };
    for (const Screen& s : screens) {
        Show((std::string(".\\") + s.name).c_str());
        ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, s.name);
        QSpriteArrayClass& sprites = Quest_3D.SceneMedia.Sprites;
        ASSERT_EQ(sprites.Size(), int(s.sprites.size())) << s.name;
        for (int i = 0; i < sprites.Size(); ++i) {
            EXPECT_STREQ(sprites[i]->FileName, s.sprites[size_t(i)]) << s.name << " sprite " << i;
            EXPECT_NE(sprites[i]->SpriteTex, nullptr) << s.name << " sprite " << i;
        }
        QSpriteArrayClass& active = Quest_3D.SceneMedia.ActiveSprites;
        ASSERT_EQ(active.Size(), s.buttons) << s.name;
        for (int i = 0; i < active.Size(); ++i) {
            auto* sprite = dynamic_cast<QActiveSpriteClass*>(active[i]);
            QCellClass* cell = Quest_3D.ScriptManager.Scene.Cells[i];
            ASSERT_NE(sprite, nullptr);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(std::string(sprite->FileName), "a_" + cell->Name + ".bik") << s.name;
            EXPECT_EQ(std::string(sprite->ActiveFileName), "a_" + cell->Name + "_on.bik") << s.name;
            EXPECT_NE(sprite->SpriteTex, nullptr) << s.name << " " << cell->Name;
            EXPECT_NE(sprite->ActiveSpriteTex, nullptr) << s.name << " " << cell->Name;
            EXPECT_EQ(sprite->DestRect.left, cell->Pos.x) << s.name << " " << cell->Name;
            EXPECT_EQ(sprite->DestRect.top, cell->Pos.y) << s.name << " " << cell->Name;
            EXPECT_EQ(sprite->DestRect.right - sprite->DestRect.left, cell->CellSize.x) << s.name << " " << cell->Name;
            EXPECT_EQ(sprite->DestRect.bottom - sprite->DestRect.top, cell->CellSize.y) << s.name << " " << cell->Name;
        }
    }
}

// The first main menu: the frame over it, the House picture in its window, the title; the
// start animation draws the ring from the top clockwise, then the ring picture stands in.
TEST_F(DemoMenuArtTest, TheFirstMainMenuShowsItsFrameAndDrawsTheRingOnce)
{
    QMenuClass::CommonLoadCount = 0;  // the first menu of a run
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    CursorAt(40, 740);
    host::test::Frame first = Shot();
    ASSERT_NE(Quest_3D.Menu.StartMenuDDD, nullptr);
    for (auto [x, y] : {std::pair{100, 40}, {8, 400}, {1016, 400}, {512, 730}, {900, 750}})
        EXPECT_COLOUR(first, x, y, kFrameBlue);
    EXPECT_COLOUR(first, 280, 140, kHouseSky);
    EXPECT_COLOUR(first, 262, 76, kTitleCard);
    EXPECT_COLOUR(first, 527, 133, kGold);  // the ring begins at the top, 6 degrees round
    EXPECT_FALSE(Near(first.At(kRingPoints[3][0], kRingPoints[3][1]), kGold));  // and has not come round yet

    WaitForTheStartAnimation();
    EXPECT_EQ(Quest_3D.Menu.StartMenuDDD, nullptr);
    host::test::Frame later = Shot();
    for (const auto& p : kRingPoints) EXPECT_COLOUR(later, p[0], p[1], kGold);
    EXPECT_FALSE(Near(later.At(504, 356), kGold));
    EXPECT_COLOUR(later, 100, 40, kFrameBlue);
}

// Escape from the lobby comes back to a main menu without the start animation: the ring
// picture is drawn at once.
TEST_F(DemoMenuArtTest, TheRingIsWholeAtTheMainMenuAfterEscape)
{
    StartNewGame();
    host::test::AdvanceClock(2.0);
    EXPECT_EQ(Quest_3D.OnWindowMessage(WM_KEYDOWN, VK_ESCAPE, 0), 0);
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Menu");
    EXPECT_EQ(Quest_3D.Menu.StartMenuDDD, nullptr);
    CursorAt(40, 740);
    host::test::Frame frame = Shot();
    for (const auto& p : kRingPoints) EXPECT_COLOUR(frame, p[0], p[1], kGold);
    EXPECT_COLOUR(frame, 100, 40, kFrameBlue);
}

// A button lights up (yellow border, brighter face) while the cursor is over its own cell
// and that cell is enabled; the Load button stays dark while there is no save.
TEST_F(DemoMenuArtTest, AButtonLightsUpUnderTheCursorWhenItsCellIsEnabled)
{
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    WaitForTheStartAnimation();
    struct Case {
        const char* what;
        double x, y;
        int row;  // the button looked at: 0 New game, 1 Load
        bool lit;
    };
    const Case cases[] = {
        {"cursor away", 400, 600, 0, false},
        {"cursor on New game", 800, 140, 0, true},
        {"cursor on New game, Load looked at", 800, 140, 1, false},
        {"cursor on the disabled Load", 800, 212, 1, false},
    };
    for (const Case& c : cases) {
        CursorAt(c.x, c.y);
        host::test::Frame frame = Shot();
        const int top = 112 + 72 * c.row;
        EXPECT_TRUE(Near(frame.At(880, top + 1), c.lit ? kButtonBorderLit : kButtonBorder))
            << c.what << std::hex << " " << frame.At(880, top + 1);
        EXPECT_TRUE(Near(frame.At(880, top + 10), c.lit ? kButtonFillLit : kButtonFill))
            << c.what << std::hex << " " << frame.At(880, top + 10);
    }
}

// The audio screen's three sliders show frame volume / 5 of the slider film: its frame code
// (grey 8k) and the bar filled to the volume; each slider's halves are its - and + cells.
TEST_F(DemoMenuArtTest, TheSlidersShowTheVolumesAndTheirHalvesAreTheCells)
{
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    Show(".\\Puzzle_Audio");
    Glb::Sound_MP3Volume = 100;
    Glb::Sound_Volume = 47;
    Glb::Env_Volume = 0;
    CursorAt(40, 740);
    host::test::Frame frame = Shot();
    struct Case {
        const char* slider;
        int top, frame;
        const char* left;
        const char* right;
    };
    const Case cases[] = {
        {"music 100", 254, 20, "MP3Left", "MP3Rght"},
        {"sounds 47", 336, 9, "SndLeft", "SndRght"},
        {"ambience 0", 418, 0, "EnvLeft", "EnvRght"},
    };
    for (const Case& c : cases) {
        const std::uint32_t code = frame.At(358 + 8, c.top + 8);
        EXPECT_NEAR(int(code & 0xFF), 8 * c.frame, 6) << c.slider << std::hex << " " << code;
        EXPECT_NEAR(int((code >> 16) & 0xFF), 8 * c.frame, 6) << c.slider << std::hex << " " << code;
        // The bar runs from 52 to 268 within the slider.
        const int filledTo = 358 + 52 + 216 * c.frame / 20;
        if (c.frame > 0) {
            EXPECT_COLOUR(frame, filledTo - 6, c.top + 35, kSliderFilled);
        }
        if (c.frame < 20) {
            EXPECT_COLOUR(frame, filledTo + 6, c.top + 35, kSliderEmpty);
        }
        QCellClass* left = Quest_3D.ScriptManager.Scene.Cells.GetCellByName(c.left);
        QCellClass* right = Quest_3D.ScriptManager.Scene.Cells.GetCellByName(c.right);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        EXPECT_TRUE(left->isPointInCell(358 + 30, c.top + 24)) << c.slider << ": the - sign";
        EXPECT_TRUE(right->isPointInCell(358 + 288, c.top + 24)) << c.slider << ": the + sign";
        EXPECT_FALSE(left->isPointInCell(358 - 8, c.top + 24)) << c.slider << ": left of the slider";
        EXPECT_FALSE(right->isPointInCell(358 + 328, c.top + 24)) << c.slider << ": right of the slider";
    }
}

// Quit shows the dialog with its YES and NO boxes under the Yes and No cells; No takes it away.
TEST_F(DemoMenuArtTest, QuitShowsTheDialogOverTheYesAndNoCells)
{
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    ClickAt(800, 140 + 5 * 72);  // Quit
    ASSERT_NE(Quest_3D.Menu.ConfrmDlgAnim, nullptr);
    CursorAt(40, 740);
    host::test::Frame frame = Shot();
    EXPECT_COLOUR(frame, 341, 353, kDialog);
    EXPECT_COLOUR(frame, 371, 378, kDialogYes);
    EXPECT_COLOUR(frame, 555, 378, kDialogNo);
    QCellClass* yes = Quest_3D.ScriptManager.Scene.Cells.GetCellByName("Yes");
    QCellClass* no = Quest_3D.ScriptManager.Scene.Cells.GetCellByName("No");
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);
    EXPECT_TRUE(yes->isPointInCell(371, 378) && yes->isPointInCell(475, 418));
    EXPECT_TRUE(no->isPointInCell(555, 378) && no->isPointInCell(659, 418));

    ClickAt(605, 398);  // No
    EXPECT_EQ(Quest_3D.Menu.ConfrmDlgAnim, nullptr);
    CursorAt(40, 740);
    frame = Shot();
    EXPECT_FALSE(Near(frame.At(371, 378), kDialogYes));
    EXPECT_FALSE(Near(frame.At(555, 378), kDialogNo));
}
