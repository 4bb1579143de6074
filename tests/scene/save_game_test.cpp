#include "scene/save_game.h"

#include "core/globals.h"
#include "memory_device.h"
#include "platform/host/test_controls.h"
#include "scene/script_manager.h"
#include "scene/store_load_info.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using scenetest::GameDir;
using scenetest::LogCapture;

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const char* const kGlobals = "%Door=FALSE;\n%Count=12;\n%Music=INTRO;\n%isLoadListEmpty=FALSE;\n";
const char* const kPredmets =
    "&Key\n{\nSprite=.\\Key.dds;\nSpriteActive=.\\Key_a.dds;\nCursorSprite=.\\Key_c.dds;\n"
    "CursorSpriteActive=.\\Key_ca.dds;\nDescription=An old brass key;\nAnimate=.\\Key.bik;\nValue=TRUE;\n}\n"
    "EndPredmets;\n";

// The example save of the format's description, as this system writes it (text mode: every
// line ends with "\r\n"). The game directory's name stands for its path.
const char* const kExample =
    "Scene:.\\105;\n"
    "X_x=480.000000,Y_y=360.000000;\n"
    "ViewRestriction:100,700,50,500;\n"
    "Globals:\n{\n   %Door=FALSE;\n   %Count=12;\n   %Music=INTRO;\n   %isLoadListEmpty=FALSE;\n}\n"
    "Predmets:\n&Key\n{\n    Sprite=.\\Key.dds;\n    SpriteActive=.\\Key_a.dds;\n    CursorSprite=.\\Key_c.dds;\n"
    "    CursorSpriteActive=.\\Key_ca.dds;\n    Description=An old brass key;\n    Animate=.\\Key.bik;\n"
    "    Value=TRUE;\n}\nEndPredmets;\n"
    "Fon:;\n"
    "FonAnims:1,3;\n"
    "FonSuspendAnims:;\n"
    "Sprites:0,2;\n"
    "Fon_Loop_Sounds:\\GLOBAL\\SOUND\\TICK.WAV(-20:480),\\GLOBAL\\SOUND\\DRIP WATER.WAV(0:1000);\n"
    "BackgroundSounds:\\GLOBAL\\SOUND\\WIND.WAV(0);\n"
    "MP3_Sounds:\\MUSIC\\THEME.MP3(-10|12345);\n"
    "Sound_Volume:100;\n"
    "Sound_MP3Volume:80;\n"
    "NoiseBlockName:;\n"
    "NoiseBlock_MP3Volume:0;\n"
    "Noise_MP3Volume:100;\n"
    "NoteBookScreenNums:1,2;\n"
    "CellsCondition:\n"
    "@022\n{\n  Door_1:\n  {\n     Pos=[1210,300];\n     CellSize=[120,200];\n     script=.\\Door_1.txt;\n"
    "     cursor=Up_Cursor.bmp;\n     isExit=TRUE;\n  }\n}\n"
    "@023\n{\n}";

std::string Crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

QCellClass* NewCell(const char* name, int x, int y, int w, int h, const char* script)
{
    auto* cell = new QCellClass;
    cell->Name = name;
    cell->Pos = {x, y};
    cell->CellSize = {w, h};
    cell->ScriptName = script;
    return cell;
}

class SaveGameTest : public ::testing::Test {
protected:
    SaveGameTest() : game(kGlobals, kPredmets), in(game.path())
    {
        volumes = {Glb::Sound_Volume, Glb::Sound_MP3Volume, Glb::Noise_MP3Volume};
        sm = std::make_unique<QScriptManagerClass>();
        sm->Predmets.GetPredmet(0)->Description = "An old brass key";
        saved = game / "Saved";
    }
    ~SaveGameTest() override
    {
        host::test::ClearFaults();
        Glb::Sound_Volume = volumes[0];
        Glb::Sound_MP3Volume = volumes[1];
        Glb::Noise_MP3Volume = volumes[2];
        if (info.StoredTex) info.StoredTex->Release();
        info.StoredTex = nullptr;
    }

