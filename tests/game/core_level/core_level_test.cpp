#include "core/globals.h"
#include "program_entry.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/dinput8/dinput.h"
#include "platform/host/test_controls.h"
#include "script/cube_func.h"
#include "../../support/main_object_support.h"
#include "../../support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <cstdlib>
#include <cstring>

namespace {

// A mouse whose reads fail or give the set motion, and that counts its acquisitions.
class ScriptedMouse final : public IDirectInputDevice8A {
public:
    bool failing = false;
    LONG motionX = 0;
    int acquires = 0;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT SetDataFormat(LPCDIDATAFORMAT) override { return DI_OK; }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DI_OK; }
    HRESULT Acquire() override
    {
        ++acquires;
        return DIERR_OTHERAPPHASPRIO;
    }
    HRESULT Unacquire() override { return DI_OK; }
    HRESULT GetDeviceState(DWORD size, LPVOID data) override
    {
        if (failing || size != sizeof(DIMOUSESTATE2)) return DIERR_NOTACQUIRED;
        DIMOUSESTATE2 state{};
        state.lX = motionX;
        std::memcpy(data, &state, sizeof state);
        return DI_OK;
    }
};

// A game directory with the generated Global files and six faces of distinct colours,
// and the main object started in it up to its first level's Init.
class CoreLevelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        game_ = std::make_unique<TempDir>();
        std::string tool = std::string(VELM_BINARY_DIR) + "/tools/velm-demo-gen global " + game_->path();
        ASSERT_EQ(std::system(tool.c_str()), 0);
        // The globals and items that the script manager reads while the main object is built.
        const std::string fixtures = std::string(VELM_SOURCE_DIR) + "/tests/fixtures";
        std::string items = std::string(VELM_BINARY_DIR) + "/tools/velm-scene " + fixtures + "/scenes/Predmets " +
                            (*game_ / "Scenes/Predmets");
        ASSERT_EQ(std::system(items.c_str()), 0);
        WriteWholeFile(*game_ / "GlobalSettings.def", ReadWholeFile(fixtures + "/game/GlobalSettings.def"));
        const char* colours[6] = {"red", "lime", "blue", "yellow", "magenta", "cyan"};
        for (int i = 0; i < 6; ++i) {
            std::string cmd = "ffmpeg -loglevel error -y -f lavfi -i color=c=" + std::string(colours[i]) +
                              ":s=64x64 -frames:v 1 " + (*game_ / ("face" + std::to_string(i) + ".png"));
            ASSERT_EQ(std::system(cmd.c_str()), 0);
        }
    }

    void SetUp() override
    {
        RebuildMainObjectIn(game_->path());
        host::test::ClearFaults();
        ASSERT_TRUE(Quest_3D.CreateAppWindow(Glb::ResolutionNum));
    }

    void TearDown() override
    {
        if (Glb::DirectInputMouse == &mouse_) Glb::DirectInputMouse = nullptr;
        Quest_3D.QDX9_Cube_Core::Release();
        DestroyWindow(Glb::hWnd);
        UnregisterClassA("Velm_Window_Class", Glb::hInstance);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        host::test::CaptureFrames(false);
    }

    void StartDevices()
    {
        ASSERT_TRUE(Quest_3D.CreateDirect3D());
        ASSERT_TRUE(Quest_3D.InitDirect3DDevice(Glb::ResolutionNum, Glb::ScreenBitsNum));
        Quest_3D.QDX9_Cube_Core::Init();
        Quest_3D.QDX9_Cube_Core::WarmUpRender();
    }

    // One panorama frame at the view position, presented and read back.
    host::test::Frame FrameAt(double x, double y)
    {
        Glb::X_x = x;
        Glb::Y_y = y;
        Glb::Speed_X = Glb::Speed_Y = 0;
        host::test::CaptureFrames(true);
        IDirect3DDevice8* device = Glb::g_d3d_device;
        device->BeginScene();
        Quest_3D.QDX9_Cube_Core::RenderScene();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        host::test::Frame frame;
        EXPECT_TRUE(host::test::TakePresentedFrame(frame));
        return frame;
    }

    std::vector<std::string> Log() { return LinesOf(ReadWholeFile(*game_ / "dump.log")); }

    static inline std::unique_ptr<TempDir> game_;  // made when the suite starts, removed at exit
    ScriptedMouse mouse_;
};

}  // namespace

