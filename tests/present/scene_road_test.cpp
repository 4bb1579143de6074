// The main road on a real (offscreen) display: scenes loaded with their face films, the
// screen kind chosen by name, the cube frame's cursor and pools, the clicks, and one whole
// road from a click on a door to the next scene shown after its cross-fade.
#include "core/globals.h"
#include "core/util/str_utils.h"
#include "media/video/scena_avis.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "present/predmets_panel.h"
#include "script/cube_func.h"
#include "offscreen_game.h"
#include "../support/game_fixture.h"
#include "../support/main_object_support.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The colours the face generator gives FRONT, RIGHT, BACKK, LEFTT, DOWNN, UPPPP.
constexpr std::uint32_t kFaceColours[6] = {0xC03030, 0x30A030, 0x3040C0, 0xB0A020, 0xA030A0, 0x20A0A0};

// Face colours are compared more closely here than the other tests do.
bool Near(std::uint32_t got, std::uint32_t want, int tolerance = 12) { return presenttest::Near(got, want, tolerance); }

using presenttest::Texel;

// A frame source of a given size that never decodes: for the pools and the click ranges.
class SizedVideo : public QVideoStruct {
public:
    SizedVideo(unsigned w, unsigned h)
    {
        Width = w;
        Height = h;
        VideoRect = RECT{0, 0, LONG(w), LONG(h)};
        NumFrames = 30;
        LastFrame = 29;
        FPS = 15;
        std::snprintf(FileName, sizeof FileName, "sized_%ux%u.bik", w, h);
    }
    int SetCurrFrame(unsigned) override { return 1; }
    HRESULT PutCurrFrame2Surface(IDirect3DSurface8*, unsigned, RECT) override { return D3D_OK; }
};

QAVIClass* SizedAnimation(int number, unsigned w, unsigned h)
{
    auto* a = new QAVIClass();
    a->numAVI = number;
    a->Video = new SizedVideo(w, h);
    return a;
}

class SceneRoadTest : public ::testing::Test {
protected:
    // The suite's game directory lives while the suite runs: every test program process
    // would otherwise leave one behind in /tmp for each suite of the program.
    static void TearDownTestSuite() { game_.reset(); }

    static void SetUpTestSuite()
    {
        game_ = std::make_unique<TempDir>();
        const std::string dir = game_->path();
        presenttest::MakeGame(dir);
        presenttest::CarriersFromFramePicture(dir);
        // Flat screens of every kind, and a cube scene whose video pack lacks its face film.
        for (const char* screen : {"Puzzle_Dial", "Dial_alpha", "Puzzle_NoteBook", "puzzle_menu_x", "Puzzle_Audio"})
            AddScreen(screen);
        fs::create_directories(*game_ / "Scenes/003");
        fs::copy_file(*game_ / "Scenes/001/001.pvd", *game_ / "Scenes/003/003.pvd");
        AddScreen("003");
        // A face film cut short in its bytes (004), and one of three frames only (005).
        const std::string tools = std::string(VELM_BINARY_DIR) + "/tools/";
        const std::string faces = std::string(VELM_BINARY_DIR) + "/fixture-stage/001-faces/";
        const std::string src4 = *game_ / "film-004", src5 = *game_ / "film-005";
        fs::create_directories(src4);
        fs::create_directories(src5);
        std::string whole = tools + "velm-bink " + src4 + "/whole.bik --fps 15 " + faces + "face0.png " + faces +
                            "face1.png " + faces + "face2.png " + faces + "face3.png " + faces + "face4.png " + faces +
                            "face5.png > /dev/null";
        ASSERT_EQ(std::system(whole.c_str()), 0);
        std::string cut = "head -c 600 " + src4 + "/whole.bik > " + src4 + "/004.bik";
        ASSERT_EQ(std::system(cut.c_str()), 0);
        std::string shortFilm = tools + "velm-bink " + src5 + "/005.bik --fps 15 " + faces + "face0.png " + faces +
                                "face1.png " + faces + "face2.png > /dev/null";
        ASSERT_EQ(std::system(shortFilm.c_str()), 0);
        for (const char* n : {"004", "005"}) {
            AddScreen(n);
            const std::string pack = tools + "velm-pack files " + (*game_ / ("Scenes/" + std::string(n) + "/" + n + ".pvd")) +
                                     " " + (*game_ / ("film-" + std::string(n) + "/" + n + ".bik")) + " > /dev/null";
            ASSERT_EQ(std::system(pack.c_str()), 0) << n;
        }
    }

