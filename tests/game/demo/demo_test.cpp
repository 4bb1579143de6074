// The demo game as a player walks it, on a copy of build/demo: the start enters the lobby;
// the corridor door cross-fades into the corridor, where the view is limited; the way back
// shows the lobby's floor without a cross-fade.
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "media/video/avi_class.h"
#include "present/menu.h"
#include "present/predmets_panel.h"
#include "scene/predmet.h"
#include "script/cube_func.h"
#include "../../support/demo_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class DemoTest : public DemoGameTest {};

}  // namespace

TEST_F(DemoTest, TheLobbyLeadsToTheCorridorAndBack)
{
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Menu");
    // No save yet: the Load button is off.
    QCellClass* load = Quest_3D.ScriptManager.Scene.Cells.GetCellByName("Load");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->Active, 0);
    Frames(2);
    ClickAt(800, 140);  // New game
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "101");
    EXPECT_TRUE(ContainsInOrder(Log(), {"demo.menu.load", "demo.menu.newgame", "demo.101.load", "demo.101.firstvisit"}));
    // The first page's opening animation has played while the load script waited.
    WaitForTheBook();
    EXPECT_EQ(Quest_3D.NoteBookBINK, nullptr);
    Frames(2);

    ClickAt(1440, 720);  // the corridor door on RIGHT
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "102");
    EXPECT_EQ(Glb::ViewRestriction.isOn, 1);
    EXPECT_FLOAT_EQ(Quest_3D.FaceTexScaleX, 2.0f + 1.0f / 1024.0f);
    EXPECT_TRUE(ContainsInOrder(Log(), {"demo.101.door_corridor", "QDX9_Cube_AnimSound::StartTransfuse():",
                                        "LoadScene(.\\102): <", "demo.102.load"}));

    ClickAt(480, 720);  // back to the lobby, looking down
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "101");
    EXPECT_EQ(Quest_3D.isTransfuse, 0);
    EXPECT_EQ(Glb::ViewRestriction.isOn, 0);
    EXPECT_DOUBLE_EQ(Glb::X_x, 960);
    EXPECT_DOUBLE_EQ(Glb::Y_y, 1440);
    Frames(1);
    EXPECT_LE(Glb::Y_y, 1210);  // the camera holds it at the lowest pitch
    std::vector<std::string> log = Log();
    EXPECT_TRUE(ContainsInOrder(log, {"demo.102.back_lobby", "LoadScene(.\\101): <", "demo.101.load"}));
    // Not a first visit any more.
    EXPECT_EQ(std::count(log.begin(), log.end(), "demo.101.firstvisit"), 1);
}

namespace {

// Without a sound device the main menu's start animation plays without its chord, and keeps
// no track that no sound list would ever free.
TEST_F(DemoTest, TheStartAnimationWithoutASoundDeviceKeepsNoTrack)
{
    QMenuClass::CommonLoadCount = 0;
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    ASSERT_NE(Quest_3D.Menu.StartMenuDDD, nullptr);
    EXPECT_EQ(Quest_3D.Menu.StartMenuDDD->SoundTrack, nullptr);
    EXPECT_EQ(Quest_3D.Sound.Sounds.Size(), 0);
}

// The start shows the demo's logo film to its end before the first screen.
TEST_F(DemoTest, TheLogoPlaysBeforeTheMenu)
{
    Quest_3D.PlayLogoAnimation();
    EXPECT_EQ(Quest_3D.FullScrAnim.AVI, nullptr);
    EXPECT_EQ(Quest_3D.pOnRender, nullptr);
    ASSERT_TRUE(Quest_3D.InitScriptManager());
    EXPECT_TRUE(ContainsInOrder(Log(), {"QDX9_Cube::PlayLogoAnimation(): <",
                                        "  PostPresent_4FullAnim(): Close FullScrAnim", "demo.menu.load"}));
}

}  // namespace

namespace {

// One pixel of level 0 of a 32-bit texture, without its alpha.
std::uint32_t TexturePixel(IDirect3DTexture8* texture, int x, int y)
{
    D3DLOCKED_RECT locked{};
    RECT r{x, y, x + 1, y + 1};
    if (!texture || texture->LockRect(0, &locked, &r, 0) != D3D_OK) return 0xDEADBEEF;
    const std::uint32_t value = *static_cast<std::uint32_t*>(locked.pBits) & 0xFFFFFF;
    texture->UnlockRect(0);
    return value;
}

bool Near(std::uint32_t got, std::uint32_t want)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 8) return false;
    return true;
}