TEST_F(CoreLevelTest, InitLoadsEveryResourceFromTheGlobalDirectory)
{
    StartDevices();
    EXPECT_NE(Quest_3D.Env_Cube.mesh.mesh, nullptr);
    EXPECT_EQ(Quest_3D.Env_Cube.mesh.stride, 32u);
    for (int i = 0; i < 6; ++i) EXPECT_NE(Quest_3D.Env_Cube.textures[i].Get_Texture(), nullptr) << i;
    EXPECT_EQ(Glb::CubeFaceRect.right, 1024);
    EXPECT_EQ(Glb::CubeFaceRect.bottom, 1024);
    EXPECT_NE(Glb::Sprite, nullptr);
    EXPECT_NE(Quest_3D.TEMPTex.Get_Texture(), nullptr);
    EXPECT_EQ(Quest_3D.TEMPTex.width, 1024);
    EXPECT_NE(Quest_3D.Cursor.TexRight, nullptr);
    EXPECT_EQ(Quest_3D.Cursor.DrawTex, Quest_3D.Cursor.TexDefault);
    EXPECT_EQ(Quest_3D.Cursor.HotSpot, 64);
    EXPECT_NE(Quest_3D.Font.m_pTexture, nullptr);
    EXPECT_NE(Quest_3D.vertex_shader.handle, 0u);
    // After the warm-up pass the view looks at the back face, level, and the deltas are 0.
    EXPECT_DOUBLE_EQ(Glb::X_x, 0);
    EXPECT_DOUBLE_EQ(Glb::Y_y, 720);
    EXPECT_EQ(Glb::Mouse_dX, 0);
    for (const std::string& line : Log()) EXPECT_EQ(line.find("Error"), std::string::npos) << line;
}

// The centre of the picture band shows the face that the view position looks at.
TEST_F(CoreLevelTest, TheViewShowsTheFaceOfItsPosition)
{
    StartDevices();
    ASSERT_TRUE(Quest_3D.Env_Cube.Load(D3DFMT_X8R8G8B8, "Global\\Meshes\\env.x", "face0.png", "face1.png",
                                       "face2.png", "face3.png", "face4.png", "face5.png"));
    struct Case {
        double x, y;
        std::uint32_t rgb;
        const char* face;
    };
    const Case cases[] = {
        {960, 720, 0xFF0000, "FRONT"},  {1440, 720, 0x00FF00, "RIGHT"}, {0, 720, 0x0000FF, "BACKK"},
        {480, 720, 0xFFFF00, "LEFTT"},  {960, 1210, 0xFF00FF, "DOWNN"}, {960, 0, 0x00FFFF, "UPPPP"},
    };
    for (const Case& c : cases) {
        host::test::Frame frame = FrameAt(c.x, c.y);
        ASSERT_EQ(frame.width, 1024);
        // 96 pixels right of the band's centre, clear of the cursor.
        // (The pictures come from ffmpeg's colour source, a few steps off the pure colours.)
        std::uint32_t pixel = frame.At(512 + 96, 32 + 320);
        for (int shift : {0, 8, 16}) {
            int got = int((pixel >> shift) & 0xFF), want = int((c.rgb >> shift) & 0xFF);
            EXPECT_NEAR(got, want, 8) << c.face << " at " << c.x << "," << c.y << " channel " << shift;
        }
        // The bars above and below the band are black.
        EXPECT_EQ(frame.At(512, 10) & 0xFFFFFF, 0u) << c.face;
        EXPECT_EQ(frame.At(512, 700) & 0xFFFFFF, 0u) << c.face;
    }
}

// A read the mouse refuses (the window lost the focus) asks for the mouse back once, leaves
// the deltas alone and turns nothing; a good read turns the view by its motion.
TEST_F(CoreLevelTest, AFailedMouseReadTakesTheMouseBackOnceAndTurnsNothing)
{
    StartDevices();
    Glb::DirectInputMouse = &mouse_;
    mouse_.failing = true;
    int dx = 7, dy = 7;
    for (int read = 1; read <= 3; ++read) {
        EXPECT_EQ(Quest_3D.GetMouseState(&dx, &dy), 0);
        EXPECT_EQ(mouse_.acquires, read);
        EXPECT_EQ(dx, 7);
        EXPECT_EQ(dy, 7);
    }

    mouse_.failing = false;
    mouse_.motionX = 100;
    FrameAt(960, 720);
    EXPECT_NEAR(Glb::X_x - 960, 9.551208, 1e-6);  // from rest, dx = 100 turns by about 9.5512
    EXPECT_EQ(Glb::Mouse_dX, 100);

    // The last good read's motion must not go on turning the view.
    mouse_.failing = true;
    const int before = mouse_.acquires;
    FrameAt(960, 720);
    EXPECT_DOUBLE_EQ(Glb::X_x, 960);
    EXPECT_DOUBLE_EQ(Glb::Y_y, 720);
    EXPECT_EQ(Glb::Mouse_dX, 0);
    EXPECT_EQ(mouse_.acquires, before + 1);
}

