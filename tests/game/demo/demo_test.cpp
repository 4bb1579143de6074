// The demo game as a player walks it, on a copy of build/demo: the start enters the lobby;
// the corridor door cross-fades into the corridor, where the view is limited; the way back
// shows the lobby's floor without a cross-fade.
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "script/cube_func.h"
#include "../../support/main_object_support.h"
#include "../../support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(std::string(VELM_BINARY_DIR) + "/demo", game_.path(), fs::copy_options::recursive);
        Glb::ResolutionNum = 2;
        Glb::ScreenBitsNum = 1;
        RebuildMainObjectIn(game_.path());
        host::test::ClearInput();
        host::test::UseManualClock(true);
        ASSERT_EQ(Quest_3D.ScriptManager.isLoadError, 0);
        ASSERT_TRUE(Quest_3D.CreateAppWindow(Glb::ResolutionNum));
        ASSERT_TRUE(Quest_3D.CreateDirect3D());
        ASSERT_TRUE(Quest_3D.InitDirect3DDevice(Glb::ResolutionNum, Glb::ScreenBitsNum));
        Quest_3D.InitDirectInput();
        Quest_3D.Init();
        Quest_3D.QDX9_Cube_Core::WarmUpRender();
    }
    void TearDown() override
    {
        Quest_3D.RunScript = nullptr;
        Quest_3D.Release();
        DestroyWindow(Glb::hWnd);
        UnregisterClassA("Velm_Window_Class", Glb::hInstance);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        host::test::ClearInput();
        host::test::UseManualClock(false);
    }

    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            host::test::AdvanceClock(0.02);
            Quest_3D.Render();
        }
    }
    // Looks at the point (view units), still; then one click and the frames until the
    // script and its cross-fade are over.
    static void ClickAt(double x, double y)
    {
        Glb::X_x = x;
        Glb::Y_y = y;
        Glb::Speed_X = Glb::Speed_Y = 0;
        host::test::PushMouseButton(0, true);
        Frames(1);
        host::test::PushMouseButton(0, false);
        for (int i = 0; i < 200 && (Quest_3D.RunScript || Quest_3D.isTransfuse); ++i) Frames(1);
    }
    std::vector<std::string> Log() { return LinesOf(ReadWholeFile(game_ / "dump.log")); }

    TempDir game_;
};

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
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    Frames(2);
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
