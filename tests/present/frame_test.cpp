#include "core/globals.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/host/test_controls.h"
#include "script/cube_func.h"
#include "offscreen_game.h"
#include "../support/game_fixture.h"
#include "../support/main_object_support.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

constexpr std::uint32_t kFront = 0x3366CC;

// A game directory with the generated Global files and the globals and items of the
// fixture game; the main object started in it up to its Init, on the manual clock, looking
// at the FRONT face, which is one flat colour.
class FrameTest : public ::testing::Test {
protected:
    // The suite's game directory lives while the suite runs: every test program process
    // would otherwise leave one behind in /tmp for each suite of the program.
    static void TearDownTestSuite() { game_.reset(); }

    static void SetUpTestSuite()
    {
        game_ = std::make_unique<TempDir>();
        presenttest::MakeGame(game_->path());
        presenttest::CarriersFromFramePicture(game_->path());
    }

    void SetUp() override
    {
        savedResolution_ = Glb::ResolutionNum;
        savedBits_ = Glb::ScreenBitsNum;
        Glb::ResolutionNum = 2;
        Glb::ScreenBitsNum = 1;
        RebuildMainObjectIn(game_->path());
        host::test::ClearFaults();
        host::test::UseManualClock(true);
        ASSERT_TRUE(Quest_3D.CreateAppWindow(Glb::ResolutionNum));
        StartDisplay();
    }

    void TearDown() override
    {
        Quest_3D.Release();
        DestroyWindow(Glb::hWnd);
        UnregisterClassA("Velm_Window_Class", Glb::hInstance);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        host::test::CaptureFrames(false);
        host::test::UseManualClock(false);
        host::test::ClearFaults();
        Glb::ResolutionNum = savedResolution_;
        Glb::ScreenBitsNum = savedBits_;
    }
    int savedResolution_ = 0;
    int savedBits_ = 0;

    static void StartDisplay()
    {
        ASSERT_TRUE(Quest_3D.CreateDirect3D());
        ASSERT_TRUE(Quest_3D.InitDirect3DDevice(Glb::ResolutionNum, Glb::ScreenBitsNum));
        Quest_3D.Init();
        Quest_3D.QDX9_Cube_Core::WarmUpRender();
        Fill(Quest_3D.Env_Cube.textures[FRONT].Get_Texture(), 0xFF000000 | kFront);
        Quest_3D.pOnRender = &QDX9_Cube::OnRenderStandIn;
        LookAtFront();
    }

    static void LookAtFront()
    {
        Glb::X_x = 960;
        Glb::Y_y = 720;
        Glb::Speed_X = Glb::Speed_Y = 0;
    }

    static void Fill(IDirect3DTexture8* texture, std::uint32_t argb)
    {
        ASSERT_NE(texture, nullptr);
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < desc.Width; ++x) row[x] = argb;
        }
        texture->UnlockRect(0);
    }

    static std::uint32_t Pixel(IDirect3DTexture8* texture, int x, int y) { return presenttest::Texel(texture, x, y); }

    // One frame through Render after the clock moved on; the back buffer it presented.
    static host::test::Frame FrameAfter(double seconds, BOOL* answer = nullptr)
    {
        host::test::AdvanceClock(seconds);
        host::test::CaptureFrames(true);
        host::test::Frame frame;
        BOOL ok = Quest_3D.Render();
        if (answer) *answer = ok;
        host::test::TakePresentedFrame(frame);
        return frame;
    }

    // The centre of the picture band, clear of the cursor.
    static std::uint32_t Centre(const host::test::Frame& frame) { return frame.At(512 + 96, 32 + 320) & 0xFFFFFF; }

    static std::vector<std::string> Log() { return LinesOf(ReadWholeFile(*game_ / "dump.log")); }

    static bool Near(std::uint32_t got, std::uint32_t want, int tolerance = 3)
    {
        for (int shift : {0, 8, 16})
            if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance) return false;
        return true;
    }

    static std::uint32_t Scaled(std::uint32_t rgb, float f)
    {
        std::uint32_t out = 0;
        for (int shift : {0, 8, 16}) out |= std::uint32_t(float((rgb >> shift) & 0xFF) * f + 0.5f) << shift;
        return out;
    }

    static inline std::unique_ptr<TempDir> game_;
};