    void Remember(const std::string& scene, std::vector<QCellClass*> cells)
    {
        sm->ScenasCellsConditionsNames.Lines.push_back(scene);
        sm->ScenasCellsConditions.push_back(std::make_unique<QCellArrayClass>());
        for (QCellClass* cell : cells) sm->ScenasCellsConditions.back()->Add(cell);
    }
    // The record and remembered cells of the example save.
    void FillExample()
    {
        const std::string base = sm->BaseDir;
        info.StoredScene = ".\\105";
        info.X_x = 480;
        info.Y_y = 360;
        info.ViewRestriction.xmin = 200;
        info.ViewRestriction.xmax = 1400;
        info.ViewRestriction.ymin = 100;
        info.ViewRestriction.ymax = 1000;
        info.ViewRestriction.isOn = 1;
        info.FonAnims = {1, 3};
        info.ShownSprites = {0, 2};
        const std::string tick = base + "\\Global\\Sound\\Tick.wav", drip = base + "\\Global\\Sound\\Drip water.wav";
        info.Fon_Loop_Sounds = {tick, drip};
        info.Fon_Loop_SoundsVolume = {{tick, -20}, {drip, 0}};
        info.Fon_Loop_SoundsDirection = {{tick, 480}, {drip, 1000}};
        const std::string wind = base + "\\Global\\Sound\\Wind.wav", theme = base + "\\Music\\Theme.mp3";
        info.BackgroundSounds = {wind};
        info.BackgroundSoundsVolume = {{wind, 0}};
        info.MP3_Sounds = {theme};
        info.MP3_SoundsVolume = {{theme, -10}};
        info.MP3_SoundsPosition = {{theme, 12345}};
        info.NoteBookScreenNums.Add(1);
        info.NoteBookScreenNums.Add(2);
        Glb::Sound_Volume = 100;
        Glb::Sound_MP3Volume = 80;
        Glb::Noise_MP3Volume = 100;
        QCellClass* door = NewCell("Door_1", 1210, 300, 120, 200, "Door_1.txt");
        door->isExit.Set("TRUE");
        Remember("022", {door});
        Remember("023", {});
    }
    // A save whose text is given; its screenshot is a stand-in file.
    void PutSave(int number, const std::string& text)
    {
        fs::create_directories(saved);
        WriteWholeFile(saved + "/" + QSaved_FileName(number, ".str"), text);
        WriteWholeFile(saved + "/" + QSaved_FileName(number, ".dds"), "DDS");
    }
    int LoadSave(int number)
    {
        info.Clear();
        info.StoredNum = number;
        return sm->Load(info);
    }
    std::string SaveText(int number) { return ReadWholeFile(saved + "/" + QSaved_FileName(number, ".str")); }
    std::vector<std::string> Listed()
    {
        std::vector<std::string> names;
        for (const QSavedGameEntry& e : QSaved_ListSaves(saved.c_str())) names.push_back(e.Name);
        return names;
    }
    void AddScreenshot()
    {
        info.StoredTex = new d3dx_test::MemoryTexture(nullptr, 8, 8, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0);
    }

    GameDir game;
    ScopedChdir in;
    std::vector<int> volumes;
    std::unique_ptr<QScriptManagerClass> sm;
    QStoreLoadInfoStruct info;
    std::string saved;
};

}  // namespace

TEST_F(SaveGameTest, TheWriterWritesTheExampleFileByteForByte)
{
    FillExample();
    LogCapture log;
    ASSERT_EQ(sm->Save(info), 1);
    EXPECT_EQ(SaveText(1), Crlf(kExample));
    EXPECT_TRUE(ContainsInOrder(log.Lines(), {"", "QScriptManagerClass::Save(.\\105): <",
                                              "QScriptManagerClass::Save(): [STR]: Success open  <Stored001.str>",
                                              "QScriptManagerClass::Save(): [STR]: Success close <Stored001.str>",
                                              "QScriptManagerClass::Save(): >", ""}));
    // Without a screenshot the save is not listed; the flag off writes the word.
    EXPECT_TRUE(Listed().empty());
    info.ViewRestriction.isOn = 0;
    ASSERT_EQ(sm->Save(info), 1);
    EXPECT_NE(SaveText(2).find("\r\nViewRestriction:Off;\r\n"), std::string::npos);
    // Halves truncated toward zero.
    info.ViewRestriction = QViewRestrictionStruct();
    info.ViewRestriction.xmin = 201;
    info.ViewRestriction.xmax = -3;
    info.ViewRestriction.ymax = 1e300;
    info.ViewRestriction.isOn = 1;
    ASSERT_EQ(sm->Save(info), 1);
    EXPECT_NE(SaveText(3).find("\r\nViewRestriction:100,-1,0,2147483647;\r\n"), std::string::npos);
}

