// The members of the second level that the interpreter and the frame use, with the devices
// up: what Init makes, what Release takes down, and the mouse read at the end of a script.
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "../script/script_test_support.h"
#include "../support/game_fixture.h"
#include "../support/main_object_support.h"

#include <gtest/gtest.h>

#include <memory>

#include <cstdlib>

using namespace scripttest;

namespace {

class SecondLevelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        game_ = std::make_unique<TempDir>();
        ScopedChdir in(game_->path());
        std::string tool = std::string(VELM_BINARY_DIR) + "/tools/velm-demo-gen global " + game_->path();
        ASSERT_EQ(std::system(tool.c_str()), 0);
        CopyGameFixtureTo(game_->path());
    }

    void SetUp() override
    {
        RebuildMainObjectIn(game_->path());
        host::test::ClearFaults();
        host::test::ClearInput();
        ASSERT_TRUE(Quest_3D.CreateAppWindow(Glb::ResolutionNum));
        log_ = std::make_unique<Log>();
    }

    void TearDown() override
    {
        Quest_3D.QDX9_Cube_AnimSound::Release();
        DestroyWindow(Glb::hWnd);
        UnregisterClassA("Velm_Window_Class", Glb::hInstance);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        log_.reset();
    }

    static inline std::unique_ptr<TempDir> game_;  // made when the suite starts, removed at exit
    std::unique_ptr<Log> log_;
};

const Lines kReleaseLines = {
    "QDX9_Cube_AnimSound::Release(): ScreenDumpTex",
    "QDX9_Cube_AnimSound::Release(): StoreLoadInfo",
    "QDX9_Cube_AnimSound::Release(): FullScrAnim",
    "QDX9_Cube_AnimSound::Release(): ScriptManager.Scene",
    "QDX9_Cube_Core::Release(): >",
};

}  // namespace

TEST_F(SecondLevelTest, InitPlacesTheFilmPictureAndMakesTheStoredShotAndTheScreenDump)
{
    ASSERT_TRUE(Quest_3D.CreateDirect3D());
    ASSERT_TRUE(Quest_3D.InitDirect3DDevice(Glb::ResolutionNum, Glb::ScreenBitsNum));
    Quest_3D.QDX9_Cube_AnimSound::Init();

    const float scale = float(Glb::ScreenWidths[Glb::ResolutionNum]) / 640.0f;
    const RECT& r = Quest_3D.FullScrAnim.Rect;
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 400);
    EXPECT_EQ(Quest_3D.FullScrAnim.ScaleX, scale);
    EXPECT_EQ(Quest_3D.FullScrAnim.ScaleY, scale);

    ASSERT_NE(Quest_3D.StoreLoadInfo.StoredTex, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_TRUE(SUCCEEDED(Quest_3D.StoreLoadInfo.StoredTex->GetLevelDesc(0, &desc)));
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Height, 512u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);

    ASSERT_NE(Quest_3D.ScreenDumpTex.Get_Texture(), nullptr);
    EXPECT_EQ(Quest_3D.ScreenDumpTex.width, Quest_3D.TEMPTex.width);
    EXPECT_EQ(Quest_3D.ScreenDumpTex.height, Quest_3D.TEMPTex.height);
}

// Release takes down what Init made and empties the scene with the script running in it;
// a second Release finds nothing left and writes its lines again.
TEST_F(SecondLevelTest, ReleaseCanRunTwice)
{
    ASSERT_TRUE(Quest_3D.CreateDirect3D());
    ASSERT_TRUE(Quest_3D.InitDirect3DDevice(Glb::ResolutionNum, Glb::ScreenBitsNum));
    Quest_3D.QDX9_Cube_AnimSound::Init();
    Quest_3D.RunScript = &Quest_3D.ScriptManager.Scene.OnLoadScene;
    log_->Take();

    for (int pass = 0; pass < 2; ++pass) {
        Quest_3D.QDX9_Cube_AnimSound::Release();
        std::string missing;
        EXPECT_TRUE(ContainsInOrder(log_->Take(), kReleaseLines, &missing)) << pass << ": " << missing;
        EXPECT_EQ(Quest_3D.ScreenDumpTex.Get_Texture(), nullptr);
        EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredTex, nullptr);
        EXPECT_EQ(Quest_3D.RunScript, nullptr);
        EXPECT_EQ(Glb::g_d3d_device, nullptr);
    }
}

// The mouse is read when a script ends: the buttons held are seen, the motion made while
// the script ran is gone.
TEST_F(SecondLevelTest, TheEndOfAScriptReadsTheMouseAndDropsItsMotion)
{
    ASSERT_EQ(Quest_3D.InitDirectInput(), 0);
    ASSERT_NE(Glb::DirectInputMouse, nullptr);
    host::test::PushMouseMotion(10, 4);
    host::test::PushMouseButton(0, true);
    Quest_3D.MouseState.ButtonState = 0;
    auto block = Script({"Global.A=1"});
    Start(Quest_3D, block.get());
    EXPECT_EQ(Glb::Mouse_dX, 0);
    EXPECT_EQ(Glb::Mouse_dY, 0);
    EXPECT_EQ(Quest_3D.MouseState.ButtonState, 1);
    int dx = -1, dy = -1;
    Quest_3D.GetMouseState(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}