// The frames step the count-down from the clock, whatever the frame rate: the steps left
// are the whole part of 8 - 20 d, d the time since the first frame after the arming, so the
// wait ends with the first frame more than 0.35 s after that one.
TEST_F(FrameTest, AWaitCountsDownOnTheClockAndEndsWithItsLastStep)
{
    Quest_3D.StepTimer.Arm(8, 20.0f);
    struct Step {
        double advance;  // before the frame
        int counter;     // after it
    };
    // Times between the steps' edges, so single precision cannot tip a step, and none
    // shorter than the refresh period, which Present waits out.
    const Step steps[] = {
        {0.0, 8}, {0.025, 7}, {0.02, 7}, {0.04, 6}, {0.14, 3}, {0.05, 2}, {0.05, 1}, {0.02, 1}, {0.04, 0},
    };
    for (const Step& s : steps) {
        host::test::Frame frame = FrameAfter(s.advance);
        EXPECT_EQ(Quest_3D.StepTimer.Counter, s.counter) << "after +" << s.advance;
    }
    // Idle again: later frames change nothing.
    FrameAfter(1.0);
    EXPECT_EQ(Quest_3D.StepTimer.Counter, 0);
}

// A script that waits stops at the command; the frame that ends the wait resumes it at its
// next line, with full brightness, the cursor shown after a fade and the mouse deltas 0.
TEST_F(FrameTest, AScriptWaitEndsAtTheRightFrameAndTheScriptGoesOnAtItsNextLine)
{
    QVariableClass* variable = Quest_3D.ScriptManager.Globals.Variables.GetVariableByName("isLoadListEmpty");
    ASSERT_NE(variable, nullptr);
    for (const char* wait : {"Pause(30)", "Fade(30)", "UnFade(30)"}) {
        QScriptBlockClass block;
        block.StrList.Lines = {wait, "Global.isLoadListEmpty=FALSE"};
        block.nLinesCount = 2;
        variable->Set("TRUE");
        Quest_3D.RunScript = &block;
        Quest_3D.Run_Script();
        ASSERT_EQ(Quest_3D.StepTimer.Counter, QStepTimerStruct::ARMED) << wait;
        ASSERT_TRUE(variable->Equals("TRUE")) << wait;

        // 30 steps at 60 per second, frames every 0.03 s.
        FrameAfter(0.03);
        int frames = 0;
        while (variable->Equals("TRUE") && frames < 100) {
            FrameAfter(0.03);
            ++frames;
        }
        EXPECT_EQ(frames, 17) << wait;  // 0.51 s: the first frame past 29 / 60 s
        EXPECT_EQ(Quest_3D.StepTimer.Counter, 0) << wait;
        EXPECT_FLOAT_EQ(Quest_3D.ShaderColor[0], 1.0f) << wait;
        EXPECT_EQ(Quest_3D.Cursor.isCursorHidden, 0) << wait;
        EXPECT_EQ(Glb::Mouse_dX, 0) << wait;
        EXPECT_EQ(Glb::Mouse_dY, 0) << wait;
        Quest_3D.RunScript = nullptr;
    }
}

// A fade of no steps is done at the first frame: full brightness, the cursor back, the
// script on at its next line, and no step that is not a number left behind.
TEST_F(FrameTest, AFadeOfNoStepsEndsAtTheFirstFrame)
{
    QVariableClass* variable = Quest_3D.ScriptManager.Globals.Variables.GetVariableByName("isLoadListEmpty");
    ASSERT_NE(variable, nullptr);
    for (const char* wait : {"Fade(0)", "UnFade(0)"}) {
        QScriptBlockClass block;
        block.StrList.Lines = {wait, "Global.isLoadListEmpty=FALSE"};
        block.nLinesCount = 2;
        variable->Set("TRUE");
        Quest_3D.RunScript = &block;
        Quest_3D.Run_Script();
        ASSERT_EQ(Quest_3D.StepTimer.Counter, QStepTimerStruct::ARMED) << wait;
        EXPECT_TRUE(std::isfinite(Quest_3D.FadeStep)) << wait;
        FrameAfter(0.03);
        EXPECT_TRUE(variable->Equals("FALSE")) << wait;
        EXPECT_EQ(Quest_3D.StepTimer.Counter, 0) << wait;
        for (float component : Quest_3D.ShaderColor) EXPECT_EQ(component, 1.0f) << wait;
        EXPECT_EQ(Quest_3D.Cursor.isCursorHidden, 0) << wait;
        EXPECT_EQ(Quest_3D.isFade + Quest_3D.isUnFade, 0) << wait;
        host::test::Frame frame = FrameAfter(0.03);
        EXPECT_TRUE(Near(Centre(frame), kFront)) << wait << " " << std::hex << Centre(frame);
        Quest_3D.RunScript = nullptr;
    }
}

