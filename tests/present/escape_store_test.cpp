// Escape and the stored scene on a real (offscreen) display: a cube scene stored with its
// media and a screenshot on the way into the main menu and resumed from there, the menu
// tree, the keys that are swallowed, the reloaded special scenes with their after-load
// callback, a stored scene that no longer loads, and Exit.
#include "core/globals.h"
#include "core/log.h"
#include "media/sound/sound_track.h"
#include "media/video/avi_class.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"
#include "present/predmets_panel.h"
#include "script/cube_func.h"
#include "offscreen_game.h"
#include "../support/game_fixture.h"
#include "../support/main_object_support.h"
#include "../support/sound_test_support.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

using presenttest::Near;
using presenttest::Texel;

namespace {

QViewRestrictionStruct Limits(double xmin, double xmax, double ymin, double ymax)
{
    QViewRestrictionStruct r;
    r.xmin = xmin;
    r.xmax = xmax;
    r.ymin = ymin;
    r.ymax = ymax;
    r.isOn = 1;
    return r;
}

class EscapeStoreTest : public ::testing::Test {
protected:
    // The suite's game directory lives while the suite runs: every test program process
    // would otherwise leave one behind in /tmp for each suite of the program.
    static void TearDownTestSuite() { game_.reset(); }

    static void SetUpTestSuite()
    {
        game_ = std::make_unique<TempDir>();
        presenttest::MakeGame(game_->path());
        presenttest::CarriersFromFramePicture(game_->path());
        const std::string tools = std::string(VELM_BINARY_DIR) + "/tools/";
        fs::create_directories(*game_ / "Global/Sound");
        std::ofstream(*game_ / "Global/Sound/loop.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(Bytes().data()), std::streamsize(Bytes().size()));
        std::ofstream(*game_ / "Global/Sound/rain.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(Bytes().data()), std::streamsize(Bytes().size()));

        // The menu tree and game puzzles, each logging its load script.
        for (const char* screen : {"Puzzle_Menu", "Puzzle_Save", "Puzzle_Load", "Puzzle_Settings", "Puzzle_Credits",
                                   "Puzzle_Video", "Puzzle_Audio", "Puzzle_Text", "Puzzle_NoteBook", "Puzzle_Dial",
                                   "Puzzle_105"})
            AddScreen(screen, "", std::string("Dump(") + screen + "_loaded)");
        // Cube scenes with a background animation and a sprite: an ordinary one and one
        // whose load script runs again when it is resumed.
        const std::string faces = std::string(VELM_BINARY_DIR) + "/fixture-stage/001-faces/";
        const std::string media = *game_ / "media";
        fs::create_directories(media);
        std::string film = tools + "velm-bink " + media + "/faces.bik --fps 15";
        for (int i = 0; i < 6; ++i) film += " " + faces + "face" + std::to_string(i) + ".png";
        ASSERT_EQ(std::system((film + " > /dev/null").c_str()), 0);
        std::string fire = tools + "velm-bink " + media + "/Fire.bik --fps 15 " + faces + "face1.png " + faces +
                           "face2.png " + faces + "face3.png";
        ASSERT_EQ(std::system((fire + " > /dev/null").c_str()), 0);
        const std::string sections =
            "&Sprites\n{\n0=Sprite(pic.jpg,10,20,FRONT);\n}\n"
            "&Fon_Animate\n{\n2=PlayBINK_PRELOAD(Fire.bik,,0,0,FRONT);\n3=PlayBINK_PRELOAD(Fire.bik,,100,0,FRONT);\n}\n";
        AddScreen("010", sections, "Dump(010_loaded)", true);
        AddScreen("023", sections, "Dump(023_loaded)", true);
        AddScreen("024", sections, "Dump(024_loaded)\nreturn\nDump(never)", true);
    }

    static const std::vector<unsigned char>& Bytes()
    {
        static const std::vector<unsigned char> wav = soundtest::Wav(soundtest::Sine(22050, 22050, 0.3), 1, 22050);
        return wav;
    }

    // A scene directory from a one-cell description, more sections and the load script.
    static void AddScreen(const std::string& name, const std::string& sections, const std::string& onLoad,
                          bool cube = false)
    {
        const std::string src = *game_ / ("src-" + name);
        fs::create_directories(src);
        std::ofstream(src + "/" + name + ".scc") << "&Cells\n{\nKnob:\n{\nPos=[100,100];\nCellSize=[50,50];\n"
                                                    "script=.\\Knob.txt;\n}\n}\n"
                                                 << sections << "@OnLoadScene\n{\n" << onLoad << "\n}\n";
        std::ofstream(src + "/Knob.txt") << "{\nDump(knob)\n}\n";
        if (cube) {
            fs::copy_file(*game_ / "media/faces.bik", src + "/" + name + ".bik");
            fs::copy_file(*game_ / "media/Fire.bik", src + "/Fire.bik");
            fs::copy_file(*game_ / "Global/Menu64.jpg", src + "/pic.jpg");
        }
        const std::string out = *game_ / ("Scenes/" + name);
        fs::remove_all(out);
        std::string cmd = std::string(VELM_BINARY_DIR) + "/tools/velm-scene " + src + " " + out + " > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << name;
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(presenttest::StartMainObject(game_->path()));
        Quest_3D.QDX9_Cube_Core::WarmUpRender();
        // The clock far from the start, so that the first Escape is not within the lock.
        host::test::AdvanceClock(10.0);
        std::remove((*game_ / "dump.log").c_str());
    }

    void TearDown() override
    {
        Quest_3D.RunScript = nullptr;
        presenttest::StopMainObject();
    }

    static LRESULT Key(WPARAM key) { return Quest_3D.OnWindowMessage(WM_KEYDOWN, key, 0); }
    static LRESULT Escape() { return Key(VK_ESCAPE); }
    // The screen loaded with its load script run.
    static void Show(const char* name)
    {
        if (std::strstr(name, "Puzzle_"))
            ASSERT_EQ(Quest_3D.LoadPuzzle(name), 0) << name;
        else
            ASSERT_EQ(Quest_3D.LoadScene(name, 480, 360, nullptr), 0) << name;
        Quest_3D.Run_Script();
        ASSERT_EQ(Quest_3D.RunScript, nullptr) << name;
    }
    static std::vector<std::string> Log() { return LinesOf(ReadWholeFile(*game_ / "dump.log")); }
    static int Count(const std::vector<std::string>& log, const std::string& line)
    {
        return int(std::count(log.begin(), log.end(), line));
    }
    static QFon_AVIClass* FonAVI(int n)
    {
        QAVIArrayClass& fon = Quest_3D.SceneMedia.Fon_AVIs;
        for (int i = 0; i < fon.Size(); ++i)
            if (fon[i] && fon[i]->numAVI == n) return dynamic_cast<QFon_AVIClass*>(fon[i]);
        return nullptr;
    }
    static int FonCount(int n)
    {
        int count = 0;
        QAVIArrayClass& fon = Quest_3D.SceneMedia.Fon_AVIs;
        for (int i = 0; i < fon.Size(); ++i) count += fon[i] && fon[i]->numAVI == n ? 1 : 0;
        return count;
    }
    // The running cube scene gets the media every kind of stored state comes from.
    static void StartSceneMedia()
    {
        Quest_3D.LoadFonAVI(2);
        Quest_3D.LoadFonAVI(3);
        ASSERT_NE(FonAVI(3), nullptr);
        FonAVI(3)->Suspend();
        Quest_3D.ShowSprite(0);
        Quest_3D.ShowSprite(0);
        Quest_3D.StartSound("$\\loop.wav", 250.0, -10, 1);
        Quest_3D.StartBackgroundSound("$\\rain.wav", -20);
        Glb::ViewRestriction = Limits(100, 900, 200, 800);
        Quest_3D.NoteBook.EnabledScreenNums.MaxElm = 0;
        Quest_3D.NoteBook.EnabledScreenNums.Add(4);
        Quest_3D.NoteBook.EnabledScreenNums.Add(7);
    }

    // The cube scene 010 back as StartSceneMedia left it, at the view (700, 500): its
    // animations running and suspended (the suspended one not started), its sprite once, its
    // sounds with their volumes and direction, its view limits and notebook screens, the
    // cube scene's render handler, and its load script not run.
    static void ExpectTheStoredCubeSceneBack()
    {
        EXPECT_EQ(Count(Log(), "010_loaded"), 0);
        EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "010");
        EXPECT_EQ(Quest_3D.pOnRender, &QDX9_Cube::OnRenderCubeScene);
        EXPECT_DOUBLE_EQ(Glb::X_x, 700);
        EXPECT_DOUBLE_EQ(Glb::Y_y, 500);
        ASSERT_NE(FonAVI(2), nullptr);
        EXPECT_EQ(FonAVI(2)->isEnded, 0);
        ASSERT_NE(FonAVI(3), nullptr);
        EXPECT_EQ(FonAVI(3)->isEnded, 1);
        EXPECT_EQ(Quest_3D.StartAVIs.GetIndex(FonAVI(3)), -1);
        EXPECT_EQ(Quest_3D.StartedSpritesNums.MaxElm, 1);
        ASSERT_EQ(Quest_3D.Sound.Sounds.Size(), 1);
        // Upper-cased after the base directory when it came through a save.
        EXPECT_NE(strcasestr(Quest_3D.Sound.Sounds[0]->TrackName, "\\Global\\Sound\\loop.wav"), nullptr)
            << Quest_3D.Sound.Sounds[0]->TrackName;
        EXPECT_EQ(Quest_3D.Sound.Sounds[0]->Volume, -10);
        EXPECT_EQ(Quest_3D.Sound.Sounds[0]->Direction, 500);
        ASSERT_EQ(Quest_3D.Sound.BkgndSounds.Size(), 1);
        EXPECT_EQ(Quest_3D.Sound.BkgndSounds[0]->Volume, -20);
        EXPECT_EQ(Glb::ViewRestriction.isOn, 1);
        EXPECT_DOUBLE_EQ(Glb::ViewRestriction.ymin, 200);
        EXPECT_EQ(Quest_3D.NoteBook.EnabledScreenNums.MaxElm, 2);
        EXPECT_EQ(Quest_3D.NoteBook.EnabledScreenNums.Get(1), 7);
        EXPECT_EQ(Quest_3D.RunScript, nullptr);
    }

    static inline std::unique_ptr<TempDir> game_;
};

}  // namespace

// Escape in a cube scene stores it (its animations running and suspended, its sprites once,
// its sounds, view limits and notebook screens, a screenshot), stops its media and shows
// the main menu without its script; an Escape within 1.5 s is ignored; the next resumes the
// scene with all of it and without its load script.
TEST_F(EscapeStoreTest, EscapeStoresTheCubeSceneAndTheNextResumesIt)
{
    Show(".\\010");
    StartSceneMedia();
    Glb::X_x = 700;
    Glb::Y_y = 500;
    EXPECT_EQ(Escape(), 0);
    EXPECT_TRUE(ContainsInOrder(Log(), {"OnWindowMessage(): VK_ESCAPE:", "!!! Exit in to Menu!",
                                        "Store_Scene_2_ESC: pred ScreenShot();", "Store_Scene_2_ESC: aftr ScreenShot();",
                                        "   after Store_Scene_2_ESC();", "   after StopALLFonAVI();",
                                        "   after Sound.Sounds.DeleteNoFonFinished();", "   after StopSound()",
                                        "   after StopBackgroundSound()", "   after StopMP3(,FALSE);",
                                        "   after Noise.Stop();", "   after LoadPuzzle(Puzzle_Menu);"}));
    EXPECT_EQ(Count(Log(), "Puzzle_Menu_loaded"), 0);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Menu");
    EXPECT_EQ(Quest_3D.RunScript, nullptr);
    EXPECT_EQ(Quest_3D.ESCInfo.StrESC_Stored_Scena, ".\\010");
    EXPECT_DOUBLE_EQ(Quest_3D.ESCInfo.ESC_X_x, 350);
    EXPECT_DOUBLE_EQ(Quest_3D.ESCInfo.ESC_Y_y, 250);

    const QStoreLoadInfoStruct& info = Quest_3D.StoreLoadInfo;
    EXPECT_EQ(info.StoredScene, ".\\010");
    EXPECT_EQ(info.FonAnims, std::vector<int>{2});
    EXPECT_EQ(info.FonSuspendAnims, std::vector<int>{3});
    EXPECT_EQ(info.ShownSprites, std::vector<int>{0});
    ASSERT_EQ(info.Fon_Loop_Sounds.size(), 1u);
    const std::string loop = info.Fon_Loop_Sounds[0];
    EXPECT_NE(loop.find("loop.wav"), std::string::npos);
    EXPECT_EQ(info.Fon_Loop_SoundsVolume.at(loop), -10);
    EXPECT_EQ(info.Fon_Loop_SoundsDirection.at(loop), 250);
    ASSERT_EQ(info.BackgroundSounds.size(), 1u);
    EXPECT_EQ(info.BackgroundSoundsVolume.at(info.BackgroundSounds[0]), -20);
    EXPECT_EQ(info.ViewRestriction.isOn, 1);
    EXPECT_DOUBLE_EQ(info.ViewRestriction.xmax, 900);
    EXPECT_EQ(info.NoteBookScreenNums.MaxElm, 2);
    EXPECT_EQ(Quest_3D.Sound.Sounds.Size(), 0);
    EXPECT_EQ(Quest_3D.Sound.BkgndSounds.Size(), 0);
    EXPECT_EQ(Quest_3D.SceneMedia.Fon_AVIs.Size(), 0);

    // Within the lock nothing happens; the key is taken all the same.
    host::test::AdvanceClock(1.0);
    EXPECT_EQ(Escape(), 0);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Menu");

    host::test::AdvanceClock(0.6);
    Quest_3D.NoteBook.EnabledScreenNums.MaxElm = 0;
    Glb::ViewRestriction.Clear();
    std::remove((*game_ / "dump.log").c_str());
    EXPECT_EQ(Escape(), 0);
    EXPECT_TRUE(ContainsInOrder(Log(), {"      CurrScene==\"Puzzle_Menu\"", "LoadScene(.\\010): <",
                                        "      after Load(TRUE);"}));
    ExpectTheStoredCubeSceneBack();
    // The stored scene stays stored: the menu can be left into it again.
    EXPECT_EQ(Quest_3D.ESCInfo.StrESC_Stored_Scena, ".\\010");
}

// The screenshot is the centred 640 x 640 square of the 1024-wide picture band, scaled
// into the 512 x 512 record texture: its middle is the middle of the view.
TEST_F(EscapeStoreTest, TheScreenshotIsTheCentredSquareOfThePictureBand)
{
    Show(".\\010");
    Quest_3D.ESCInfo.StrESC_Stored_Scena = ".\\010";
    Quest_3D.Store_Scene_2_ESC(1);
    IDirect3DTexture8* dump = Quest_3D.ScreenDumpTex.Get_Texture();
    IDirect3DTexture8* stored = Quest_3D.StoreLoadInfo.StoredTex;
    ASSERT_NE(stored, nullptr);
    D3DSURFACE_DESC desc{};
    stored->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 512u);
    // Corners and middle of the square, against the band as rendered.
    const int points[][2] = {{4, 4}, {507, 4}, {256, 256}, {4, 507}, {507, 507}};
    for (const auto& p : points) {
        const int x = 192 + p[0] * 640 / 512, y = 32 + p[1] * 640 / 512;
        EXPECT_TRUE(Near(Texel(stored, p[0], p[1]) & 0xFFFFFF, Texel(dump, x, y) & 0xFFFFFF))
            << p[0] << "," << p[1] << std::hex << " " << Texel(stored, p[0], p[1]) << " " << Texel(dump, x, y);
    }
    // Without the flag the picture is not taken.
    std::remove((*game_ / "dump.log").c_str());
    Quest_3D.Store_Scene_2_ESC(0);
    EXPECT_FALSE(ContainsInOrder(Log(), {"Store_Scene_2_ESC: pred ScreenShot();"}));
}

