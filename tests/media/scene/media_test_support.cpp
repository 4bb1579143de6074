/*
 * Builds the test inputs (Bink videos, PPM pictures, scene folders) and runs the engine's global
 * main object against them in a game directory on disk. That directory is made once and shared by
 * the suites, while window, device and log are set up afresh for each test. A test adds scenes,
 * loads one, then steps frames with a hand-driven clock. Results are read back from texture
 * pixels, captured frames or the engine's log file.
 */
#include "media_test_support.h"

#include "platform/d3dx8/d3dx8.h"
#include "../../support/game_fixture.h"
#include "../../support/main_object_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace mediatest {

std::string Bink(int width, int height, const std::vector<int>& lumas, int alpha, bool sound, const std::string& fps)
{
    TempDir dir;
    // Chroma planes are half size, rounded up, so a 5 x 3 picture gets 3 x 2 samples in each.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    std::string yuv;
    for (int luma : lumas) {
        yuv += std::string(std::size_t(width * height), char(luma));
        yuv += std::string(std::size_t(cw * ch * 2), char(128));
        // The alpha plane closes each frame, matching the ":alpha" suffix below. An alpha of 0
        // still writes a plane; only a negative one leaves it out.
        if (alpha >= 0) yuv += std::string(std::size_t(width * height), char(alpha));
    }
    WriteWholeFile(dir / "in.yuv", yuv);
    std::string command = std::string(VELM_BINARY_DIR) + "/tools/velm-bink '" + (dir / "out.bik") + "' --yuv " +
                          std::to_string(width) + "x" + std::to_string(height) + (alpha >= 0 ? ":alpha" : "") +
                          " --fps " + fps + (sound ? " --audio-silence 48000:2" : "") + " '" + (dir / "in.yuv") +
                          "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadWholeFile(dir / "out.bik");
}

std::string Ppm(int width, int height, std::uint32_t rgb, const std::vector<PixelAt>& pixels)
{
    std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::string body;
    for (int i = 0; i < width * height; ++i) body += {char(rgb >> 16), char(rgb >> 8), char(rgb)};
    for (const PixelAt& p : pixels) {
        // Three bytes per pixel, row by row: in a 6-wide picture, pixel (2,1) starts at byte 24.
        // The pixel must lie inside the picture, as nothing checks it here.
        const std::size_t at = std::size_t(p.y * width + p.x) * 3;
        body[at] = char(p.rgb >> 16);
        body[at + 1] = char(p.rgb >> 8);
        body[at + 2] = char(p.rgb);
    }
    return out + body;
}

ScriptProbe::ScriptProbe()
{
    variable_ = Quest_3D.ScriptManager.Globals.Variables.GetVariableByName("isLoadListEmpty");
    EXPECT_NE(variable_, nullptr);
    // Starts as TRUE, so that a later FALSE shows the script line ran.
    if (variable_) variable_->Set("TRUE");
    block_.StrList.Lines = {"Global.isLoadListEmpty=FALSE"};
    block_.nLinesCount = 1;
    block_.nCurrLine = 0;
    Quest_3D.RunScript = &block_;
}

ScriptProbe::~ScriptProbe()
{
    // The block dies with the probe, so the engine must not keep pointing to it. A script that has
    // since taken its place is left alone.
    if (Quest_3D.RunScript == &block_) Quest_3D.RunScript = nullptr;
}

bool ScriptProbe::Resumed() const { return variable_ && variable_->Equals("FALSE"); }

void MediaTest::SetUpTestSuite()
{
    // Derived suites call this too, and the first call's directory serves them all.
    if (game_) return;
    game_ = new scenetest::GameDir("", "");
    std::string tool = std::string(VELM_BINARY_DIR) + "/tools/velm-demo-gen global " + game_->path();
    ASSERT_EQ(std::system((tool + " > /dev/null").c_str()), 0);
    CopyGameFixtureTo(game_->path());
    for (const char* carrier : {"Menu512", "Menu256", "Menu128", "Menu64", "Menu32", "Menu16"})
        std::filesystem::copy_file(*game_ / "Global/TEMPTex.jpg", *game_ / ("Global/" + std::string(carrier) + ".jpg"),
                                   std::filesystem::copy_options::overwrite_existing);
}