// Fade(n) darkens the colour factor one step at a time, and the wait's end brings the full
// brightness back; UnFade(n) brightens from black. The frame drawn next shows the factor.
TEST_F(FrameTest, FadesChangeTheShaderColourStepByStep)
{
    host::test::Frame full = FrameAfter(0.0);
    ASSERT_TRUE(Near(Centre(full), kFront)) << std::hex << Centre(full);

    struct Case {
        bool fadeOut;
        std::vector<float> factors;  // after each frame
    };
    const Case cases[] = {
        {true, {1.0f, 0.75f, 0.5f, 0.25f, 1.0f}},
        {false, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
    };
    for (const Case& c : cases) {
        Quest_3D.StepTimer.Arm(4, 20.0f);
        Quest_3D.isFade = c.fadeOut;
        Quest_3D.isUnFade = !c.fadeOut;
        Quest_3D.FadeStep = 0.25f;
        Quest_3D.Cursor.isCursorHidden = 1;
        for (size_t i = 0; i < c.factors.size(); ++i) {
            // Half a step first, then whole steps: never on a step's edge.
            host::test::Frame frame = FrameAfter(i == 0 ? 0.0 : (i == 1 ? 0.5 : 1.0) / 20.0);
            for (float component : Quest_3D.ShaderColor)
                EXPECT_FLOAT_EQ(component, c.factors[i]) << (c.fadeOut ? "Fade" : "UnFade") << " frame " << i;
            if (i > 0) {
                EXPECT_TRUE(Near(Centre(frame), Scaled(kFront, c.factors[i - 1])))
                    << (c.fadeOut ? "Fade" : "UnFade") << " frame " << i << " " << std::hex << Centre(frame);
            }
        }
        EXPECT_EQ(Quest_3D.isFade + Quest_3D.isUnFade, 0);
        EXPECT_EQ(Quest_3D.Cursor.isCursorHidden, 0);
    }
}

// The copy renders the current handler with the 640 layout into ScreenDumpTex; the
// cross-fade takes its band into TEMPTex, whose alpha then falls with the steps left.
TEST_F(FrameTest, ACrossFadeCopiesTheScreenAndItsAlphaFallsWithTheSteps)
{
    IDirect3DTexture8* dump = Quest_3D.ScreenDumpTex.Get_Texture();
    IDirect3DTexture8* temp = Quest_3D.TEMPTex.Get_Texture();
    ASSERT_NE(dump, nullptr);
    ASSERT_NE(temp, nullptr);

    struct Case {
        int fromBlack;
        std::uint32_t band;
    };
    for (const Case& c : {Case{0, kFront}, Case{1, 0}}) {
        Fill(dump, 0xFF00FF00);
        Fill(temp, 0x11223344);
        Quest_3D.Cursor.isCursorHidden = 0;
        Quest_3D.StartTransfuse(c.fromBlack);
        EXPECT_EQ(Quest_3D.Cursor.isCursorHidden, 0);
        EXPECT_FLOAT_EQ(Quest_3D.ShaderColor[0], 1.0f);
        EXPECT_EQ(Quest_3D.pLayout, &Quest_3D.Layout);
        // The band of the 640 layout is (0, 20) to (640, 420); the bars above it are black,
        // and right of 640 the texture keeps what it held.
        EXPECT_TRUE(Near(Pixel(dump, 320, 220) & 0xFFFFFF, c.band)) << std::hex << Pixel(dump, 320, 220);
        EXPECT_EQ(Pixel(dump, 320, 10) & 0xFFFFFF, 0u);
        EXPECT_EQ(Pixel(dump, 700, 220) & 0xFFFFFF, 0x00FF00u);
        // TEMPTex holds the band at (0, 0) with full alpha.
        EXPECT_EQ(Pixel(temp, 320, 200), 0xFF000000 | (Pixel(dump, 320, 220) & 0xFFFFFF));
        EXPECT_EQ(Pixel(temp, 0, 0), 0xFF000000 | (Pixel(dump, 0, 20) & 0xFFFFFF));
        EXPECT_EQ(Pixel(temp, 639, 399), 0xFF000000 | (Pixel(dump, 639, 419) & 0xFFFFFF));
        EXPECT_EQ(Pixel(temp, 640, 0), 0x11223344u);
        EXPECT_EQ(Pixel(temp, 0, 400), 0x11223344u);
    }

    const std::uint32_t colour = Pixel(temp, 320, 200) & 0xFFFFFF;
    Quest_3D.isTransfuse = 1;
    Quest_3D.Cursor.isCursorHidden = 1;
    Quest_3D.StepTimer.Arm(8, 20.0f);
    struct Step {
        double advance;
        std::uint32_t alpha;  // Counter * 255 / 9
    };
    for (const Step& s : {Step{0.0, 226}, Step{0.175, 113}, Step{0.2, 0}}) {
        FrameAfter(s.advance);
        for (auto [x, y] : {std::pair{0, 0}, std::pair{320, 200}, std::pair{639, 399}})
            EXPECT_EQ(Pixel(temp, x, y) >> 24, s.alpha) << x << "," << y << " after +" << s.advance;
        EXPECT_EQ(Pixel(temp, 320, 200) & 0xFFFFFF, colour);
        EXPECT_EQ(Pixel(temp, 640, 0), 0x11223344u);
    }
    EXPECT_EQ(Quest_3D.isTransfuse, 0);
    EXPECT_EQ(Quest_3D.Cursor.isCursorHidden, 0);
}

// A copy without a handler or without its textures fails cleanly with its log line.
TEST_F(FrameTest, ScreenCopiesFailCleanly)
{
    Quest_3D.pOnRender = nullptr;
    QScreenLayoutStruct layout{};
    layout.Init(640);
    EXPECT_EQ(Quest_3D.CopyScreen2Texture(&layout), 1);
    EXPECT_EQ(Quest_3D.pLayout, &Quest_3D.Layout);

    Quest_3D.ScreenDumpTex.Release();
    EXPECT_EQ(Quest_3D.CopyScreen2Texture(&layout), 0);
    EXPECT_EQ(Quest_3D.pLayout, &Quest_3D.Layout);
    Quest_3D.TEMPTex.Release();
    Quest_3D.StepTimer.Arm(8, 20.0f);
    Quest_3D.OnTransfuse();
    EXPECT_TRUE(ContainsInOrder(Log(), {"CopyScreen2Texture(): Error ScreenDumpTex->GetSurfaceLevel(0,)!",
                                        "OnTransfuse(): Error TEMPTex.LockRect()!"}));
}

// No handler installed: the frame is still presented (black) and the wait still steps.
TEST_F(FrameTest, AFrameWithoutAHandlerPresentsAndStepsTheWait)
{
    Quest_3D.pOnRender = nullptr;
    Quest_3D.StepTimer.Arm(2, 20.0f);
    BOOL answer = FALSE;
    host::test::Frame frame = FrameAfter(0.0, &answer);
    EXPECT_TRUE(answer);
    ASSERT_EQ(frame.width, 1024);
    EXPECT_EQ(Quest_3D.StepTimer.Counter, 2);
    FrameAfter(0.11, &answer);
    EXPECT_EQ(Quest_3D.StepTimer.Counter, 0);
}

// A lost device skips frames until it can be reset; then one frame rebuilds the display
// and the game comes back, and drawing resumes in the next frame. A rebuild that fails
// ends the frame loop.
TEST_F(FrameTest, ALostDeviceSkipsFramesAndIsRebuilt)
{
    Quest_3D.ScriptManager.CurrScene = "Puzzle_Menu";
    Quest_3D.StepTimer.Arm(8, 20.0f);
    host::test::SetFaultOnce("DeviceLost", 0);
    BOOL answer = FALSE;
    host::test::AdvanceClock(0.01);
    host::test::CaptureFrames(true);
    EXPECT_TRUE(Quest_3D.Render());
    host::test::Frame frame;
    EXPECT_FALSE(host::test::TakePresentedFrame(frame));
    EXPECT_EQ(Quest_3D.StepTimer.Counter, QStepTimerStruct::ARMED);  // no bookkeeping

    FrameAfter(0.01, &answer);
    EXPECT_TRUE(answer);
    EXPECT_NE(Glb::g_d3d_device, nullptr);
    EXPECT_TRUE(ContainsInOrder(Log(), {"RestoreScreen(1024x768,32bit):", "ESCInfo.StrESC_Stored_Scena==",
                                        "QDX9_Cube::Init(): > : Success!", "InitScriptManager(): <",
                                        "InitScriptManager(): ScriptManager.CurrScene[0] == 0 | pred Run_Script();"}));
    // The menu of the test game enters its first scene.
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "001");
    EXPECT_NE(Quest_3D.pOnRender, nullptr);

    // Drawing resumes.
    Fill(Quest_3D.Env_Cube.textures[FRONT].Get_Texture(), 0xFF000000 | kFront);
    LookAtFront();
    frame = FrameAfter(0.01, &answer);
    EXPECT_TRUE(answer);
    EXPECT_TRUE(Near(Centre(frame), kFront)) << std::hex << Centre(frame);

    // Lost again, and Direct3D cannot be made again.
    host::test::SetFaultOnce("DeviceLost", 0);
    EXPECT_TRUE(Quest_3D.Render());
    host::test::SetFault("Direct3DCreate8", -1);
    EXPECT_FALSE(Quest_3D.Render());
    EXPECT_TRUE(ContainsInOrder(Log(), {"QDX9_Quest::RestoreScreen(): Error CreateDirect3D()"}));
    host::test::ClearFaults();
}