TEST_F(SaveGameTest, ASaveReadsBackAsItWasWritten)
{
    FillExample();
    info.NoiseBlockName = "Rain block";
    info.NoiseBlock_MP3Volume = -30;
    info.Fon = sm->BaseDir + "\\Global\\My Fon.jpg";
    sm->Globals.Variables.GetVariableByName("Count")->Set("7");
    sm->ScenasCellsConditions[0]->Add(NewCell("Lamp", 1, 2, 3, 4, "Lamp.txt"));
    (*sm->ScenasCellsConditions[0])[1]->Active = 0;
    QCellClass* killed = NewCell("Chest", 5, 6, 7, 8, "Chest.txt");
    killed->KILLED = 1;
    killed->Active = 0;
    sm->ScenasCellsConditions[1]->Add(killed);
    // A loose file a script named lies outside the game's folders: written and read as is.
    info.BackgroundSounds.push_back("Lamp.wav");
    info.BackgroundSoundsVolume["Lamp.wav"] = -5;
    AddScreenshot();
    ASSERT_EQ(sm->Save(info), 1);
    ASSERT_EQ(Listed(), Lines{"Stored001.dds"});
    EXPECT_FALSE(PathExists(saved + "/Stored001.dds.part"));
    EXPECT_NE(SaveText(1).find("\r\nBackgroundSounds:\\GLOBAL\\SOUND\\WIND.WAV(0),Lamp.wav(-5);\r\n"), std::string::npos);

    sm->Globals.Variables.GetVariableByName("Count")->Set("1");
    sm->ScenasCellsConditions.clear();
    sm->ScenasCellsConditionsNames.Lines.clear();
    Glb::Sound_Volume = Glb::Sound_MP3Volume = Glb::Noise_MP3Volume = 5;
    LogCapture log;
    ASSERT_EQ(LoadSave(1), 1);
    const std::string base = sm->BaseDir;
    EXPECT_EQ(info.SceneToLoad, ".\\105");
    EXPECT_EQ(info.X_x, 480.0);
    EXPECT_EQ(info.Y_y, 360.0);
    EXPECT_EQ(info.ViewRestriction.xmax, 1400.0);
    EXPECT_EQ(info.ViewRestriction.ymax, 1000.0);
    EXPECT_EQ(info.ViewRestriction.isOn, 1);
    EXPECT_EQ(info.Fon, base + "\\Global\\My Fon.jpg");
    EXPECT_EQ(info.FonAnims, (std::vector<int>{1, 3}));
    EXPECT_TRUE(info.FonSuspendAnims.empty());
    EXPECT_EQ(info.ShownSprites, (std::vector<int>{0, 2}));
    const std::string tick = base + "\\GLOBAL\\SOUND\\TICK.WAV", drip = base + "\\GLOBAL\\SOUND\\DRIP WATER.WAV";
    EXPECT_EQ(info.Fon_Loop_Sounds, (Lines{tick, drip}));
    EXPECT_EQ(info.Fon_Loop_SoundsVolume[tick], -20);
    EXPECT_EQ(info.Fon_Loop_SoundsDirection[drip], 1000);
    EXPECT_EQ(info.BackgroundSounds, (Lines{base + "\\GLOBAL\\SOUND\\WIND.WAV", "Lamp.wav"}));
    EXPECT_EQ(info.BackgroundSoundsVolume["Lamp.wav"], -5);
    const std::string theme = base + "\\MUSIC\\THEME.MP3";
    EXPECT_EQ(info.MP3_Sounds, Lines{theme});
    EXPECT_EQ(info.MP3_SoundsVolume[theme], -10);
    EXPECT_EQ(info.MP3_SoundsPosition[theme], 12345);
    EXPECT_EQ(info.NoiseBlockName, "Rain block");
    EXPECT_EQ(info.NoiseBlock_MP3Volume, -30);
    ASSERT_EQ(info.NoteBookScreenNums.MaxElm, 2);
    EXPECT_EQ(info.NoteBookScreenNums.Get(1), 2);
    EXPECT_EQ(Glb::Sound_Volume, 100);
    EXPECT_EQ(Glb::Sound_MP3Volume, 80);
    EXPECT_EQ(Glb::Noise_MP3Volume, 100);
    EXPECT_EQ(sm->Globals.Variables.GetVariableByName("Count")->Value, 7);
    EXPECT_EQ(sm->Globals.Variables.Size(), 4);
    EXPECT_EQ(sm->Predmets.Size(), 1);
    ASSERT_EQ(sm->ScenasCellsConditionsNames.Lines, (Lines{"022", "023"}));
    const QCellArrayClass& first = *sm->GetScenaCellsCondition("022");
    ASSERT_EQ(first.Size(), 2);
    EXPECT_EQ(first[0]->Active, 1);
    EXPECT_TRUE(first[0]->isExit.Equals("TRUE"));
    EXPECT_EQ(first[1]->Active, 0);
    const QCellArrayClass& second = *sm->GetScenaCellsCondition("023");
    ASSERT_EQ(second.Size(), 1);
    EXPECT_EQ(second[0]->KILLED, 1);
    EXPECT_TRUE(ContainsInOrder(log.Lines(), {"", "QScriptManagerClass::Load(1): <",
                                              "QScriptManagerClass::Load(): Success open <" + base + "\\Saved\\Stored001.str>!",
                                              "QScriptManagerClass::Load(): CellsCondition:",
                                              "QScriptManagerClass::Load(): CellsCondition: Scene {022}",
                                              "QScriptManagerClass::Load(): CellsCondition: Scene {023}",
                                              "QScriptManagerClass::Load(): Success close <" + base + "\\Saved\\Stored001.str>!",
                                              "QScriptManagerClass::Load(): >", ""}));
}