// Escape goes one level up the menu tree and runs the new screen's load script; the audio
// screen's test sounds stop first.
TEST_F(EscapeStoreTest, EscapeGoesUpTheMenuTree)
{
    struct Case {
        const char* screen;
        const char* parent;
    };
    const Case cases[] = {
        {"Puzzle_Save", "Puzzle_Menu"},     {"Puzzle_Load", "Puzzle_Menu"},  {"puzzle_settings", "Puzzle_Menu"},
        {"Puzzle_Credits", "Puzzle_Menu"},  {"Puzzle_Video", "Puzzle_Settings"},
        {"Puzzle_Audio", "Puzzle_Settings"}, {"Puzzle_Text", "Puzzle_Settings"},
    };
    Quest_3D.ESCInfo.StrESC_Stored_Scena = ".\\010";  // the save screen needs a stored scene
    for (const Case& c : cases) {
        Show((std::string(".\\") + c.screen).c_str());
        if (std::string(c.screen) == "Puzzle_Audio") {
            Quest_3D.StartSound("$\\loop.wav", 1000.0, 0, 1);
            Quest_3D.StartBackgroundSound("$\\rain.wav", 0);
        }
        std::remove((*game_ / "dump.log").c_str());
        host::test::AdvanceClock(2.0);
        EXPECT_EQ(Escape(), 0) << c.screen;
        EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, c.parent) << c.screen;
        EXPECT_TRUE(ContainsInOrder(Log(), {std::string("      CurrScene==\"") + c.screen + "\"",
                                            std::string(c.parent) + "_loaded"}))
            << c.screen;
        EXPECT_EQ(Quest_3D.Sound.Sounds.Size(), 0) << c.screen;
        EXPECT_EQ(Quest_3D.Sound.BkgndSounds.Size(), 0) << c.screen;
    }
}