// The lobby's desk: the drawer plays, the empty desk's picture replaces it in the FRONT
// face, the key goes into the hand; the on-air lamp runs in the background.
TEST_F(DemoTest, TheDeskGivesTheKey)
{
    StartNewGame();
    IDirect3DTexture8* front = Quest_3D.Env_Cube.textures[FRONT].Get_Texture();
    const std::uint32_t lamp = TexturePixel(front, 640 + 120, 128 + 60);
    EXPECT_TRUE(Near(lamp, 0xC02020) || Near(lamp, 0x602020)) << std::hex << lamp;
    ClickAt(960, 840);
    EXPECT_TRUE(ContainsInOrder(Log(), {"demo.101.desk"}));
    QVariableClass* key = Quest_3D.ScriptManager.Predmets.GetVariableByName("Key");
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(key->Equals("FALSE"));
    EXPECT_TRUE(Near(TexturePixel(front, 384 + 200, 640 + 110), 0x403020))
        << std::hex << TexturePixel(front, 384 + 200, 640 + 110);
    ClickAt(960, 840);
    EXPECT_TRUE(ContainsInOrder(Log(), {"demo.101.desk", "demo.101.desk.empty"}));
}

}  // namespace

// Escape leaves the lobby for the main menu and comes back to it; the settings screens go
// up the tree one level at a time.
TEST_F(DemoTest, EscapeAndTheMenuTree)
{
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    Frames(2);
    ClickAt(800, 140);
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "101");
    host::test::AdvanceClock(2.0);
    EXPECT_EQ(Quest_3D.OnWindowMessage(WM_KEYDOWN, VK_ESCAPE, 0), 0);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Menu");
    Frames(2);
    ClickAt(800, 140 + 3 * 72);  // Settings
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Settings");
    ClickAt(800, 140 + 72);  // Audio
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Audio");
    host::test::AdvanceClock(2.0);
    Quest_3D.OnWindowMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Settings");
    host::test::AdvanceClock(2.0);
    Quest_3D.OnWindowMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Menu");
    host::test::AdvanceClock(2.0);
    Quest_3D.OnWindowMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "101");
    EXPECT_TRUE(ContainsInOrder(Log(), {"!!! Exit in to Menu!", "demo.menu.settings", "demo.settings.audio",
                                        "demo.audio.load", "demo.settings.load", "demo.menu.load",
                                        "      after Load(TRUE);"}));
}

// The item road: the key from the desk, taken from the panel into the hand, opens the
// archive door; the archive enables two pages with one opening animation; the panel's
// notebook button shows the first page.
TEST_F(DemoTest, TheKeyFromThePanelOpensTheArchiveAndTheNotebookShowsItsPages)
{
    StartNewGame();
    ClickAt(960, 840);  // the desk on FRONT
    auto* key = static_cast<QPredmetClass*>(Quest_3D.ScriptManager.Predmets.GetVariableByName("Key"));
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->Equals("TRUE"));
    ClickAt(1440, 720);
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "102");
    ClickAt(960, 720);  // the archive door, with the default cursor
    EXPECT_TRUE(ContainsInOrder(Log(), {"demo.102.door_archive.locked"}));

    Press(1);
    ASSERT_EQ(Quest_3D.PredmetsPanel->isOpen, 1);
    PanelCursorTo(131);  // slot 1: the Badge is in slot 0
    EXPECT_NEAR(Quest_3D.PredmetsPanel->PanelCursor[0], 131, 2);
    Press(0);
    EXPECT_EQ(Quest_3D.PredmetsPanel->isOpen, 0);
    EXPECT_TRUE(key->Equals("ACTIVE"));
    EXPECT_EQ(Quest_3D.ScriptManager.CursorName, "Predmet");
    ASSERT_NE(key->pCursorSprite, nullptr);
    EXPECT_EQ(Quest_3D.Cursor.CurrTex, key->pCursorSprite->SpriteTex);

    ClickAt(960, 720);
    EXPECT_TRUE(ContainsInOrder(Log(), {"demo.102.door_archive.unlocked", "demo.103.load"}));
    EXPECT_TRUE(key->Equals("KILLED"));
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "103");
    WaitForTheBook();
    EXPECT_EQ(Quest_3D.NoteBook.EnabledScreenNums.MaxElm, 3);
    EXPECT_TRUE(ContainsInOrder(Log(), {"demo.103.pages"}));

    Press(1);
    ASSERT_EQ(Quest_3D.PredmetsPanel->isOpen, 1);
    PanelCursorTo(900);  // the notebook button
    Press(0);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_NoteBook");
    EXPECT_TRUE(ContainsInOrder(Log(), {"demo.notebook.load"}));
    EXPECT_EQ(Quest_3D.NoteBook.PageFileName, "Screen0001.jpg");
}