    // A scene directory from a one-cell description and the load script line.
    static void AddScreen(const std::string& name, const std::string& onLoad = "Dump(shown)")
    {
        const std::string src = *game_ / ("src-" + name);
        fs::create_directories(src);
        std::ofstream(src + "/" + name + ".scc") << "&Cells\n{\nKnob:\n{\nPos=[100,100];\nCellSize=[50,50];\n"
                                                    "script=.\\Knob.txt;\n}\n}\n@OnLoadScene\n{\n"
                                                 << onLoad << "\n}\n";
        std::ofstream(src + "/Knob.txt") << "{\nDump(knob)\n}\n";
        const std::string out = *game_ / ("Scenes/" + name);
        std::string cmd = std::string(VELM_BINARY_DIR) + "/tools/velm-scene " + src + " " + out + " > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << name;
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(presenttest::StartMainObject(game_->path(), false));
        Quest_3D.QDX9_Cube_Core::WarmUpRender();
    }

    void TearDown() override
    {
        Quest_3D.RunScript = nullptr;
        presenttest::StopMainObject();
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

    static std::vector<std::string> Log() { return LinesOf(ReadWholeFile(*game_ / "dump.log")); }
    static QTexture& Face(int i) { return Quest_3D.Env_Cube.textures[i]; }
    // The point of the screen a quarter up and left of the picture's centre, clear of the
    // face's label and of the cursor.
    static std::uint32_t ViewColour(const host::test::Frame& f) { return f.At(300, 200) & 0xFFFFFF; }

    static inline std::unique_ptr<TempDir> game_;
};

}  // namespace

// The face film's six frames become the six faces: 1024-wide ones copied straight, 512-wide
// ones drawn scaled by 2 + 1/1024 (which the scales keep); a film missing from the video
// pack fails the load after the cells were read, with nothing else changed.
TEST_F(SceneRoadTest, TheFacesComeFromTheSceneFilmStraightOrScaled)
{
    struct Case {
        const char* scene;
        float scale;
    };
    for (const Case& c : {Case{".\\001", 1.0f}, Case{".\\002", 2.0f + 1.0f / 1024.0f}}) {
        ASSERT_EQ(Quest_3D.LoadScene(c.scene, 480, 360, nullptr), 0) << c.scene;
        EXPECT_FLOAT_EQ(Quest_3D.FaceTexScaleX, c.scale) << c.scene;
        EXPECT_FLOAT_EQ(Quest_3D.FaceTexScaleY, c.scale) << c.scene;
        for (int i = 0; i < 6; ++i) {
            // A quarter in from the corner: the face's colour; the corner holds the white mark.
            EXPECT_TRUE(Near(Texel(Face(i).Get_Texture(), 256, 768) & 0xFFFFFF, kFaceColours[i]))
                << c.scene << " face " << i << std::hex << " " << Texel(Face(i).Get_Texture(), 256, 768);
            EXPECT_TRUE(Near(Texel(Face(i).Get_Texture(), 8, 8) & 0xFFFFFF, 0xFFFFFF)) << c.scene << " face " << i;
        }
        EXPECT_EQ(Quest_3D.pOnRender, &QDX9_Cube::OnRenderCubeScene);
        EXPECT_DOUBLE_EQ(Glb::X_x, 960);
        EXPECT_DOUBLE_EQ(Glb::Y_y, 720);
    }

    Quest_3D.pOnRender = &QDX9_Cube::OnRenderPuzzleScreen;
    Quest_3D.RunScript = nullptr;
    Glb::X_x = 100;
    EXPECT_EQ(Quest_3D.LoadScene(".\\003", 480, 360, nullptr), -1);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "003");
    EXPECT_EQ(Quest_3D.ScriptManager.Scene.Cells.Size(), 1);
    EXPECT_EQ(Quest_3D.pOnRender, &QDX9_Cube::OnRenderPuzzleScreen);
    EXPECT_EQ(Quest_3D.RunScript, nullptr);
    EXPECT_DOUBLE_EQ(Glb::X_x, 100);
    EXPECT_TRUE(Near(Texel(Face(RIGHT).Get_Texture(), 256, 768) & 0xFFFFFF, kFaceColours[RIGHT]));
    EXPECT_TRUE(ContainsInOrder(Log(), {"LoadScene(.\\003): Error!: ScenePackVideo.GetMemPtr4File(003.bik)==NULL!"}));
}