// An Escape that is swallowed: taken (answer 0), nothing changes, the lock not restarted.
TEST_F(EscapeStoreTest, EscapeIsSwallowedWhileSomethingElseHasTheScreen)
{
    QScriptBlockClass running;
    enum What { Transfuse, Script, Dialog, Lock, StartAnimation };
    for (What what : {Transfuse, Script, Dialog, Lock, StartAnimation}) {
        Show(".\\010");
        host::test::AdvanceClock(2.0);
        const float last = Quest_3D.LastESCTime;
        switch (what) {
        case Transfuse: Quest_3D.isTransfuse = 1; break;
        case Script: Quest_3D.RunScript = &running; break;
        case Dialog: Quest_3D.Menu.ConfrmDlgAnim = new QFon_AVIClass(0, "none.bik", "", 0, 0, 0, nullptr, 0, 0); break;
        case Lock: Quest_3D.LastESCTime = float(Get_Time()) - 1.4f; break;
        case StartAnimation:
            Quest_3D.Menu.VortexTex.Load_A8R8G8B8((Quest_3D.ScriptManager.BaseDir + "\\Global\\Menu256.jpg").c_str());
            ASSERT_NE(Quest_3D.Menu.VortexTex.Get_Texture(), nullptr);
            Quest_3D.Menu.StartMenuDDD =
                new QPlay_BINK_PRELOAD_Class(0, "none.bik", "", 0, 0, 0, nullptr, 0, 0);
            break;
        }
        const float before = Quest_3D.LastESCTime;
        EXPECT_EQ(Escape(), 0) << what;
        // Keys other than Escape are swallowed by the start animation too.
        if (what == StartAnimation) EXPECT_EQ(Key('A'), 0);
        EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "010") << what;
        EXPECT_EQ(Quest_3D.LastESCTime, before) << what;
        EXPECT_TRUE(Quest_3D.ESCInfo.StrESC_Stored_Scena.empty()) << what;
        (void)last;
        Quest_3D.isTransfuse = 0;
        Quest_3D.RunScript = nullptr;
        Quest_3D.ReleaseMenu();
    }
    // Another key passes on to the window's default handling.
    EXPECT_NE(Key('A'), 0);
    EXPECT_NE(Quest_3D.OnWindowMessage(WM_KEYUP, VK_ESCAPE, 0), 0);
}