// The level's start of the script manager opens the main menu when no scene is current
// and resumes the stored scene when one is; a script manager that failed to load stops it.
TEST_F(FrameTest, TheLevelsScriptManagerStartOpensTheMenuOrResumesTheScene)
{
    Quest_3D.pOnRender = nullptr;
    ASSERT_EQ(Quest_3D.QDX9_Cube::InitScriptManager(), 1);
    // The test game's menu enters its first scene at once.
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "001");
    EXPECT_NE(Quest_3D.pOnRender, nullptr);
    EXPECT_TRUE(ContainsInOrder(Log(), {"InitScriptManager(): <",
                                        "  ScriptManager.CurrScene=|ESCInfo.StrESC_Stored_Scena=",
                                        "LoadPuzzle(.\\Puzzle_Menu)",
                                        "InitScriptManager(): ScriptManager.CurrScene[0] == 0 | pred Run_Script();",
                                        "LoadScene(.\\001): <", "InitScriptManager(): >"}));

    Quest_3D.ScriptManager.CurrScene = "102";
    Quest_3D.ESCInfo.StrESC_Stored_Scena = ".\\002";
    ASSERT_EQ(Quest_3D.QDX9_Cube::InitScriptManager(), 1);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "002");
    EXPECT_TRUE(ContainsInOrder(Log(), {"  ScriptManager.CurrScene=102|ESCInfo.StrESC_Stored_Scena=.\\002",
                                        "InitScriptManager(): pred Load(TRUE);", "InitScriptManager(): >"}));

    Quest_3D.ScriptManager.isLoadError = 1;
    EXPECT_EQ(Quest_3D.QDX9_Cube::InitScriptManager(), 0);
    EXPECT_TRUE(ContainsInOrder(Log(), {"InitScriptManager(): Error in ScriptManager!"}));
    Quest_3D.ScriptManager.isLoadError = 0;
}