TEST_F(SaveGameTest, NumberingAndTheOrderOfTheList)
{
    struct Case {
        Lines files;
        int next;
        Lines listed;
    } cases[] = {
        {{}, 1, {}},
        {{"Stored001.str", "Stored001.dds", "Stored002.str", "Stored002.dds", "Stored003.str"}, 4,
         {"Stored001.dds", "Stored002.dds"}},
        {{"Stored001.str", "Stored005.str"}, 6, {}},
        {{"Stored001.str", "StoredX.str", "Stored_old.str"}, 2, {}},  // a stray name takes no number
        {{"Stored004.dds"}, 5, {"Stored004.dds"}},                   // a screenshot alone counts too
        {{"Stored999.dds", "Stored1000.dds", "Stored0998.dds"}, 1001, {"Stored0998.dds", "Stored999.dds", "Stored1000.dds"}},
        {{"STORED002.DDS", "stored001.Dds", "Stored003.ddsx", "Stored004.dds.part", "StoredA.dds"}, 3,
         {"StoredA.dds", "stored001.Dds", "STORED002.DDS"}},
        {{"Stored99999999999.str"}, 1, {}},  // too many digits: no number
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const std::string& name : c.files) WriteWholeFile(dir / name, "x");
        SCOPED_TRACE(c.files.empty() ? "none" : c.files[0]);
        EXPECT_EQ(QSaved_NextNumber(dir.path().c_str()), c.next);
        Lines listed;
        for (const QSavedGameEntry& e : QSaved_ListSaves(dir.path().c_str())) listed.push_back(e.Name);
        EXPECT_EQ(listed, c.listed);
    }
    EXPECT_EQ(QSaved_FileName(7, ".str"), "Stored007.str");
    EXPECT_EQ(QSaved_FileName(1234, ".dds"), "Stored1234.dds");

    // Saves 1 to 3, then 3 deleted: the next save is 3 again.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(sm->Save(info), 1);
    fs::remove(saved + "/Stored003.str");
    ASSERT_EQ(sm->Save(info), 1);
    EXPECT_TRUE(PathExists(saved + "/Stored003.str"));
    EXPECT_FALSE(PathExists(saved + "/Stored004.str"));
}