// The main menu or the notebook without a stored scene logs and stays; a game puzzle has no
// Escape but its open panel is closed; in a cube scene the panel closes and the menu opens
// with the same key; nothing is done while no screen is shown.
TEST_F(EscapeStoreTest, EscapeWithoutAStoredSceneInAGamePuzzleAndWithThePanelOpen)
{
    for (const char* screen : {".\\Puzzle_Menu", ".\\Puzzle_NoteBook"}) {
        Show(screen);
        host::test::AdvanceClock(2.0);
        std::remove((*game_ / "dump.log").c_str());
        EXPECT_EQ(Escape(), 0);
        EXPECT_TRUE(ContainsInOrder(Log(), {"      Error!! ESCInfo.StrESC_Stored_Scena[0]==0!!"})) << screen;
        EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, screen + 2);
    }

    for (const char* screen : {".\\Puzzle_Dial", ".\\Puzzle_105"}) {
        Show(screen);
        Quest_3D.PredmetsPanel->isOpen = 1;
        host::test::AdvanceClock(2.0);
        EXPECT_EQ(Escape(), 0);
        EXPECT_EQ(Quest_3D.PredmetsPanel->isOpen, 0) << screen;
        EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, screen + 2);
        EXPECT_FLOAT_EQ(Quest_3D.LastESCTime, float(Get_Time()));
        EXPECT_TRUE(Quest_3D.ESCInfo.StrESC_Stored_Scena.empty());
    }

    Show(".\\010");
    Quest_3D.PredmetsPanel->isOpen = 1;
    host::test::AdvanceClock(2.0);
    EXPECT_EQ(Escape(), 0);
    EXPECT_EQ(Quest_3D.PredmetsPanel->isOpen, 0);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Menu");

    Quest_3D.ScriptManager.CurrScene.clear();
    Quest_3D.ESCInfo.StrESC_Stored_Scena.clear();
    host::test::AdvanceClock(2.0);
    EXPECT_EQ(Escape(), 0);
    EXPECT_TRUE(Quest_3D.ESCInfo.StrESC_Stored_Scena.empty());
}

// The special names reload with their load script, and the stored state comes back once,
// when the scripts have run out; also when the load script ends with return. An ordinary
// stored puzzle reloads with its script and no callback.
TEST_F(EscapeStoreTest, SpecialScenesReloadWithTheirScriptAndTheCallbackOnce)
{
    struct Case {
        const char* stored;
        const char* loaded;  // the load script's line
    };
    const Case cases[] = {{".\\023", "023_loaded"}, {".\\024", "024_loaded"}, {".\\Puzzle_105", "Puzzle_105_loaded"}};
    for (const Case& c : cases) {
        Quest_3D.ESCInfo = QESCInfoStruct{c.stored, 480, 360};
        Quest_3D.StoreLoadInfo.Clear();
        Quest_3D.StoreLoadInfo.ViewRestriction = Limits(10, 20, 30, 40);
        Quest_3D.StoreLoadInfo.NoteBookScreenNums.Add(9);
        Glb::ViewRestriction.Clear();
        std::remove((*game_ / "dump.log").c_str());
        EXPECT_EQ(Quest_3D.Load(TRUE), 1);
        EXPECT_EQ(Count(Log(), c.loaded), 1) << c.stored;
        EXPECT_EQ(Count(Log(), "never"), 0) << c.stored;
        EXPECT_EQ(Quest_3D.pOnAfterLoad, nullptr) << c.stored;
        EXPECT_EQ(Glb::ViewRestriction.isOn, 1) << c.stored;
        EXPECT_DOUBLE_EQ(Glb::ViewRestriction.ymax, 40) << c.stored;
        EXPECT_EQ(Quest_3D.NoteBook.EnabledScreenNums.Get(0), 9) << c.stored;
        // A later script of the scene does not restore anything again.
        Glb::ViewRestriction.Clear();
        Quest_3D.ScriptManager.Scene.OnLoadScene.nCurrLine = 0;
        Quest_3D.RunScript = &Quest_3D.ScriptManager.Scene.OnLoadScene;
        Quest_3D.Run_Script();
        EXPECT_EQ(Glb::ViewRestriction.isOn, 0) << c.stored;
    }

    Quest_3D.ESCInfo = QESCInfoStruct{".\\Puzzle_Dial", 0, 0};
    Quest_3D.StoreLoadInfo.ViewRestriction = Limits(10, 20, 30, 40);
    Glb::ViewRestriction.Clear();
    std::remove((*game_ / "dump.log").c_str());
    EXPECT_EQ(Quest_3D.Load(TRUE), 1);
    EXPECT_EQ(Count(Log(), "Puzzle_Dial_loaded"), 1);
    EXPECT_EQ(Glb::ViewRestriction.isOn, 0);
}

// A pending callback is dropped by any other scene load; a stored scene that no longer
// loads runs nothing of its own and shows the main menu, keeping the record.
TEST_F(EscapeStoreTest, AFailedOrOtherLoadRunsNoCallback)
{
    Show(".\\010");
    Quest_3D.pOnAfterLoad = &QDX9_Cube_AnimSound::RestoreStoredAfterLoad;
    ASSERT_EQ(Quest_3D.LoadPuzzle(".\\Puzzle_Dial"), 0);
    EXPECT_EQ(Quest_3D.pOnAfterLoad, nullptr);
    Quest_3D.RunScript = nullptr;
    Quest_3D.pOnAfterLoad = &QDX9_Cube_AnimSound::RestoreStoredAfterLoad;
    ASSERT_EQ(Quest_3D.LoadScene(".\\010", 0, 0, nullptr), 0);
    EXPECT_EQ(Quest_3D.pOnAfterLoad, nullptr);
    Quest_3D.RunScript = nullptr;

    for (const char* stored : {".\\099", ".\\Puzzle_Gone", ".\\..\\Saved"}) {
        Quest_3D.ESCInfo = QESCInfoStruct{stored, 480, 360};
        std::remove((*game_ / "dump.log").c_str());
        EXPECT_EQ(Quest_3D.Load(TRUE), 1) << stored;
        EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Menu") << stored;
        EXPECT_EQ(Count(Log(), "Puzzle_Menu_loaded"), 1) << stored;
        EXPECT_EQ(Quest_3D.pOnAfterLoad, nullptr) << stored;
        EXPECT_EQ(Quest_3D.ESCInfo.StrESC_Stored_Scena, stored);
    }

    // No save selected: nothing happens.
    Quest_3D.StoreLoadInfo.StoredNum = 0;
    Quest_3D.StoreLoadInfo.Fon = "kept";
    EXPECT_EQ(Quest_3D.Load(FALSE), 0);
    EXPECT_EQ(Quest_3D.StoreLoadInfo.Fon, "kept");
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Menu");
}