// What the rebuild comes back to: the scene or game puzzle that was shown (stored on the
// way, with its view), the scene Escape stored when a menu screen or the notebook was
// shown, or the main menu when no scene was stored.
TEST_F(FrameTest, TheRebuildComesBackToTheScreenTheTableNames)
{
    struct Case {
        const char* shown;
        const char* stored;    // by Escape, "" none
        const char* loader;    // the log line of the load chosen
        const char* scene;     // shown afterwards
        const char* escAfter;  // ESCInfo afterwards
    };
    const char* kLoad = "InitScriptManager(): pred Load(TRUE);";
    const char* kMenu = "InitScriptManager(): ScriptManager.CurrScene[0] == 0 | pred Run_Script();";
    const Case cases[] = {
        // The main menu of the test game enters the scene 001 at once.
        {"Puzzle_Video", "", kMenu, "001", ""},
        {"puzzle_menu", "", kMenu, "001", ""},
        {"Puzzle_Video", ".\\002", kLoad, "002", ".\\002"},
        {"Puzzle_NoteBook", ".\\002", kLoad, "002", ".\\002"},
        {"002", "", kLoad, "002", ".\\002"},
        // Screens this game lacks: the main menu comes up instead, the record stays.
        {"Puzzle_Dial", "", kLoad, "001", ".\\Puzzle_Dial"},
        {"002", ".\\001", kLoad, "002", ".\\002"},
        {"Puzzle_NoteBook", "", kLoad, "001", ".\\Puzzle_NoteBook"},
    };
    for (const Case& c : cases) {
        Quest_3D.ScriptManager.CurrScene = c.shown;
        Quest_3D.ESCInfo.StrESC_Stored_Scena = c.stored;
        Quest_3D.ESCInfo.ESC_X_x = Quest_3D.ESCInfo.ESC_Y_y = 1;
        Glb::X_x = 700;
        Glb::Y_y = 600;
        std::remove((*game_ / "dump.log").c_str());
        ASSERT_EQ(Quest_3D.RestoreScreen(), 1) << c.shown;
        std::vector<std::string> log = Log();
        std::string text = std::string("  ScriptManager.CurrScene=") +
                           (std::string(c.loader) == kMenu ? "" : c.shown) +
                           "|ESCInfo.StrESC_Stored_Scena=" + c.escAfter;
        EXPECT_TRUE(ContainsInOrder(log, {text, c.loader})) << c.shown << " / " << c.stored;
        EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, c.scene) << c.shown << " / " << c.stored;
        EXPECT_EQ(Quest_3D.ESCInfo.StrESC_Stored_Scena, c.escAfter) << c.shown << " / " << c.stored;
        if (std::string(c.escAfter) != c.stored) {
            // Stored now, with the view in script units.
            EXPECT_DOUBLE_EQ(Quest_3D.ESCInfo.ESC_X_x, 350) << c.shown;
            EXPECT_DOUBLE_EQ(Quest_3D.ESCInfo.ESC_Y_y, 300) << c.shown;
        }
    }
}