// A film cut short in its bytes does not open: the load fails, the faces stay. One with too
// few frames fills what it has and the load goes on; nothing crashes either way.
TEST_F(SceneRoadTest, ABrokenOrShortFaceFilmLeavesAUsableScreen)
{
    ASSERT_EQ(Quest_3D.LoadScene(".\\001", 480, 360, nullptr), 0);
    Quest_3D.RunScript = nullptr;
    EXPECT_EQ(Quest_3D.LoadScene(".\\004", 480, 360, nullptr), -1);
    EXPECT_EQ(Quest_3D.pOnRender, &QDX9_Cube::OnRenderCubeScene);
    EXPECT_TRUE(Near(Texel(Face(FRONT).Get_Texture(), 256, 768) & 0xFFFFFF, kFaceColours[FRONT]));
    EXPECT_TRUE(ContainsInOrder(Log(), {"LoadScene(.\\004): <"}));
    FrameAfter(0.02);

    Quest_3D.LoadScene(".\\005", 480, 360, nullptr);
    Quest_3D.RunScript = nullptr;
    EXPECT_TRUE(Near(Texel(Face(RIGHT).Get_Texture(), 256, 768) & 0xFFFFFF, kFaceColours[RIGHT]));
    host::test::Frame frame = FrameAfter(0.02);
    EXPECT_EQ(frame.width, 1024);
}

// Until the flat screens have their handlers, a puzzle screen shows the picture of the FRONT
// face texture, scaled from 800 to the screen's width.
TEST_F(SceneRoadTest, APuzzleScreenShowsItsPicture)
{
    ASSERT_EQ(Quest_3D.LoadScene(".\\001", 480, 360, nullptr), 0);
    ASSERT_EQ(Quest_3D.LoadPuzzle(".\\Puzzle_Dial"), 0);
    Quest_3D.RunScript = nullptr;
    host::test::Frame frame = FrameAfter(0.02);
    // The FRONT picture's point (256, 256) at 1024 / 800 below the top bar.
    EXPECT_TRUE(Near(frame.At(328, 32 + 328) & 0xFFFFFF, kFaceColours[FRONT])) << std::hex << frame.At(328, 360);
    EXPECT_EQ(frame.At(512, 8) & 0xFFFFFF, 0u);
}

// An animation whose face is none of the six is left out of the cube frame, said once; the
// others are still drawn, on unscaled and on scaled faces.
TEST_F(SceneRoadTest, AnAnimationWithoutACubeFaceIsSkippedAndLoggedOnce)
{
    for (const char* scene : {".\\001", ".\\002"}) {
        ASSERT_EQ(Quest_3D.LoadScene(scene, 480, 360, nullptr), 0);
        Quest_3D.RunScript = nullptr;
        QAVIClass* lost = SizedAnimation(3, 64, 64);
        lost->Face = 7;
        lost->StartTime = 1e9f;  // never ends
        Quest_3D.SceneMedia.Play_AVIs.Add(lost);
        FrameAfter(0.02);
        FrameAfter(0.02);
        const std::vector<std::string> log = Log();
        EXPECT_EQ(std::count(log.begin(), log.end(), "QDX9_Cube: animation 3 (sized_64x64.bik) has no cube face (7): not drawn"),
                  1)
            << scene;
        Quest_3D.SceneMedia.Play_AVIs.Clear();
        std::remove((*game_ / "dump.log").c_str());
    }
}