// An animation number stored twice is started once; a missing record or sprite is skipped.
TEST_F(EscapeStoreTest, TheRestoreStartsEachAnimationOnceAndSkipsWhatIsMissing)
{
    Show(".\\010");
    Quest_3D.StoreLoadInfo.Clear();
    Quest_3D.StoreLoadInfo.FonAnims = {2, 2, 8};
    Quest_3D.StoreLoadInfo.FonSuspendAnims = {3, 2, 9};
    Quest_3D.StoreLoadInfo.ShownSprites = {0, 5};
    std::remove((*game_ / "dump.log").c_str());
    Quest_3D.Restore_Stored_Scene();
    EXPECT_EQ(FonCount(2), 1);
    EXPECT_EQ(FonCount(3), 1);
    EXPECT_EQ(Quest_3D.StartedSpritesNums.MaxElm, 1);
    EXPECT_TRUE(ContainsInOrder(Log(), {"LoadFonAVI(8): Error!: GetAnimateByNum()==NULL!",
                                        "LoadFonAVISuspended(9): Error!: GetAnimateByNum()==NULL!"}));
}

// Exit silences everything, forgets the stored record and asks the main loop to end.
TEST_F(EscapeStoreTest, ExitSilencesForgetsAndQuits)
{
    Show(".\\010");
    StartSceneMedia();
    Quest_3D.ESCInfo.StrESC_Stored_Scena = ".\\010";
    Quest_3D.Store_Scene_2_ESC(0);
    Quest_3D.pOnAfterLoad = &QDX9_Cube_AnimSound::RestoreStoredAfterLoad;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    Quest_3D.Exit();
    EXPECT_TRUE(ContainsInOrder(Log(), {"Exit(): <", "Exit(): >"}));
    EXPECT_EQ(Quest_3D.Sound.Sounds.Size(), 0);
    EXPECT_TRUE(Quest_3D.StoreLoadInfo.StoredScene.empty());
    EXPECT_TRUE(Quest_3D.StoreLoadInfo.FonAnims.empty());
    EXPECT_NE(Quest_3D.StoreLoadInfo.StoredTex, nullptr);
    EXPECT_EQ(Quest_3D.pOnAfterLoad, nullptr);
    bool quit = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

namespace {

// A command of the table run on its own, with empty arguments.
int Cmd(QFuncPtr f)
{
    char a[4][8] = {};
    return (Quest_3D.*f)(a[0], a[1], a[2], a[3]);
}

}  // namespace

// The load screen selects the newest save (by number, so Stored1000 follows Stored999) and
// shows its date; left and right stay within the list; deleting the middle save selects
// the one that followed it, deleting the last empties the list and the date.
TEST_F(EscapeStoreTest, TheListOfSavesSelectsStepsAndDeletes)
{
    const fs::path saved = *game_ / "Saved";
    fs::remove_all(saved);
    fs::create_directories(saved);
    const char* numbers[] = {"001", "002", "999", "1000"};
    for (const char* n : numbers) {
        const std::string dds = (saved / (std::string("Stored") + n + ".dds")).string();
        ASSERT_EQ(D3DXSaveTextureToFileA(dds.c_str(), D3DXIFF_DDS, Quest_3D.StoreLoadInfo.StoredTex, nullptr), D3D_OK);
        std::ofstream(saved / (std::string("Stored") + n + ".str")) << "Scene:.\\010;\n";
    }
    // A known time for the newest: its date is shown in local time.
    const std::time_t when = 1100873100;  // 2004-11-19 14:05 UTC
    fs::last_write_time(saved / "Stored1000.dds",
                        fs::file_time_type::clock::now() +
                            std::chrono::seconds(when - std::chrono::system_clock::to_time_t(std::chrono::system_clock::now())));
    Quest_3D.ESCInfo.StrESC_Stored_Scena = ".\\010";
    Show(".\\Puzzle_Load");
    EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 4);
    std::tm local{};
    const std::time_t shown = std::chrono::system_clock::to_time_t(
        std::chrono::file_clock::to_sys(fs::last_write_time(saved / "Stored1000.dds")));
    localtime_r(&shown, &local);
    char want[40];
    std::snprintf(want, sizeof want, "%04d/%02d/%02d[%02d:%02d]", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    EXPECT_STREQ(Quest_3D.Menu.SaveDateText, want);

    EXPECT_EQ(Cmd(&QDX9_Cube_func::F_Pzl_Ld_Rght), FUNC_NEXT);
    EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 4);
    for (int want : {3, 2, 1, 1}) {
        Cmd(&QDX9_Cube_func::F_Pzl_Ld_Lft);
        EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, want);
    }
    Cmd(&QDX9_Cube_func::F_Pzl_Ld_Rght);
    ASSERT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 2);
    EXPECT_EQ(Cmd(&QDX9_Cube_func::F_Pzl_Ld_Delete), FUNC_NEXT);
    EXPECT_FALSE(fs::exists(saved / "Stored002.dds"));
    EXPECT_FALSE(fs::exists(saved / "Stored002.str"));
    EXPECT_TRUE(fs::exists(saved / "Stored999.str"));
    EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 2);  // now the save 999

    // More selected than there are: logged, nothing deleted.
    Quest_3D.StoreLoadInfo.StoredNum = 7;
    std::remove((*game_ / "dump.log").c_str());
    Cmd(&QDX9_Cube_func::F_Pzl_Ld_Delete);
    EXPECT_TRUE(ContainsInOrder(Log(), {"F_Pzl_Ld_Delete(): Error: StoreLoadInfo.StoredNum>Files.size()!!!"}));
    EXPECT_EQ(int(std::distance(fs::directory_iterator(saved), fs::directory_iterator())), 6);

    QVariableClass* empty = Quest_3D.ScriptManager.Globals.Variables.GetVariableByName("isLoadListEmpty");
    ASSERT_NE(empty, nullptr);
    Cmd(&QDX9_Cube_func::F_Pzl_Ld_Chk_LoadList);
    EXPECT_TRUE(empty->Equals("FALSE"));
    for (int left = 3; left > 0; --left) {
        Quest_3D.StoreLoadInfo.StoredNum = left;
        Cmd(&QDX9_Cube_func::F_Pzl_Ld_Delete);
    }
    EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 0);
    EXPECT_STREQ(Quest_3D.Menu.SaveDateText, "");
    Cmd(&QDX9_Cube_func::F_Pzl_Ld_Chk_LoadList);
    EXPECT_TRUE(empty->Equals("TRUE"));
    // No save left: the steps select none; Load does nothing and the script goes on.
    Quest_3D.StoreLoadInfo.StoredNum = 2;
    Cmd(&QDX9_Cube_func::F_Pzl_Ld_Rght);
    EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 0);
    EXPECT_EQ(Cmd(&QDX9_Cube_func::F_Load), FUNC_NEXT);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Load");

    // Without a save directory the load screen selects nothing.
    fs::remove_all(saved);
    Show(".\\Puzzle_Load");
    EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 0);
    EXPECT_STREQ(Quest_3D.Menu.SaveDateText, "");
    char out[52] = "x";
    EXPECT_EQ(Get_FileTime((saved / "none.dds").c_str(), out), 0);
    EXPECT_STREQ(out, "");
}