// The colour depth in the rebuild's log line, and a rebuild that cannot make its device.
TEST_F(FrameTest, TheRebuildLogsItsModeAndFailsWhenTheDeviceCannotBeMade)
{
    Glb::ScreenBitsNum = 0;
    ASSERT_EQ(Quest_3D.RestoreScreen(), 1);
    EXPECT_TRUE(ContainsInOrder(Log(), {"RestoreScreen(1024x768,16bit):"}));
    host::test::SetFault("CreateDevice", -1);
    EXPECT_EQ(Quest_3D.RestoreScreen(), 0);
    host::test::ClearFaults();
    EXPECT_TRUE(ContainsInOrder(Log(), {"RestoreScreen(1024x768,16bit):", "QDX9_Quest::RestoreScreen(): Error InitDirect3DDevice(0,0)"}));
}

// Release frees every device object of the level, can run again, and puts an item in the
// hand back; so does a release after an Init that stopped half-way.
TEST_F(FrameTest, ReleaseRunsTwiceAndAfterAHalfWayStart)
{
    EXPECT_NE(Quest_3D.Anim_Alpha.pPzzlAlphaRenderToSurface, nullptr);
    EXPECT_NE(Quest_3D.Anim_Alpha.PzzlAlphaRenderSurf, nullptr);
    EXPECT_NE(Quest_3D.Anim_Alpha.Tex16x16[7].Get_Texture(), nullptr);
    EXPECT_NE(Quest_3D.mesh_Anim.mesh, nullptr);
    ASSERT_GT(Quest_3D.ScriptManager.Predmets.Size(), 0);
    QPredmetClass* item = Quest_3D.ScriptManager.Predmets.GetPredmet(0);
    item->Set("TRUE");
    ASSERT_TRUE(item->Set("ACTIVE"));
    Quest_3D.ScriptManager.CursorName = "Predmet";
    Quest_3D.Cursor.isCursorHidden = 1;

    Quest_3D.Release();
    EXPECT_TRUE(item->Equals("TRUE"));
    EXPECT_EQ(Quest_3D.ScriptManager.CursorName, "Default");
    EXPECT_EQ(Quest_3D.Cursor.isCursorHidden, 0);
    EXPECT_EQ(Quest_3D.Anim_Alpha.pPzzlAlphaRenderToSurface, nullptr);
    EXPECT_EQ(Quest_3D.Anim_Alpha.PzzlAlphaRenderSurf, nullptr);
    EXPECT_EQ(Quest_3D.Anim_Alpha.TexPzzlAlphaRender.Get_Texture(), nullptr);
    EXPECT_EQ(Quest_3D.mesh_Anim.mesh, nullptr);
    EXPECT_EQ(Glb::g_d3d_device, nullptr);
    Quest_3D.Release();
    EXPECT_TRUE(ContainsInOrder(Log(), {"QDX9_Cube::Release(): SetCursorDefault", "QDX9_Cube::Release(): mesh_Anim",
                                        "    Anim_Alpha.Release(): TexPzzlAlphaRender;",
                                        "QDX9_Cube::Release(): Anim_Alpha", "QDX9_Cube_Core::Release(): >",
                                        "QDX9_Cube::Release(): SetCursorDefault", "QDX9_Cube_Core::Release(): >"}));

    // Half-way: the devices up, the level's Init not run, or run with a carrier missing.
    ASSERT_TRUE(Quest_3D.CreateDirect3D());
    ASSERT_TRUE(Quest_3D.InitDirect3DDevice(Glb::ResolutionNum, Glb::ScreenBitsNum));
    Quest_3D.Release();
    Quest_3D.Release();
    std::rename((*game_ / "Global/TEMPTex.jpg").c_str(), (*game_ / "Global/TEMPTex.away").c_str());
    ASSERT_TRUE(Quest_3D.CreateDirect3D());
    ASSERT_TRUE(Quest_3D.InitDirect3DDevice(Glb::ResolutionNum, Glb::ScreenBitsNum));
    Quest_3D.Init();
    std::rename((*game_ / "Global/TEMPTex.away").c_str(), (*game_ / "Global/TEMPTex.jpg").c_str());
    EXPECT_EQ(Quest_3D.Anim_Alpha.pPzzlAlphaRenderToSurface, nullptr);
    EXPECT_NE(Quest_3D.Anim_Alpha.Tex16x16[0].Get_Texture(), nullptr);
    EXPECT_TRUE(ContainsInOrder(Log(), {"QDX9_Cube::GameAnimateWithAlphaStruct::Load(): Error "
                                        "TexPzzlAlphaRender.Get_Texture()->GetSurfaceLevel(0,&PzzlAlphaRenderSurf)!",
                                        "QDX9_Cube::Init(): > : Success!"}));
    // A frame and a copy without the render-to-surface object or the dump texture.
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderAlphaPuzzleScreen;
    EXPECT_TRUE(Quest_3D.Render());
    EXPECT_EQ(Quest_3D.CopyScreen2Texture(nullptr), 0);
    Quest_3D.Release();
    Quest_3D.Release();
}