// The handler and the flags by the screen's name, whatever its case.
TEST_F(SceneRoadTest, TheScreenKindChoosesTheHandler)
{
    using Handler = QOnRenderFunc;
    struct Case {
        const char* name;
        Handler handler;
        int alpha;
        int menu;
    };
    const Case cases[] = {
        {".\\Puzzle_Dial", &QDX9_Cube::OnRenderPuzzleScreen, 0, 0},
        {".\\Dial_alpha", &QDX9_Cube::OnRenderAlphaPuzzleScreen, 1, 0},
        {".\\Puzzle_NoteBook", &QDX9_Cube::OnRenderPuzzleScreen, 0, 1},
        {".\\Puzzle_Menu", &QDX9_Cube::OnRenderMenuScreen, 0, 1},
        {".\\Puzzle_Audio", &QDX9_Cube::OnRenderMenuScreen, 0, 1},
        {".\\puzzle_menu_x", &QDX9_Cube::OnRenderPuzzleScreen, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Quest_3D.LoadPuzzle(c.name), 0) << c.name;
        EXPECT_EQ(Quest_3D.pOnRender, c.handler) << c.name;
        EXPECT_EQ(Quest_3D.isAlphaPuzzle, c.alpha) << c.name;
        EXPECT_EQ(Quest_3D.MouseState.isMenuScreen, c.menu) << c.name;
        EXPECT_EQ(Quest_3D.isPuzzleScreen, 1) << c.name;
        EXPECT_EQ(Quest_3D.RunScript, &Quest_3D.ScriptManager.Scene.OnLoadScene) << c.name;
        Quest_3D.RunScript = nullptr;
    }
    // The save screen needs a scene stored by Escape.
    EXPECT_EQ(Quest_3D.LoadPuzzle(".\\Puzzle_Save"), -1);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "puzzle_menu_x");
}

// The cell-space point of each kind of screen, and the pools of the quad animations.
TEST_F(SceneRoadTest, CellSpacePointsAndPoolLimits)
{
    QScreenLayoutStruct layout800{};
    layout800.Init(800);
    QScreenLayoutStruct* own = Quest_3D.pLayout;
    Quest_3D.pLayout = &layout800;
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderMenuScreen;
    Quest_3D.isPuzzleScreen = 1;
    Glb::X_x = 400;
    Glb::Y_y = 300;
    int x = 0, y = 0;
    Quest_3D.CellSpacePoint(1, &x, &y);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);
    Quest_3D.CellSpacePoint(0, &x, &y);  // the puzzle row
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    Quest_3D.pLayout = own;
    Quest_3D.isPuzzleScreen = 0;
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderCubeScene;
    Glb::X_x = 961;
    Glb::Y_y = 720;
    Quest_3D.CellSpacePoint(1, &x, &y);
    EXPECT_EQ(x, 481);
    EXPECT_EQ(y, 360);

    struct Pool {
        unsigned w, h;
        QTexture* first;
        int count;
    };
    GameAnimateWithAlphaStruct& pools = Quest_3D.Anim_Alpha;
    const Pool table[] = {{600, 300, &pools.Tex512x512[0], 1}, {300, 200, &pools.Tex512x512[1], 7},
                          {200, 100, &pools.Tex256x256[0], 4}, {100, 64, &pools.Tex128x128[0], 4},
                          {64, 33, &pools.Tex64x64[0], 4},     {17, 32, &pools.Tex32x32[0], 8},
                          {16, 16, &pools.Tex16x16[0], 8}};
    for (const Pool& p : table) {
        std::unique_ptr<QAVIClass> a(SizedAnimation(1, p.w, p.h));
        pools.ResetCurrTex4AVI();
        for (int i = 0; i < p.count; ++i) EXPECT_EQ(pools.GetCurrTex4AVI(a.get()), p.first + i) << p.w << "x" << p.h;
        EXPECT_EQ(pools.GetCurrTex4AVI(a.get()), nullptr) << p.w << "x" << p.h;
    }
    // An entry that another animation had before holds the other's picture.
    std::unique_ptr<QAVIClass> first(SizedAnimation(1, 64, 64)), second(SizedAnimation(2, 64, 64));
    EXPECT_TRUE(pools.TakePoolTex(&pools.Tex128x128[0], first.get()));
    EXPECT_FALSE(pools.TakePoolTex(&pools.Tex128x128[0], first.get()));
    EXPECT_TRUE(pools.TakePoolTex(&pools.Tex128x128[0], second.get()));
}