// A new game forgets the stored scene and everything pending with it, the same when run
// twice; Save goes back to the main menu and stops the script.
TEST_F(EscapeStoreTest, NewGameForgetsTheStoredSceneAndSaveShowsTheMenu)
{
    Show(".\\010");
    StartSceneMedia();
    Glb::X_x = 700;
    ASSERT_EQ(Escape(), 0);
    Quest_3D.pOnAfterLoad = &QDX9_Cube_AnimSound::RestoreStoredAfterLoad;
    QScriptBlockClass parked;
    Quest_3D.PendingRunScript = &parked;
    Quest_3D.ClickViewOffset.isSet = 1;
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(Cmd(&QDX9_Cube_func::F_NewGame), FUNC_NEXT);
        EXPECT_TRUE(Quest_3D.ESCInfo.StrESC_Stored_Scena.empty());
        EXPECT_EQ(Quest_3D.pOnAfterLoad, nullptr);
        EXPECT_EQ(Quest_3D.PendingRunScript, nullptr);
        EXPECT_EQ(Quest_3D.ClickViewOffset.isSet, 0);
        EXPECT_TRUE(Quest_3D.StoreLoadInfo.FonAnims.empty());
        EXPECT_EQ(Quest_3D.StoreLoadInfo.StoredNum, 0);
        EXPECT_NE(Quest_3D.StoreLoadInfo.StoredTex, nullptr);
        EXPECT_EQ(Quest_3D.NoteBook.EnabledScreenNums.MaxElm, 0);
        EXPECT_EQ(Quest_3D.Sound.Sounds.Size(), 0);
    }

    Quest_3D.ESCInfo.StrESC_Stored_Scena = ".\\010";
    ASSERT_EQ(Quest_3D.LoadPuzzle(".\\Puzzle_Save"), 0);
    EXPECT_EQ(Cmd(&QDX9_Cube_func::F_Save), FUNC_STOP);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Menu");
    EXPECT_EQ(Quest_3D.RunScript, nullptr);
}

// The confirmation dialog: a film that does not open is logged and left out; hiding it
// leaves none; while it is shown Escape is swallowed.
TEST_F(EscapeStoreTest, TheConfirmationDialogIsShownAndHidden)
{
    Show(".\\Puzzle_Load");
    std::remove((*game_ / "dump.log").c_str());
    Cmd(&QDX9_Cube_func::F_Pzl_Mnu_ShowConfrmDlg);
    EXPECT_EQ(Quest_3D.Menu.ConfrmDlgAnim, nullptr);
    EXPECT_TRUE(ContainsInOrder(
        Log(), {"F_Pzl_Mnu_ShowConfrmDlg(): Error Open BINK: " + Quest_3D.ScriptManager.BaseDir +
                "\\Global\\a_LoadDeleteConfrmDlg.bik"}));
    fs::copy_file(*game_ / "media/Fire.bik", *game_ / "Global/a_LoadDeleteConfrmDlg.bik",
                  fs::copy_options::overwrite_existing);
    Cmd(&QDX9_Cube_func::F_Pzl_Mnu_ShowConfrmDlg);
    ASSERT_NE(Quest_3D.Menu.ConfrmDlgAnim, nullptr);
    Quest_3D.Render();
    Cmd(&QDX9_Cube_func::F_Pzl_Mnu_HideConfrmDlg);
    EXPECT_EQ(Quest_3D.Menu.ConfrmDlgAnim, nullptr);
    fs::remove(*game_ / "Global/a_LoadDeleteConfrmDlg.bik");
}

// The video screen's pending mode stays within its range; the colour depth toggles.
TEST_F(EscapeStoreTest, TheVideoCommandsMoveThePendingMode)
{
    Show(".\\Puzzle_Video");
    EXPECT_EQ(Quest_3D.Video_PendingRes, Glb::ResolutionNum);
    EXPECT_EQ(Quest_3D.Video_PendingBits, Glb::ScreenBitsNum);
    struct Case {
        QFuncPtr command;
        int resBefore, resAfter;
    };
    const Case cases[] = {{&QDX9_Cube_func::F_Pzl_Video_ResLeft, 0, 0}, {&QDX9_Cube_func::F_Pzl_Video_ResLeft, 3, 2},
                          {&QDX9_Cube_func::F_Pzl_Video_ResRght, 4, 4}, {&QDX9_Cube_func::F_Pzl_Video_ResRght, 1, 2}};
    for (const Case& c : cases) {
        Quest_3D.Video_PendingRes = c.resBefore;
        EXPECT_EQ(Cmd(c.command), FUNC_NEXT);
        EXPECT_EQ(Quest_3D.Video_PendingRes, c.resAfter) << c.resBefore;
    }
    Quest_3D.Video_PendingBits = 0;
    Cmd(&QDX9_Cube_func::F_Pzl_Video_Col);
    EXPECT_EQ(Quest_3D.Video_PendingBits, 1);
    Cmd(&QDX9_Cube_func::F_Pzl_Video_Col);
    EXPECT_EQ(Quest_3D.Video_PendingBits, 0);

    // The same mode again rebuilds the display all the same; a rebuild that fails closes
    // the window and draws nothing more.
    Quest_3D.Video_PendingRes = 2;
    Quest_3D.Video_PendingBits = 1;
    std::remove((*game_ / "dump.log").c_str());
    EXPECT_EQ(Cmd(&QDX9_Cube_func::F_ChangeScreen), FUNC_STOP);
    EXPECT_TRUE(ContainsInOrder(Log(), {"RestoreScreen(1024x768,32bit):"}));
    EXPECT_NE(Quest_3D.pOnRender, nullptr);
    host::test::SetFault("CreateDevice", -1);
    EXPECT_EQ(Cmd(&QDX9_Cube_func::F_ChangeScreen), FUNC_STOP);
    host::test::ClearFaults();
    EXPECT_EQ(Quest_3D.pOnRender, nullptr);
    bool closing = false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) closing = closing || msg.message == WM_CLOSE;
    EXPECT_TRUE(closing);
}