TEST_F(SaveGameTest, ValuesAsTheReaderTakesThem)
{
    const std::string base = sm->BaseDir;
    struct Case {
        std::string line;
        std::function<void(const QStoreLoadInfoStruct&)> check;
    } cases[] = {
        {"ViewRestriction:100,700,50,500;",
         [](auto& i) {
             EXPECT_EQ(i.ViewRestriction.xmin, 200.0);
             EXPECT_EQ(i.ViewRestriction.ymin, 100.0);
             EXPECT_EQ(i.ViewRestriction.isOn, 1);
         }},
        {"ViewRestriction:oFF;", [](auto& i) { EXPECT_EQ(i.ViewRestriction.isOn, 0); }},
        {"ViewRestriction:-5,x,3;",
         [](auto& i) {
             EXPECT_EQ(i.ViewRestriction.xmin, 0.0);
             EXPECT_EQ(i.ViewRestriction.ymin, 6.0);
             EXPECT_EQ(i.ViewRestriction.ymax, 0.0);
             EXPECT_EQ(i.ViewRestriction.isOn, 1);
         }},
        {"X_x=1.5e400,Y_y=nan;", [](auto& i) { EXPECT_EQ(i.X_x, 0.0); EXPECT_EQ(i.Y_y, 0.0); }},
        {"X_x=12.25;", [](auto& i) { EXPECT_EQ(i.X_x, 12.25); }},
        {"FonAnims:1,x,3,,99999999999;", [](auto& i) { EXPECT_EQ(i.FonAnims, (std::vector<int>{1, 3})); }},
        {"NoteBookScreenNums:4,70000,5;", [](auto& i) { EXPECT_EQ(i.NoteBookScreenNums.MaxElm, 2); }},
        {"NoiseBlock_MP3Volume:55;", [](auto& i) { EXPECT_EQ(i.NoiseBlock_MP3Volume, 0); }},
        {"BackgroundSounds:\\A.WAV(-500),\\B.WAV(x),\\CUT.WAV(3;",
         [base](auto& i) {
             EXPECT_EQ(i.BackgroundSounds, (Lines{base + "\\A.WAV", base + "\\B.WAV"}));
             EXPECT_EQ(i.BackgroundSoundsVolume.at(base + "\\A.WAV"), -100);
         }},
        {"MP3_Sounds:\\M.MP3(7|-9),\\N.MP3(1:2);",
         [base](auto& i) {
             ASSERT_EQ(i.MP3_Sounds, Lines{base + "\\M.MP3"});
             EXPECT_EQ(i.MP3_SoundsVolume.at(base + "\\M.MP3"), 0);
             EXPECT_EQ(i.MP3_SoundsPosition.at(base + "\\M.MP3"), 0);
         }},
        // A loose file of a scene stays as written; names reaching out of the game are dropped.
        {"Fon_Loop_Sounds:Lamp.wav(0:1),\\..\\x.wav(0:1),C:\\x.wav(0:1),/etc/x.wav(0:1),Sub/../../y.wav(0:2);",
         [](auto& i) { EXPECT_EQ(i.Fon_Loop_Sounds, Lines{"Lamp.wav"}); }},
        {"Fon:" + base + "/../Fon.jpg;", [](auto& i) { EXPECT_EQ(i.Fon, ""); }},
        {"Fon:" + base + "/Global/Fon.jpg;", [base](auto& i) { EXPECT_EQ(i.Fon, base + "/Global/Fon.jpg"); }},
        {"Scene:.\\..\\Saved;", [](auto& i) { EXPECT_EQ(i.SceneToLoad, ""); }},
        {"Scene:.\\a\\b;", [](auto& i) { EXPECT_EQ(i.SceneToLoad, ""); }},
        {"Scene:.\\My Room;", [](auto& i) { EXPECT_EQ(i.SceneToLoad, ".\\My Room"); }},  // blanks kept
        {"Fon:" + base + "/Global/My Fon.jpg; // comment",
         [base](auto& i) { EXPECT_EQ(i.Fon, base + "/Global/My Fon.jpg"); }},
        {"BackgroundSounds:\\GLOBAL\\MY WIND.WAV(0);",
         [base](auto& i) { EXPECT_EQ(i.BackgroundSounds, Lines{base + "\\GLOBAL\\MY WIND.WAV"}); }},
        {"NoiseBlockName:Rain and wind;", [](auto& i) { EXPECT_EQ(i.NoiseBlockName, "Rain and wind"); }},
        {"Sprites : 1 , 2 ;", [](auto& i) { EXPECT_EQ(i.ShownSprites, (std::vector<int>{1, 2})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PutSave(1, c.line + "\n");
        ASSERT_EQ(LoadSave(1), 1);
        c.check(info);
    }
    // Volumes beyond their range are held to it.
    PutSave(1, "Sound_Volume:250;\nSound_MP3Volume:-3;\nNoise_MP3Volume:junk;\n");
    ASSERT_EQ(LoadSave(1), 1);
    EXPECT_EQ(Glb::Sound_Volume, 100);
    EXPECT_EQ(Glb::Sound_MP3Volume, 0);
    EXPECT_EQ(Glb::Noise_MP3Volume, 0);
}

TEST_F(SaveGameTest, CellsAndTheEndOfTheFile)
{
    // No scene remembered: the file ends with the line "CellsCondition:".
    ASSERT_EQ(sm->Save(info), 1);
    const std::string none = SaveText(1);
    EXPECT_EQ(none.substr(none.size() - 17), "CellsCondition:\r\n");

    QCellClass* killed = NewCell("Killed", 0, 0, 1, 1, "k.txt");
    killed->KILLED = 1;
    killed->Active = 0;
    QCellClass* inactive = NewCell("Off", 0, 0, 1, 1, "o.txt");
    inactive->Active = 0;
    QCellClass* left = NewCell("Left", 0, 0, 1, 1, "l.txt");
    left->isExit.Set("TRUE");
    left->Direction = QCellClass::DIR_LEFT;
    QCellClass* odd = NewCell("Odd", 0, 0, 1, 1, "");
    odd->isExit.Set("TRUE");
    odd->Direction = 7;
    QCellClass* quad = new QCellClass;
    quad->Name = "Quad";
    quad->isQuad = 1;
    quad->LT = {1, 2};
    quad->RB = {7, 8};
    quad->ScriptName = "q.txt";
    Remember("S", {killed, inactive, left, odd, quad});
    LogCapture log;
    ASSERT_EQ(sm->Save(info), 1);
    const std::string text = SaveText(2);
    const std::string cells = text.substr(text.find("@S\r\n"));
    EXPECT_EQ(cells, Crlf("@S\n{\n"
                          "  Killed:\n  {\n     Pos=[0,0];\n     CellSize=[1,1];\n     script=.\\k.txt;\n     KILLED=TRUE;\n  }\n"
                          "  Off:\n  {\n     Pos=[0,0];\n     CellSize=[1,1];\n     script=.\\o.txt;\n     Active=FALSE;\n  }\n"
                          "  Left:\n  {\n     Pos=[0,0];\n     CellSize=[1,1];\n     script=.\\l.txt;\n"
                          "     cursor=Left_Cursor.bmp;\n     isExit=TRUE;\n  }\n"
                          "  Odd:\n  {\n     Pos=[0,0];\n     CellSize=[1,1];\n     script=.\\;\n"
                          "     cursor=Up_Cursor.bmp;\n     isExit=TRUE;\n  }\n"
                          "  Quad:\n  {\n     LT=[1,2];\n     LB=[0,0];\n     RT=[0,0];\n     RB=[7,8];\n     script=.\\q.txt;\n  }\n"
                          "}"));
    EXPECT_TRUE(log.Has("!!!QScriptManagerClass::Save(): 4 Cell{Odd} Cell->ScriptName[0]!!!"));

    // Read back, the exit cell whose cursor named no direction is still an active exit.
    WriteWholeFile(saved + "/Stored002.dds", "DDS");
    ASSERT_EQ(LoadSave(1), 1);
    const QCellArrayClass& back = *sm->GetScenaCellsCondition("S");
    ASSERT_EQ(back.Size(), 5);
    EXPECT_EQ(back[0]->KILLED, 1);
    EXPECT_EQ(back[1]->Active, 0);
    EXPECT_EQ(back[3]->Active, 1);
    EXPECT_EQ(back[3]->KILLED, 0);
    EXPECT_TRUE(back[3]->isExit.Equals("TRUE"));
}

TEST_F(SaveGameTest, TheSecondOfThreeSavesIsReadByItsPlaceInTheList)
{
    AddScreenshot();
    for (const char* scene : {".\\One", ".\\Two", ".\\Three"}) {
        info.StoredScene = scene;
        ASSERT_EQ(sm->Save(info), 1);
    }
    ASSERT_EQ(Listed(), (Lines{"Stored001.dds", "Stored002.dds", "Stored003.dds"}));
    ASSERT_EQ(LoadSave(2), 1);
    EXPECT_EQ(info.SceneToLoad, ".\\Two");
    // A screenshot of the original layout is read by the load screen: check the header.
    const std::string dds = ReadWholeFile(saved + "/Stored002.dds");
    ASSERT_GE(dds.size(), 128u);
    EXPECT_EQ(dds.substr(0, 4), "DDS ");
}

TEST_F(SaveGameTest, SavesThatCannotBeRead)
{
    const std::string base = sm->BaseDir;
    LogCapture log;
    // No "Saved" at all, then a selection beyond the list.
    EXPECT_EQ(LoadSave(1), 0);
    EXPECT_TRUE(log.Has("QScriptManagerClass::Load(1): Error open <>!"));
    PutSave(1, "Scene:.\\A;\n");
    EXPECT_EQ(LoadSave(2), 0);
    EXPECT_TRUE(log.Has("QScriptManagerClass::Load(2): Error open <>!"));
    EXPECT_EQ(LoadSave(0), 0);
    // A screenshot without its text.
    WriteWholeFile(saved + "/Stored002.dds", "DDS");
    EXPECT_EQ(LoadSave(2), 0);
    EXPECT_TRUE(log.Has("QScriptManagerClass::Load(2): Error open <" + base + "\\Saved\\Stored002.str>!"));
    EXPECT_EQ(info.SceneToLoad, "");

    // Missing keys leave the record as the caller emptied it.
    EXPECT_EQ(LoadSave(1), 1);
    EXPECT_EQ(info.SceneToLoad, ".\\A");
    EXPECT_TRUE(info.FonAnims.empty());
    EXPECT_EQ(info.ViewRestriction.isOn, 0);

    // An over-long line is skipped whole: its tail is not read as a line of its own.
    PutSave(1, "Fon_Loop_Sounds:" + std::string(70000, 'a') + "Scene:.\\Tail;\nScene:.\\B;\n");
    EXPECT_EQ(LoadSave(1), 1);
    EXPECT_EQ(info.SceneToLoad, ".\\B");
    EXPECT_TRUE(info.Fon_Loop_Sounds.empty());

    // Thousands of remembered scenes.
    std::string many = "CellsCondition:\n";
    for (int i = 0; i < 3000; ++i) many += "@S" + std::to_string(i) + "\n{\n  C:\n  {\n     Pos=[0,0];\n     CellSize=[1,1];\n     script=.\\c.txt;\n  }\n}\n";
    PutSave(1, many);
    EXPECT_EQ(LoadSave(1), 1);
    EXPECT_EQ(sm->RememberedScenasCount(), 3000);
    EXPECT_EQ(sm->GetScenaCellsCondition("S2999")->Size(), 1);
}

TEST_F(SaveGameTest, SavedIsMadeWhenMissingAndAFailedSaveKeepsTheOldOnes)
{
    LogCapture log;
    ASSERT_FALSE(PathExists(saved));
    AddScreenshot();
    ASSERT_EQ(sm->Save(info), 1);
    ASSERT_EQ(Listed(), Lines{"Stored001.dds"});
    const std::string before = SaveText(1);

    // A full disk: nothing new is listed or left behind, and the log names the file.
    host::test::SetFault("crt::fwrite", 0);
    EXPECT_EQ(sm->Save(info), 0);
    host::test::ClearFaults();
    EXPECT_TRUE(log.Has("QScriptManagerClass::Save(): Error Writing Save file [Stored002.str]!!"));
    EXPECT_EQ(Listed(), Lines{"Stored001.dds"});
    EXPECT_EQ(fs::directory_iterator(saved) == fs::directory_iterator(), false);
    int entries = 0;
    for (auto& e : fs::directory_iterator(saved)) entries += e.path().filename().string().rfind("Stored001", 0) == 0 ? 0 : 1;
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(SaveText(1), before);

    // The text alone failing: no orphan screenshot.
    host::test::SetFaultOnce("crt::fwrite", 0);  // used up by the screenshot
    ASSERT_EQ(sm->Save(info), 1);
    EXPECT_TRUE(log.Has("QScriptManagerClass::Save(): Error D3DXSaveTextureToFile(ScreenDump)!!!"));
    EXPECT_TRUE(PathExists(saved + "/Stored002.str"));
    EXPECT_EQ(Listed(), Lines{"Stored001.dds"});

    if (geteuid() != 0) {
        // A read-only "Saved": the text cannot be created.
        fs::permissions(saved, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(sm->Save(info), 0);
        EXPECT_TRUE(log.Has("QScriptManagerClass::Save(): Error Creating Save file [Stored003.str]!!"));
        fs::permissions(saved, fs::perms::owner_all);
    }
    // "Saved" that is a file cannot be entered: the save fails and the directory is kept.
    fs::remove_all(saved);
    WriteWholeFile(saved, "not a directory");
    EXPECT_EQ(sm->Save(info), 0);
    EXPECT_EQ(ReadWholeFile(saved), "not a directory");
    EXPECT_EQ(LoadSave(1), 0);
}

// The writer killed just before its text is put in place leaves the earlier save as it was
// and lists nothing new; the next save ignores and replaces what was left.
TEST_F(SaveGameTest, AWriterKilledBeforeTheRenameLeavesTheEarlierSaves)
{
    AddScreenshot();
    info.StoredScene = ".\\First";
    ASSERT_EQ(sm->Save(info), 1);
    const std::string text = SaveText(1), picture = ReadWholeFile(saved + "/Stored001.dds");

    for (const char* haltAt : {"Stored002.str", "Stored002.dds"}) {
        SCOPED_TRACE(haltAt);
        info.StoredScene = ".\\Second";
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            host::test::HaltBeforeRename(haltAt);
            sm->Save(info);
            _exit(3);  // never reached while the halt works
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status));
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        EXPECT_EQ(SaveText(1), text);
        EXPECT_EQ(ReadWholeFile(saved + "/Stored001.dds"), picture);
        EXPECT_EQ(Listed(), Lines{"Stored001.dds"});
        // Halted before the screenshot, the text is there but not listed; the next save
        // takes the number after it.
        ASSERT_EQ(sm->Save(info), 1);
        const int expected = std::string(haltAt) == "Stored002.str" ? 2 : 3;
        ASSERT_EQ(Listed().size(), 2u);
        EXPECT_EQ(Listed()[1], QSaved_FileName(expected, ".dds"));
        for (auto& e : fs::directory_iterator(saved)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name.size() == 13 && name.rfind("Stored", 0) == 0) << name;
        }
        for (int n = 2; n <= 3; ++n) {
            fs::remove(saved + "/" + QSaved_FileName(n, ".str"));
            fs::remove(saved + "/" + QSaved_FileName(n, ".dds"));
        }
    }
}