// Load_Fon: a '$' name is the game's own file under Global; a picture that cannot be loaded
// leaves no background name on a plain screen.
TEST_F(SceneRoadTest, ThePuzzleBackgroundComesFromTheGameOrTheScenePack)
{
    ASSERT_EQ(Quest_3D.LoadPuzzle(".\\Puzzle_Dial"), 0);
    Quest_3D.RunScript = nullptr;
    char file[] = "$\\TEMPTex.jpg";
    char none[] = "";
    Quest_3D.F_Load_Fon(file, none, none, none);
    EXPECT_EQ(std::string(Quest_3D.PuzzleFonName), Quest_3D.ScriptManager.BaseDir + "\\Global\\TEMPTex.jpg");
    char missing[] = "Nowhere.jpg";
    Quest_3D.F_Load_Fon(missing, none, none, none);
    EXPECT_EQ(std::string(Quest_3D.PuzzleFonName), "");
    EXPECT_TRUE(ContainsInOrder(Log(), {"Load_Puzzle_Background() : Error \"Load_Fon(Nowhere.jpg)\""}));
}

// The cursor over an exit cell shows the cell's direction, over another cell the active
// cursor, over none the normal one; a cell past 960 is found through the wrap.
TEST_F(SceneRoadTest, TheCursorFollowsTheCellUnderTheView)
{
    ASSERT_EQ(Quest_3D.LoadScene(".\\001", 480, 360, nullptr), 0);
    Quest_3D.RunScript = nullptr;
    QCellClass* door = Quest_3D.ScriptManager.Scene.Cells.GetCellByName("Door");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(Quest_3D.Cursor.TexRight, nullptr);
    EXPECT_EQ(door->CursorTex, Quest_3D.Cursor.TexRight);

    Quest_3D.CheckAndDrawCursor();
    EXPECT_EQ(Quest_3D.KeyCell, door);
    EXPECT_EQ(Quest_3D.Cursor.DrawTex, Quest_3D.Cursor.TexRight);

    door->isExit.Set("FALSE");
    Quest_3D.CheckAndDrawCursor();
    EXPECT_EQ(Quest_3D.Cursor.DrawTex, Quest_3D.Cursor.CurrActiveTex);

    Glb::X_x = 100;
    Quest_3D.CheckAndDrawCursor();
    EXPECT_EQ(Quest_3D.KeyCell, nullptr);
    EXPECT_EQ(Quest_3D.Cursor.DrawTex, Quest_3D.Cursor.CurrTex);

    door->Pos.x = 1000;  // 1000..1100 in cell units: reached from view x 2 * 60
    Glb::X_x = 120;
    Quest_3D.CheckAndDrawCursor();
    EXPECT_EQ(Quest_3D.KeyCell, door);
    door->Active = 0;
    Quest_3D.CheckAndDrawCursor();
    EXPECT_EQ(Quest_3D.KeyCell, nullptr);
}