void MediaTest::SetUp()
{
    Glb::ResolutionNum = 2;
    Glb::ScreenBitsNum = 1;
    Glb::isSubTitresOn = 1;
    RebuildMainObjectIn(game_->path());
    host::test::ClearFaults();
    host::test::UseManualClock(true);
    ASSERT_TRUE(Quest_3D.CreateAppWindow(Glb::ResolutionNum));
    ASSERT_TRUE(Quest_3D.CreateDirect3D());
    ASSERT_TRUE(Quest_3D.InitDirect3DDevice(Glb::ResolutionNum, Glb::ScreenBitsNum));
    Quest_3D.Init();
    Quest_3D.QDX9_Cube_Core::WarmUpRender();
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderStandIn;
    Glb::X_x = 960;
    Glb::Y_y = 720;
    Glb::Speed_X = Glb::Speed_Y = 0;
    // Drops what start-up logged, so a test finds only its own lines.
    ClearLog();
}

void MediaTest::TearDown()
{
    Quest_3D.Release();
    // The window goes first: a class cannot be unregistered while a window of it exists.
    DestroyWindow(Glb::hWnd);
    UnregisterClassA("Velm_Window_Class", Glb::hInstance);
    MSG msg;
    // Empties the thread's queue, so no leftover message reaches the next test's window.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    host::test::CaptureFrames(false);
    host::test::UseManualClock(false);
    host::test::ClearFaults();
    SetCurrentDirectoryA(game_->path().c_str());
}

void MediaTest::AddScene(const std::string& name, const Files& files) { game_->AddScene(name, files); }

int MediaTest::Load(const std::string& name)
{
    const int ok = Quest_3D.ScriptManager.LoadScene((".\\" + name).c_str());
    SetCurrentDirectoryA(game_->path().c_str());
    return ok;
}

host::test::Frame MediaTest::FrameAfter(double seconds)
{
    // The clock moves before rendering, so this frame already sees the new time; 0.0 renders
    // without time passing.
    host::test::AdvanceClock(seconds);
    host::test::CaptureFrames(true);
    host::test::Frame frame;
    Quest_3D.Render();
    host::test::TakePresentedFrame(frame);
    return frame;
}

std::uint32_t MediaTest::Pixel(IDirect3DTexture8* texture, int x, int y)
{
    D3DLOCKED_RECT locked{};
    // Locking just this pixel makes pBits point straight at it, with no pitch arithmetic.
    RECT r{x, y, x + 1, y + 1};
    if (!texture || texture->LockRect(0, &locked, &r, 0) != D3D_OK) return 0xDEADBEEF;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    std::uint32_t value;
    if (desc.Format == D3DFMT_R5G6B5) {
        const std::uint32_t v = *static_cast<std::uint16_t*>(locked.pBits);
        // Scales each channel to 0..255 and sets alpha opaque. A 5-bit 16 becomes 131, which is 3
        // above 128 and within Near's default tolerance.
        value = 0xFF000000u | (((v >> 11) * 255 / 31) << 16) | ((((v >> 5) & 63) * 255 / 63) << 8) | ((v & 31) * 255 / 31);
    } else {
        value = *static_cast<std::uint32_t*>(locked.pBits);
    }
    texture->UnlockRect(0);
    return value;
}

void MediaTest::Fill(IDirect3DTexture8* texture, std::uint32_t argb)
{
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    // Through a one-pixel picture, so that every format is filled alike.
    const RECT one{0, 0, 1, 1};
    D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, &argb, D3DFMT_A8R8G8B8, 4, nullptr, &one, D3DX_DEFAULT, 0);
    surface->Release();
}

bool MediaTest::Near(std::uint32_t got, std::uint32_t want, int tolerance)
{
    // Alpha is not compared, so 0xFFC01010 matches 0xC01010.
    for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

std::vector<std::string> MediaTest::Log() { return LinesOf(ReadWholeFile(*game_ / "dump.log")); }

bool MediaTest::LogHas(const std::string& line)
{
    for (const std::string& l : Log())
        if (l == line) return true;
    return false;
}

void MediaTest::ClearLog() { std::remove((*game_ / "dump.log").c_str()); }

std::string MediaTest::GamePath() { return game_->path(); }

}  // namespace mediatest