// The volumes move in steps of 5 within 0..100 (a remainder from the settings file stays);
// Cancel puts the volumes of the screen's opening back, the noise's with the environment's;
// Apply and Cancel stop every sound.
TEST_F(EscapeStoreTest, TheAudioCommandsStepTheVolumesAndApplyOrCancel)
{
    Show(".\\Puzzle_Audio");
    Glb::Sound_MP3Volume = 100;
    for (int i = 0; i < 21; ++i) Cmd(&QDX9_Cube_func::F_Pzl_Audio_MP3Left);
    EXPECT_EQ(Glb::Sound_MP3Volume, 0);
    struct Case {
        QFuncPtr command;
        int* volume;
        int before, after;
    };
    const Case cases[] = {
        {&QDX9_Cube_func::F_Pzl_Audio_MP3Rght, &Glb::Sound_MP3Volume, 95, 100},
        {&QDX9_Cube_func::F_Pzl_Audio_MP3Rght, &Glb::Sound_MP3Volume, 97, 97},
        {&QDX9_Cube_func::F_Pzl_Audio_SndLeft, &Glb::Sound_Volume, 3, 3},
        {&QDX9_Cube_func::F_Pzl_Audio_SndLeft, &Glb::Sound_Volume, 50, 45},
        {&QDX9_Cube_func::F_Unnamed_SndVolumeUp, &Glb::Sound_Volume, 50, 55},
        {&QDX9_Cube_func::F_Unnamed_SndVolumeUp, &Glb::Sound_Volume, 96, 96},
        {&QDX9_Cube_func::F_Pzl_Audio_EnvSndLeft, &Glb::Env_Volume, 7, 2},
        {&QDX9_Cube_func::F_Pzl_Audio_EnvSndRght, &Glb::Env_Volume, 93, 98},
    };
    for (const Case& c : cases) {
        *c.volume = c.before;
        Cmd(c.command);
        EXPECT_EQ(*c.volume, c.after) << c.before;
    }
    EXPECT_EQ(Glb::Noise_MP3Volume, 98);

    Glb::Env_Volume = 80;
    Glb::Sound_Volume = 60;
    Glb::Sound_MP3Volume = 40;
    Cmd(&QDX9_Cube_func::F_Pzl_Audio_Init);
    Quest_3D.StartSound("$\\loop.wav", 1000.0, 0, 1);
    Quest_3D.StartBackgroundSound("$\\rain.wav", 0);
    for (int i = 0; i < 3; ++i) Cmd(&QDX9_Cube_func::F_Pzl_Audio_EnvSndLeft);
    Cmd(&QDX9_Cube_func::F_Pzl_Audio_SndLeft);
    EXPECT_EQ(Glb::Env_Volume, 65);
    Cmd(&QDX9_Cube_func::F_Pzl_Audio_Cancel);
    EXPECT_EQ(Glb::Env_Volume, 80);
    EXPECT_EQ(Glb::Noise_MP3Volume, 80);
    EXPECT_EQ(Glb::Sound_Volume, 60);
    EXPECT_EQ(Glb::Sound_MP3Volume, 40);
    EXPECT_EQ(Quest_3D.Sound.Sounds.Size(), 0);
    EXPECT_EQ(Quest_3D.Sound.BkgndSounds.Size(), 0);

    Cmd(&QDX9_Cube_func::F_Pzl_Audio_Init);
    Quest_3D.StartBackgroundSound("$\\rain.wav", 0);
    Cmd(&QDX9_Cube_func::F_Pzl_Audio_EnvSndRght);
    Cmd(&QDX9_Cube_func::F_Pzl_Audio_Apply);
    EXPECT_EQ(Glb::Env_Volume, 85);
    EXPECT_EQ(Quest_3D.Sound.BkgndSounds.Size(), 0);
}

namespace {

// A picture of one colour, made by ffmpeg.
void SolidPicture(const fs::path& file, unsigned rgb, int w, int h)
{
    char cmd[512];
    std::snprintf(cmd, sizeof cmd, "ffmpeg -loglevel error -y -f lavfi -i color=c=0x%06X:s=%dx%d -frames:v 1 %s",
                  rgb, w, h, file.c_str());
    ASSERT_EQ(std::system(cmd), 0) << cmd;
}

}  // namespace

// The preview window at (256, 124) reference units: at W 1024 in the frame, at W 640 (a
// copy into a texture with that layout) at (160, 77.5); the sliders show frame volume / 5.
TEST_F(EscapeStoreTest, TheMenuFramePlacesItsPicturesAndSliders)
{
    constexpr unsigned kHouse = 0x3080C0;
    SolidPicture(*game_ / "Global/House.jpg", kHouse, 512, 512);
    fs::copy_file(*game_ / "Global/Menu64.jpg", *game_ / "Global/Polzunok.jpg", fs::copy_options::overwrite_existing);
    const fs::path frames = *game_ / "slider";
    fs::create_directories(frames);
    std::string film = std::string(VELM_BINARY_DIR) + "/tools/velm-bink " + (*game_ / "Global/a_Polzunok.bik") +
                       " --fps 15";
    for (int k = 0; k < 21; ++k) {
        const fs::path png = frames / ("f" + std::to_string(k) + ".png");
        SolidPicture(png, unsigned(k * 12) << 16 | 0x00C828, 64, 16);
        film += " " + png.string();
    }
    ASSERT_EQ(std::system((film + " > /dev/null").c_str()), 0);

    Show(".\\Puzzle_Audio");
    ASSERT_NE(Quest_3D.Menu.PolzunokDDD, nullptr);
    ASSERT_NE(Quest_3D.Menu.PreviewTex.Get_Texture(), nullptr);
    Glb::X_x = Glb::Y_y = 900;
    host::test::CaptureFrames(true);
    struct Case {
        int volume;
        int frame;
    };
    for (const Case& c : {Case{100, 20}, Case{47, 9}, Case{0, 0}}) {
        Glb::Sound_MP3Volume = Glb::Sound_Volume = Glb::Env_Volume = c.volume;
        host::test::AdvanceClock(0.02);
        host::test::Frame frame;
        Quest_3D.Render();
        host::test::TakePresentedFrame(frame);
        const std::uint32_t slider = Texel(Quest_3D.Menu.PolzunokTex.Get_Texture(), 8, 8);
        EXPECT_NEAR(int((slider >> 16) & 0xFF), c.frame * 12, 10) << c.volume << std::hex << " " << slider;
        EXPECT_TRUE(Near(frame.At(256 + 8, 124 + 8) & 0xFFFFFF, kHouse)) << std::hex << frame.At(264, 132);
        EXPECT_FALSE(Near(frame.At(256 - 8, 124 + 8) & 0xFFFFFF, kHouse));
        EXPECT_FALSE(Near(frame.At(256 + 8, 124 - 8) & 0xFFFFFF, kHouse));
    }
    host::test::CaptureFrames(false);

    QScreenLayoutStruct layout640{};
    layout640.Init(640);
    ASSERT_EQ(Quest_3D.CopyScreen2Texture(&layout640), 1);
    IDirect3DTexture8* dump = Quest_3D.ScreenDumpTex.Get_Texture();
    EXPECT_TRUE(Near(Texel(dump, 160 + 6, 78 + 6) & 0xFFFFFF, kHouse)) << std::hex << Texel(dump, 166, 84);
    EXPECT_FALSE(Near(Texel(dump, 160 - 6, 78 + 6) & 0xFFFFFF, kHouse));
    EXPECT_TRUE(Near(Texel(dump, 160 + 318, 78 + 318) & 0xFFFFFF, kHouse));  // 512 * 0.625 = 320
    EXPECT_FALSE(Near(Texel(dump, 160 + 324, 78 + 318) & 0xFFFFFF, kHouse));
    fs::remove(*game_ / "Global/House.jpg");
    fs::remove(*game_ / "Global/a_Polzunok.bik");
}