// A click on a cell: the offset from its centre, its script started; while a script runs no
// click is taken and the button state stays for the frame.
TEST_F(SceneRoadTest, ACellClickStartsItsScriptAndKeepsItsOffset)
{
    ASSERT_EQ(Quest_3D.LoadScene(".\\001", 485, 360, nullptr), 0);
    QCellClass* door = Quest_3D.ScriptManager.Scene.Cells.GetCellByName("Door");
    door->Script.StrList.Lines = {"Dump(door clicked)"};
    door->Script.nLinesCount = 1;

    QScriptBlockClass running;
    Quest_3D.RunScript = &running;
    Quest_3D.MouseState.ButtonState = 1;
    EXPECT_EQ(Quest_3D.Check_Cursor_in_Cell_AND_Mouse_Left_Button_Press(), 0);
    EXPECT_EQ(Quest_3D.Check_Mouse(), 1);  // no range check armed: nothing else is taken
    EXPECT_EQ(Quest_3D.MouseState.ButtonState, 1);

    Quest_3D.RunScript = nullptr;
    EXPECT_EQ(Quest_3D.Check_Cursor_in_Cell_AND_Mouse_Left_Button_Press(), 1);
    EXPECT_EQ(Quest_3D.KeyCell, door);
    EXPECT_EQ(Quest_3D.ClickViewOffset.isSet, 1);
    EXPECT_DOUBLE_EQ(Quest_3D.ClickViewOffset.dx, 5);
    EXPECT_DOUBLE_EQ(Quest_3D.ClickViewOffset.dy, 0);
    EXPECT_EQ(Quest_3D.RunScript, nullptr);
    EXPECT_TRUE(ContainsInOrder(Log(), {"door clicked"}));

    // A right click opens the panel and a second closes it; never on the main menu.
    Quest_3D.MouseState.ButtonState = 2;
    EXPECT_EQ(Quest_3D.Check_Mouse_Right_Button_Press(), 1);
    EXPECT_EQ(Quest_3D.PredmetsPanel->isOpen, 1);
    Quest_3D.MouseState.ButtonState = 2;
    EXPECT_EQ(Quest_3D.Check_Mouse_Right_Button_Press(), 1);
    EXPECT_EQ(Quest_3D.PredmetsPanel->isOpen, 0);
    EXPECT_FLOAT_EQ(Quest_3D.Cursor.Pos[0], 512 + Quest_3D.pLayout->PicturePos[0]);
    ASSERT_EQ(Quest_3D.LoadPuzzle(".\\Puzzle_Menu"), 0);
    Quest_3D.RunScript = nullptr;
    Quest_3D.MouseState.ButtonState = 2;
    EXPECT_EQ(Quest_3D.Check_Mouse_Right_Button_Press(), 0);
}

// PlayAVI_CheckFrameRange with the range (10, 20): frame 10 is not in it, 11 is.
TEST_F(SceneRoadTest, AFrameRangeClickCountsOnlyInsideItsRange)
{
    ASSERT_EQ(Quest_3D.LoadScene(".\\001", 480, 360, nullptr), 0);
    QAVIClass* a = SizedAnimation(7, 64, 64);
    Quest_3D.SceneMedia.Play_AVIs.Add(a);
    auto& check = Quest_3D.PlayAVI_CheckFrameRangeData;
    check = {};
    check.numAVI = 7;
    check.from = 10;
    check.to = 20;
    std::snprintf(check.VarName, sizeof check.VarName, "isLoadListEmpty");
    std::snprintf(check.CellName, sizeof check.CellName, "Door");
    check.isActive = 1;
    QVariableClass* v = Quest_3D.ScriptManager.Globals.Variables.GetVariableByName("isLoadListEmpty");
    v->Set("FALSE");
    QScriptBlockClass waiting;  // the script the check stopped
    Quest_3D.RunScript = &waiting;

    struct Step {
        unsigned frame;
        int answer;
        const char* value;
    };
    for (const Step& s : {Step{10, 0, "FALSE"}, Step{21, 0, "FALSE"}, Step{11, 1, "TRUE"}}) {
        a->CurrFrame = s.frame;
        Quest_3D.MouseState.ButtonState = 1;
        EXPECT_EQ(Quest_3D.Check_Mouse(), s.answer) << s.frame;
        EXPECT_TRUE(v->Equals(s.value)) << s.frame;
    }
    EXPECT_EQ(Quest_3D.SceneMedia.Play_AVIs.Size(), 0);
    EXPECT_EQ(check.isActive, 0);
}