// The alpha puzzle layer is brought up to date only while the alpha handler is the
// current one: by the frame (with 0) and by the screen copy (with 1).
TEST_F(FrameTest, TheAlphaLayerIsUpdatedOnlyUnderTheAlphaHandler)
{
    Quest_3D.Anim_Alpha.pPzzlAlphaRenderToSurface->Release();
    Quest_3D.Anim_Alpha.pPzzlAlphaRenderToSurface = nullptr;
    const std::string layer = "Error: Anim_Alpha.pPzzlAlphaRenderToSurface->BeginScene(Anim_Alpha.PzzlAlphaRenderSurf,NULL)== "
                              "D3DERR_INVALIDCALL!!!";
    const std::string copy = "CopyScreen2Texture(): Error Anim_Alpha.pPzzlAlphaRenderToSurface->BeginScene(TexSurface)!";
    QScreenLayoutStruct layout{};
    layout.Init(640);

    EXPECT_TRUE(Quest_3D.Render());
    EXPECT_EQ(Quest_3D.CopyScreen2Texture(&layout), 0);
    EXPECT_EQ(Quest_3D.pLayout, &Quest_3D.Layout);
    for (const std::string& line : Log()) EXPECT_EQ(line.find(layer), std::string::npos) << line;
    EXPECT_TRUE(ContainsInOrder(Log(), {copy}));

    Quest_3D.pOnRender = &QDX9_Cube::OnRenderAlphaPuzzleScreen;
    EXPECT_TRUE(Quest_3D.Render());
    EXPECT_EQ(Quest_3D.CopyScreen2Texture(&layout), 0);
    EXPECT_TRUE(ContainsInOrder(Log(), {copy, "QDX9_Cube::OnRenderPuzzle(0): " + layer,
                                        "QDX9_Cube::OnRenderPuzzle(1): " + layer, copy}));
}