TEST_F(CoreLevelTest, AMissingMeshLogsAndTheRestStillLoads)
{
    std::rename((*game_ / "Global/Meshes/env.x").c_str(), (*game_ / "Global/Meshes/env.x.away").c_str());
    StartDevices();
    std::rename((*game_ / "Global/Meshes/env.x.away").c_str(), (*game_ / "Global/Meshes/env.x").c_str());
    EXPECT_TRUE(ContainsInOrder(Log(), {"QMesh::Load(): Error D3DXLoadMeshFromX(Global\\Meshes\\env.x)",
                                        "QDX9_Cube_Core::Init(): Error Env_Cube.Load()!"}));
    EXPECT_NE(Quest_3D.TEMPTex.Get_Texture(), nullptr);
    EXPECT_NE(Quest_3D.Cursor.TexDefault, nullptr);
    EXPECT_NE(Quest_3D.vertex_shader.handle, 0u);
}

TEST_F(CoreLevelTest, TexturesLoadInBothModesAndMissingFilesLogTheirLines)
{
    StartDevices();
    QTexture t;
    EXPECT_EQ(t.Load("face0.png", D3DFMT_A8R8G8B8, 0), 1);
    EXPECT_EQ(t.width, 64);
    EXPECT_EQ(t.Load("Global\\TEMPTex.jpg", D3DFMT_X8R8G8B8, 1), 1);
    EXPECT_EQ(t.width, 1024);
    EXPECT_EQ(t.Load("missing.jpg", D3DFMT_X8R8G8B8, 0), 0);
    EXPECT_EQ(t.Get_Texture(), nullptr);
    EXPECT_TRUE(ContainsInOrder(Log(), {"QMemFileMapClass::QMemFileMapClass(missing.jpg): Error!!!",
                                        "CTexture::Load(missing.jpg): Failed !MemFileMap.ptr!"}));
    // Loading into a texture that failed does not touch a null texture.
    EXPECT_EQ(t.LoadFile("face1.png", nullptr), 0);
    EXPECT_EQ(t.Load_A8R8G8B8("face0.png"), 1);
    EXPECT_EQ(t.LoadFile("FACE1.PNG", nullptr), 1);
}

TEST_F(CoreLevelTest, TheFontMeasuresAndDrawsText)
{
    StartDevices();
    SIZE size{};
    ASSERT_EQ(Quest_3D.Font.GetTextExtent("AB\nC", &size), S_OK);
    EXPECT_EQ(size.cx, 24);  // two glyphs of 12 pixels
    EXPECT_EQ(size.cy, 40);  // two rows of 20
    ASSERT_EQ(Quest_3D.Font.GetTextExtent("\n\n", &size), S_OK);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 60);

    host::test::CaptureFrames(true);
    IDirect3DDevice8* device = Glb::g_d3d_device;
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
    Quest_3D.Font.DrawText(100, 100, 0xFFFFFFFF, "I");
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    host::test::Frame frame;
    ASSERT_TRUE(host::test::TakePresentedFrame(frame));
    // "I" in the 5x7 font at scale 2: its stem is the middle column, rows 1 to 5 of the
    // glyph, which begins two font pixels below the cell's top.
    EXPECT_EQ(frame.At(100 + 5, 100 + 4 + 6) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(frame.At(100 + 1, 100 + 4 + 6) & 0xFFFFFF, 0u);
}

TEST_F(CoreLevelTest, ReleaseRunsTwiceAndAfterAHalfWayStart)
{
    Quest_3D.QDX9_Cube_Core::Release();  // nothing was made yet
    StartDevices();
    Quest_3D.QDX9_Cube_Core::Release();
    Quest_3D.QDX9_Cube_Core::Release();
    EXPECT_EQ(Glb::g_d3d_device, nullptr);
    EXPECT_EQ(Glb::Sprite, nullptr);
    auto log = Log();
    const std::vector<std::string> block = {
        "QDX9_Cube_Core::Release(): <",          "QDX9_Cube_Core::Release(): Font;",
        "QDX9_Cube_Core::Release(): *Sprite",    "QDX9_Cube_Core::Release(): TEMPTex",
        "QDX9_Cube_Core::Release(): Cursor",     "QDX9_Cube_Core::Release(): Env_Cube",
        "QDX9_Cube_Core::Release(): vertex_shader", "QDX9_Cube_Core::Release(): ReleaseDirectSound();",
        "QDX9_Cube_Core::Release(): ReleaseDirectInput();", "QDX9_Cube_Core::Release(): ReleaseDirect3DDevice();",
        "QDX9_Cube_Core::Release(): ReleaseDirect3D();", "QDX9_Cube_Core::Release(): >"};
    std::vector<std::string> three;
    for (int i = 0; i < 3; ++i) three.insert(three.end(), block.begin(), block.end());
    EXPECT_TRUE(ContainsInOrder(log, three));
    // Only the release with a device cleared the texture stage.
    EXPECT_EQ(std::count(log.begin(), log.end(), "QDX9_Cube_Core::Release(): SetTexture(0);"), 1);
}