// The start animation is made by the first menu load of the run only: while it plays every
// key and the mouse are taken; once played it is gone and later menus show the circle.
TEST_F(EscapeStoreTest, TheStartAnimationPlaysOncePerRun)
{
    fs::copy_file(*game_ / "media/Fire.bik", *game_ / "Global/a_StartMenu.bik", fs::copy_options::overwrite_existing);
    QMenuClass::CommonLoadCount = 0;
    Show(".\\Puzzle_Menu");
    ASSERT_NE(Quest_3D.Menu.StartMenuDDD, nullptr);
    EXPECT_GE(Quest_3D.StartAVIs.GetIndex(Quest_3D.Menu.StartMenuDDD), 0);
    Quest_3D.ESCInfo.StrESC_Stored_Scena = ".\\010";
    host::test::AdvanceClock(2.0);
    EXPECT_EQ(Escape(), 0);
    EXPECT_EQ(Key('A'), 0);
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Menu");
    for (int i = 0; i < 40 && Quest_3D.Menu.StartMenuDDD; ++i) {
        host::test::AdvanceClock(0.05);
        Quest_3D.Render();
    }
    EXPECT_EQ(Quest_3D.Menu.StartMenuDDD, nullptr);
    EXPECT_EQ(Quest_3D.Menu.StartMenuTex.Get_Texture(), nullptr);
    EXPECT_NE(Key('A'), 0);

    Show(".\\010");
    EXPECT_EQ(Quest_3D.Menu.VortexTex.Get_Texture(), nullptr);  // released with the menus
    Show(".\\Puzzle_Menu");
    EXPECT_EQ(Quest_3D.Menu.StartMenuDDD, nullptr);
    EXPECT_NE(Quest_3D.Menu.VortexTex.Get_Texture(), nullptr);
    fs::remove(*game_ / "Global/a_StartMenu.bik");
}

// Any key ends a full-screen film at once and gives the screen back; an Escape that ended a
// film does not also leave the scene.
TEST_F(EscapeStoreTest, AKeyEndsAFilmAndNothingMore)
{
    for (WPARAM key : {WPARAM('A'), WPARAM(VK_ESCAPE)}) {
        Show(".\\010");
        ASSERT_EQ(Quest_3D.StartFullScreenAnimate("Fire.bik", "", "", ""), 2);
        Quest_3D.RunScript = nullptr;
        ASSERT_EQ(Quest_3D.pOnRender, &QDX9_Cube::OnRenderFullScrAnim);
        host::test::AdvanceClock(2.0);
        std::remove((*game_ / "dump.log").c_str());
        EXPECT_EQ(Key(key), 0);
        EXPECT_EQ(Quest_3D.FullScrAnim.AVI, nullptr) << key;
        EXPECT_EQ(Quest_3D.pOnRender, &QDX9_Cube::OnRenderCubeScene) << key;
        EXPECT_TRUE(ContainsInOrder(Log(), {"  PostPresent_4FullAnim(): Close FullScrAnim"})) << key;
        EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "010") << key;
        EXPECT_TRUE(Quest_3D.ESCInfo.StrESC_Stored_Scena.empty()) << key;
    }
}

// A game saved from the menu after Escape and loaded later from another screen comes back
// into its cube scene with what the save holds: the animations running and suspended, the
// sprite, the sounds with their volumes and direction, the view limits, the notebook
// screens and the view, without the scene's load script; and the global volumes it holds.
TEST_F(EscapeStoreTest, ASaveWrittenFromTheMenuLoadsBackIntoItsScene)
{
    Show(".\\010");
    StartSceneMedia();
    Glb::X_x = 700;
    Glb::Y_y = 500;
    Glb::Sound_Volume = 65;
    Glb::Sound_MP3Volume = 40;
    EXPECT_EQ(Escape(), 0);
    fs::remove_all(*game_ / "Saved");
    EXPECT_EQ(Cmd(&QDX9_Cube_func::F_Save), FUNC_STOP);
    ASSERT_TRUE(fs::exists(*game_ / "Saved/Stored001.str"));
    EXPECT_EQ(Quest_3D.ScriptManager.CurrScene, "Puzzle_Menu");

    Show(".\\Puzzle_Load");
    Quest_3D.StoreLoadInfo.Clear();
    Quest_3D.StoreLoadInfo.StoredNum = 1;
    Quest_3D.NoteBook.EnabledScreenNums.MaxElm = 0;
    Glb::ViewRestriction.Clear();
    Glb::X_x = Glb::Y_y = 0;
    Glb::Sound_Volume = Glb::Sound_MP3Volume = 100;
    std::remove((*game_ / "dump.log").c_str());
    EXPECT_EQ(Quest_3D.Load(FALSE), 1);
    EXPECT_TRUE(ContainsInOrder(Log(), {"QScriptManagerClass::Load(1): <", "QScriptManagerClass::Load(): >",
                                        "LoadScene(.\\010): <"}));
    ExpectTheStoredCubeSceneBack();
    EXPECT_EQ(Glb::Sound_Volume, 65);
    EXPECT_EQ(Glb::Sound_MP3Volume, 40);
}