// The frame clears the button state after its mouse steps, unless mouse input is off.
TEST_F(FrameTest, TheFrameClearsTheButtonStateWhileMouseInputIsOn)
{
    for (int on : {1, 0}) {
        Quest_3D.MouseState.isMouseOn = on;
        Quest_3D.MouseState.ButtonState = 2;
        FrameAfter(0.02);
        EXPECT_EQ(Quest_3D.MouseState.ButtonState, on ? 0 : 2) << "isMouseOn " << on;
    }
    Quest_3D.MouseState.isMouseOn = 1;
}

// At 1280x1024 the rows below the 4:3 area are cleared in every frame.
TEST_F(FrameTest, At1280TheStripBelowTheFourByThreeAreaIsBlack)
{
    Quest_3D.Release();
    Glb::ResolutionNum = 3;
    StartDisplay();
    IDirect3DDevice8* device = Glb::g_d3d_device;
    const D3DVIEWPORT8 whole{0, 0, 1280, 1024, 0.0f, 0.0f};
    device->SetViewport(&whole);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0.0f, 0);
    host::test::Frame frame = FrameAfter(0.02);
    ASSERT_EQ(frame.height, 1024);
    for (int y : {900, 960, 1023}) EXPECT_EQ(frame.At(640, y) & 0xFFFFFF, 0u) << y;
    EXPECT_TRUE(Near(frame.At(640 + 96, 40 + 400) & 0xFFFFFF, kFront));
}

// Each format clears its own count of 32-bit words per row: a 16-bit row of odd width
// keeps its last pixel.
TEST_F(FrameTest, ClearTextureRectClearsWordsByFormat)
{
    struct Case {
        D3DFORMAT format;
        int bytesPerPixel;
        int clearedPixels;  // of the 5 in each row of the rectangle
    };
    const Case cases[] = {
        {D3DFMT_X8R8G8B8, 4, 5},
        {D3DFMT_A8R8G8B8, 4, 5},
        {D3DFMT_R5G6B5, 2, 4},
        {D3DFMT_X1R5G5B5, 2, 4},
    };
    for (const Case& c : cases) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(D3DXCreateTexture(Glb::g_d3d_device, 8, 4, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y) std::memset(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, 0xFF, 8 * c.bytesPerPixel);
        texture->UnlockRect(0);

        ClearTextureRect(texture, RECT{1, 1, 6, 3});
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                const std::uint8_t* p = static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * c.bytesPerPixel;
                bool cleared = y >= 1 && y < 3 && x >= 1 && x < 1 + c.clearedPixels;
                EXPECT_EQ(p[0], cleared ? 0 : 0xFF) << c.format << " at " << x << "," << y;
            }
        texture->UnlockRect(0);
        texture->Release();
    }
    ClearTextureRect(nullptr, RECT{0, 0, 1, 1});
}

}  // namespace
