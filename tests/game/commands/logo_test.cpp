#include "commands_test_support.h"

#include "platform/win32/window.h"

#include <filesystem>

namespace {

using namespace commandtest;
using mediatest::Bink;

// The left button message, which the platform layer itself never posts.
constexpr UINT WM_LBUTTONDOWN = 0x0201;

class LogoTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        std::filesystem::create_directories(GamePath() + "/Global/Logo");
        WriteWholeFile(Logo(), Bink(64, 40, {60, 90, 120, 150, 180}));
        Quest_3D.pOnRender = nullptr;
        ClearLog();
    }
    void TearDown() override
    {
        std::filesystem::remove(Logo());
        CommandTest::TearDown();
    }
    static std::string Logo() { return GamePath() + "/Global/Logo/Logo.bik"; }
    // Whether a message of that number waits in the queue (it is left there).
    static bool Waiting(UINT message)
    {
        MSG msg;
        return PeekMessageA(&msg, nullptr, message, message, PM_NOREMOVE) != 0;
    }
};

const char* const kOpen = "QDX9_Cube::PlayLogoAnimation(): <";
const char* const kClose = "  PostPresent_4FullAnim(): Close FullScrAnim";
const char* const kEnd = "QDX9_Cube::PlayLogoAnimation(): >";

// The logo plays to its end by itself: the film is closed, no handler is left, and the
// closing line of a key is not written.
TEST_F(LogoTest, ItPlaysToItsEnd)
{
    Quest_3D.PlayLogoAnimation();
    EXPECT_EQ(Quest_3D.FullScrAnim.AVI, nullptr);
    EXPECT_EQ(Quest_3D.pOnRender, nullptr);
    EXPECT_TRUE(LogHas(kOpen));
    EXPECT_TRUE(LogHas(kClose));
    EXPECT_FALSE(LogHas(kEnd));
}

// A key ends it; mouse messages before it are taken and lost.
TEST_F(LogoTest, AKeyEndsItAndMouseMessagesAreLost)
{
    PostMessageA(Glb::hWnd, WM_LBUTTONDOWN, 0, 0);
    PostMessageA(Glb::hWnd, WM_KEYDOWN, 0x20, 0);
    PostMessageA(Glb::hWnd, WM_LBUTTONDOWN, 0, 0);
    Quest_3D.PlayLogoAnimation();
    EXPECT_EQ(Quest_3D.FullScrAnim.AVI, nullptr);
    EXPECT_EQ(Quest_3D.pOnRender, nullptr);
    EXPECT_TRUE(LogHas(kClose));
    EXPECT_TRUE(LogHas(kEnd));
    EXPECT_TRUE(Waiting(WM_LBUTTONDOWN)) << "the click after the key is left to the game";
    MSG msg;
    PeekMessageA(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
    EXPECT_FALSE(Waiting(WM_LBUTTONDOWN)) << "the click before the key was lost";
}

// Closing the window during the logo ends it, and the close reaches the message loop.
TEST_F(LogoTest, AQuitOrCloseEndsItAndIsPostedAgain)
{
    for (UINT message : {UINT(WM_QUIT), UINT(WM_CLOSE)}) {
        ClearLog();
        PostMessageA(Glb::hWnd, message, 0, 0);
        Quest_3D.PlayLogoAnimation();
        EXPECT_EQ(Quest_3D.FullScrAnim.AVI, nullptr) << message;
        EXPECT_TRUE(LogHas(kEnd)) << message;
        EXPECT_TRUE(Waiting(message)) << message;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

// Without the file, or without the game's items, the game starts without a logo.
TEST_F(LogoTest, NoFileOrALoadErrorSkipsIt)
{
    std::filesystem::remove(Logo());
    Quest_3D.PlayLogoAnimation();
    EXPECT_TRUE(LogHas("PlayLogoAnimation(): Error! FullScrAnim.AVI(" + GamePath() +
                       "\\Global\\Logo\\Logo.bik)->OpenError!"));
    EXPECT_EQ(Quest_3D.FullScrAnim.AVI, nullptr);
    EXPECT_EQ(Quest_3D.pOnRender, nullptr);

    WriteWholeFile(Logo(), "not a film");
    ClearLog();
    Quest_3D.PlayLogoAnimation();
    EXPECT_TRUE(LogHas("PlayLogoAnimation(): Error! FullScrAnim.AVI(" + GamePath() +
                       "\\Global\\Logo\\Logo.bik)->OpenError!"));

    Quest_3D.ScriptManager.isLoadError = 1;
    ClearLog();
    Quest_3D.PlayLogoAnimation();
    EXPECT_TRUE(LogHas("PlayLogoAnimation(): the logo is skipped (the game's globals or items could not be read)"));
    Quest_3D.ScriptManager.isLoadError = 0;
}

}  // namespace