// The cross-fade starts from the line before: from black after Fade, from the film's last
// frame (which the FRONT texture holds) after a film, else from the screen (here RIGHT).
TEST_F(SceneRoadTest, TheCrossFadeStartsFromThePreviousLinesWord)
{
    ASSERT_EQ(Quest_3D.LoadScene(".\\001", 720, 360, nullptr), 0);
    Quest_3D.RunScript = nullptr;
    Glb::Speed_X = Glb::Speed_Y = 0;
    FrameAfter(0.02);
    struct Case {
        const char* before;  // null: the command is the first line
        std::uint32_t colour;
    };
    const Case cases[] = {{nullptr, kFaceColours[RIGHT]},
                          {"Fade(30)", 0},
                          {"fade(30)", 0},
                          {"Fdae(30)", kFaceColours[RIGHT]},
                          {"Dump(x", kFaceColours[RIGHT]},
                          {"PlayFullScreenAVI(x)", kFaceColours[FRONT]},
                          {"PlayFullScreenAVI_Transfuse(x)", kFaceColours[FRONT]}};
    for (const Case& c : cases) {
        QScriptBlockClass block;
        block.StrList.Lines = {c.before ? c.before : "LoadScene(.\\001,F)", "LoadScene(.\\001,F)"};
        Quest_3D.RunScript = &block;
        Quest_3D.Curr_Line_Num = c.before ? 1 : 0;
        Quest_3D.StartTransfuseFromPreviousLine();
        const RECT& r = Quest_3D.FullScrAnim.Rect;
        const std::uint32_t got = Texel(Quest_3D.TEMPTex.Get_Texture(), (r.left + r.right) / 4, (r.top + r.bottom) / 4);
        EXPECT_TRUE(Near(got & 0xFFFFFF, c.colour)) << (c.before ? c.before : "first") << std::hex << " " << got;
        Quest_3D.RunScript = nullptr;
    }
    EXPECT_TRUE(ContainsInOrder(Log(), {"QStr_Get_Func_name(Dump(x): Error!: not find )!"}));
}

// The whole road: the start enters the first scene; a click on its door runs the door's
// LoadSceneTransfuse; the old picture fades out over the new scene in eight steps, and the
// view then shows the new scene's RIGHT face.
TEST_F(SceneRoadTest, AClickOnADoorCrossFadesIntoTheNextScene)
{
    ASSERT_EQ(Quest_3D.InitScriptManager(), 1);
    ASSERT_EQ(Quest_3D.ScriptManager.CurrScene, "001");
    ASSERT_EQ(Quest_3D.pOnRender, &QDX9_Cube::OnRenderCubeScene);
    Glb::Speed_X = Glb::Speed_Y = 0;
    host::test::Frame frame = FrameAfter(0.02);
    EXPECT_TRUE(Near(ViewColour(frame), kFaceColours[FRONT])) << std::hex << ViewColour(frame);

    std::remove((*game_ / "dump.log").c_str());
    host::test::PushMouseButton(0, true);
    FrameAfter(0.02);
    host::test::PushMouseButton(0, false);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "002");
    EXPECT_EQ(Quest_3D.isTransfuse, 1);
    std::string missing;
    EXPECT_TRUE(ContainsInOrder(Log(), {"QDX9_Cube_AnimSound::StartTransfuse():", "LoadScene(.\\002): <",
                                        "QScriptManagerClass::LoadScene(): <", "QScriptManagerClass::LoadScene(): >",
                                        "LoadScene(): >", "002_loaded"},
                                &missing))
        << missing;

    const RECT& r = Quest_3D.FullScrAnim.Rect;
    auto alpha = [&] { return Texel(Quest_3D.TEMPTex.Get_Texture(), (r.left + r.right) / 2, (r.top + r.bottom) / 2) >> 24; };
    frame = FrameAfter(0.0);
    EXPECT_EQ(alpha(), 226u);  // 8 of 8 steps left: 8 * 255 / 9
    // The old picture still lies over most of the new one.
    EXPECT_TRUE(Near(ViewColour(frame), kFaceColours[FRONT], 60)) << std::hex << ViewColour(frame);
    // Each step's alpha, steps left * 255 / 9, down to the last one.
    std::vector<unsigned> seen;
    for (int frames = 0; Quest_3D.isTransfuse && frames < 100; ++frames) {
        if (seen.empty() || seen.back() != alpha()) seen.push_back(alpha());
        frame = FrameAfter(0.02);
    }
    EXPECT_EQ(seen.front(), 226u);
    EXPECT_NE(std::find(seen.begin(), seen.end(), 113u), seen.end());  // the middle step
    EXPECT_EQ(seen.back(), 28u);
    EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));
    EXPECT_EQ(Quest_3D.isTransfuse, 0);
    EXPECT_EQ(Quest_3D.Cursor.isCursorHidden, 0);
    frame = FrameAfter(0.02);
    EXPECT_TRUE(Near(ViewColour(frame), kFaceColours[RIGHT])) << std::hex << ViewColour(frame);
}