// Thirteen owned items: the right arrow shows the last twelve, the left arrow the first.
TEST_F(DemoTest, ThePanelScrollsThirteenItems)
{
    StartNewGame();
    QPredmetArrayClass& items = Quest_3D.ScriptManager.Predmets;
    for (const char* name : {"Fuse", "Tape", "Valve01", "Valve02", "Valve03", "Valve04", "Valve05", "Valve06",
                             "Valve07", "Valve08", "Valve09", "Valve10"})
        ASSERT_EQ(items.GetVariableByName(name)->Set("TRUE"), 1) << name;
    Press(1);
    ASSERT_EQ(Quest_3D.PredmetsPanel->isOpen, 1);
    for (int i = 0; i < items.Size(); ++i) {
        QPredmetClass* item = items.GetPredmet(i);
        if (item->Equals("TRUE")) {
            EXPECT_NE(item->pSprite, nullptr) << item->Name;
        }
    }
    PanelCursorTo(830);
    Press(0);
    EXPECT_EQ(Quest_3D.PredmetsPanel->isOverflow, 1);
    PanelCursorTo(10);
    Press(0);
    EXPECT_EQ(Quest_3D.PredmetsPanel->isOverflow, 0);
    Press(1);
    EXPECT_EQ(Quest_3D.PredmetsPanel->isOpen, 0);
}

namespace {

// The station made ready (the globals the puzzles set): the lobby's dark door opens into the
// studio, the monitor's broadcast film plays with its subtitles through to the roof, and the
// roof's transmitter plays the ending film to its end.
TEST_F(DemoTest, TheBroadcastLeadsToTheRoofAndTheEnding)
{
    StartNewGame();
    for (const char* name : {"Power", "Tuned", "Pzzl105_Z1", "AntennaOK"})
        Quest_3D.ScriptManager.Globals.Variables.GetVariableByName(name)->Set("TRUE");
    ClickAt(480, 720);  // the studio door on LEFTT
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "022");

    ClickAt(960, 720);  // the monitor on FRONT
    bool subtitled = false;
    for (int i = 0; i < 1000 && Quest_3D.ScriptManager.CurrScene != "104"; ++i) {
        Frames(1);
        subtitled = subtitled || (Quest_3D.FullScrAnim.AVI && Quest_3D.FullScrAnim.SubTitres);
    }
    for (int i = 0; i < 200 && (Quest_3D.RunScript || Quest_3D.isTransfuse); ++i) Frames(1);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "104");
    EXPECT_TRUE(subtitled) << "the broadcast shows its subtitles";
    std::vector<std::string> log = Log();
    EXPECT_TRUE(ContainsInOrder(log, {"demo.022.monitor", "  StartFullScreenAnimate($\\Broadcast_snd.bik,,)",
                                      "  PostPresent_4FullAnim(): Close FullScrAnim", "demo.104.load"}));
    for (const std::string& line : log)
        EXPECT_TRUE(line.find("Error") == std::string::npos ||
                    (line.find("QSubTitres") == std::string::npos && line.find("FullScreen") == std::string::npos))
            << line;

    ClickAt(1440, 720);  // the transmitter on RIGHT
    for (int i = 0; i < 1000 && Quest_3D.FullScrAnim.AVI; ++i) Frames(1);
    Frames(2);
    EXPECT_TRUE(ContainsInOrder(Log(), {"demo.104.transmit", "  PostPresent_4FullAnim(): Close FullScrAnim",
                                        "demo.104.ending"}));
}

}  // namespace
