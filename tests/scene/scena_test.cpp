#include "core/globals.h"
#include "core/util/str_utils.h"
#include "scene/scena.h"
#include "scene/scene_text.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using scenetest::BuildScene;
using scenetest::LogCapture;

namespace {

using Lines = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;

const std::string kFixtures = std::string(VELM_SOURCE_DIR) + "/tests/fixtures/scenes";

std::string Cwd()
{
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? cwd : "";
}

// The media side as the scene sees it: it takes the sprite statements of its sections and
// notes when it is asked to empty its lists, and what the scene still held then.
class RecordingMedia : public QScenaMediaClass {
public:
    int CreateSpritesFromFile(QScenaClass&, QTextHandle handle, QPackSceneFiles& video, QPackSceneFiles& files) override
    {
        videoFiles = video.dwNumFiles;
        pictureFiles = files.dwNumFiles;
        return Read(handle, sprites);
    }
    int CreateActiveSpritesFromFile(QScenaClass&, QTextHandle handle, QPackSceneFiles&) override
    {
        return Read(handle, activeSprites);
    }
    void ClearPlaying(QScenaClass& scene) override
    {
        order.push_back("playing");
        recordsWhenPlayingCleared = scene.Mooved_Animates.Size() + scene.Animates.Size();
    }
    void ClearSprites(QScenaClass& scene) override
    {
        order.push_back("sprites");
        packWhenSpritesCleared = scene.ScenePackVideo.dwNumFiles;
    }

    Lines sprites, activeSprites, order;
    DWORD videoFiles = 0, pictureFiles = 0, packWhenSpritesCleared = 0;
    int recordsWhenPlayingCleared = -1;

private:
    static int Read(QTextHandle handle, Lines& into)
    {
        char line[1001];
        QPackScriptLinesArrrayClass::fgets_(line, 1000, handle);
        static QStatementText statement;
        while (QStr_ReadStatement(handle, statement, 1000) && statement.Text[0] != '}') into.push_back(statement.Text);
        return 1;
    }
};

class Holder : public QScenaHolderClass {
public:
    explicit Holder(Lines& order) : order_(order) {}
    void OnScenaClear(QScenaClass& scene) override
    {
        order_.push_back("holder");
        cellsWhenTold = scene.Cells.Size();
    }
    int cellsWhenTold = -1;

private:
    Lines& order_;
};

// A scene directory "Scenes/<name>" built in a scratch folder.
class SceneDir {
public:
    SceneDir(const std::string& name, const Files& files) : name_(name)
    {
        std::string src = dir_ / "src";
        std::filesystem::create_directories(src);
        for (const auto& [file, content] : files) WriteWholeFile(src + "/" + file, content);
        EXPECT_EQ(BuildScene(src, dir_ / "Scenes", name), 0);
    }
    SceneDir(const std::string& name) : name_(name)
    {
        EXPECT_EQ(BuildScene(kFixtures + "/" + name, dir_ / "Scenes", name), 0);
    }
    std::string scenes() const { return dir_ / "Scenes"; }
    std::string path(const std::string& file) const { return dir_ / ("Scenes/" + name_ + "/" + file); }

private:
    TempDir dir_;
    std::string name_;
};

// Loads ".\<name>" from the Scenes folder, as the script manager does.
int Load(QScenaClass& scene, const SceneDir& dir, const std::string& path)
{
    ScopedChdir in(dir.scenes());
    return scene.LoadScena(path.c_str());
}

}  // namespace

TEST(QScenaClass, LoadsEverySectionFromItsPacks)
{
    SceneDir dir("Sc_01");
    QAnimateStruct::BaseDir() = "/game";
    auto scene = std::make_unique<QScenaClass>();
    RecordingMedia media;
    scene->pMedia = &media;
    LogCapture log;
    std::string cwd;
    {
        ScopedChdir in(dir.scenes());
        ASSERT_EQ(scene->LoadScena(".\\Sc_01"), 1);
        cwd = Cwd();
    }
    EXPECT_EQ(cwd, std::filesystem::canonical(dir.path("")).string());  // left in the scene directory
    EXPECT_EQ(Glb::isReadFromPack, 0);
    EXPECT_EQ(scene->ScenePackScripts.dwNumFiles, 0u);
    EXPECT_EQ(scene->ScenePackScripts.Size(), 0);
    EXPECT_EQ(scene->ScenePackVideo.dwNumFiles, 6u);
    EXPECT_EQ(scene->ScenePackFiles.dwNumFiles, 1u);
    EXPECT_NE(scene->ScenePackVideo.GetMemPtr4File("Clock.bik"), nullptr);

    ASSERT_EQ(scene->Cells.Size(), 2);
    EXPECT_EQ(scene->Cells[0]->Name, "Door_1");
    EXPECT_EQ(scene->Cells[0]->Script.StrList.Lines, (Lines{"if(Global.Door==TRUE)", "else", "Pause(10)"}));
    EXPECT_EQ(scene->Cells[1]->KILLED, 1);
    EXPECT_EQ(scene->Cells[1]->Script.StrList.Lines, Lines{"Global.Count++"});

    EXPECT_EQ(media.sprites, (Lines{"0=Sprite(pic.jpg,10,20,FRONT)", "1=AlphaBINKSprite(a_glow.bik,0,0,LEFTT)"}));
    EXPECT_EQ(media.activeSprites, Lines{"0=ActiveSprite(a_btn.bik,a_btn_on.bik,100,200,FRONT)"});
    EXPECT_EQ(media.videoFiles, 6u);
    EXPECT_EQ(media.pictureFiles, 1u);

    ASSERT_EQ(scene->Animates.Size(), 1);
    EXPECT_EQ(scene->Animates[0]->Num, 12);
    EXPECT_EQ(scene->Animates[0]->SoundName, "/game\\Global\\Sound\\tick.wav");
    ASSERT_EQ(scene->Fon_Animates.Size(), 1);
    EXPECT_EQ(scene->Fon_Animates[0]->isPreload, 1);
    ASSERT_EQ(scene->Mooved_Animates.Size(), 1);
    EXPECT_EQ(scene->Mooved_Animates[0]->MoovedPoints.Size(), 2);
    EXPECT_EQ(scene->OnLoadScene.Name, "OnLoadScene");
    EXPECT_EQ(scene->OnLoadScene.StrList.Lines, (Lines{"PlayAVI(12)", "if(Global.Door==TRUE)"}));
    EXPECT_NE(scene->OnLoadScene.GetScript("if", 1), nullptr);
    EXPECT_FALSE(log.Text().find("QScenaClass") != std::string::npos);
    scene->pMedia = nullptr;
}

TEST(QScenaClass, TheNameIsTheLastComponentWithOrWithoutATrailingBackslash)
{
    SceneDir dir("Sc_01");
    for (const char* path : {".\\Sc_01", ".\\Sc_01\\", "Sc_01"}) {
        auto scene = std::make_unique<QScenaClass>();
        EXPECT_EQ(Load(*scene, dir, path), 1) << path;
        EXPECT_EQ(scene->Cells.Size(), 2) << path;
        EXPECT_EQ(scene->ScenePackVideo.dwNumFiles, 6u) << path;
    }
}

TEST(QScenaClass, WithoutMediaTheSpriteSectionsArePassedOver)
{
    SceneDir dir("Sc_01");
    auto scene = std::make_unique<QScenaClass>();
    EXPECT_EQ(Load(*scene, dir, ".\\Sc_01"), 1);
    EXPECT_EQ(scene->Cells.Size(), 2);
    EXPECT_EQ(scene->Animates.Size(), 1);
    EXPECT_EQ(scene->OnLoadScene.StrList.Lines.size(), 2u);
}

// Pictures are optional and loaded silently when absent; a missing video pack is logged by
// the pack and the load goes on.
TEST(QScenaClass, MissingPicturesAndVideosDoNotStopTheLoad)
{
    SceneDir dir("Sc", {{"Sc.scc", "&Cells\n{\nA:\n{\nPos=[0,0];\nCellSize=[1,1];\nscript=.\\a.txt;\n}\n}\n"},
                        {"a.txt", "{\nX()\n}\n"}});
    LogCapture log;
    auto scene = std::make_unique<QScenaClass>();
    EXPECT_EQ(Load(*scene, dir, ".\\Sc"), 1);
    EXPECT_EQ(scene->Cells.Size(), 1);
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find(".psp"), std::string::npos) << line;
        EXPECT_EQ(line.find("QScenaClass"), std::string::npos) << line;
    }
    EXPECT_TRUE(log.Has("QPackSceneVideo::Load(Sc.pvd): error MemFileMap.Load()!"));
}

TEST(QScenaClass, AScriptPackWithoutTheDescriptionFails)
{
    SceneDir dir("Sc", {{"Other.scc", "&Cells\n{\n}\n"}, {"clip.bik", "video"}});
    LogCapture log;
    auto scene = std::make_unique<QScenaClass>();
    EXPECT_EQ(Load(*scene, dir, ".\\Sc"), 0);
    EXPECT_TRUE(log.Has("QScenaClass::LoadScena(): - Error open file .\\Sc|Sc.scc"));
    EXPECT_EQ(Glb::isReadFromPack, 0);
    EXPECT_EQ(scene->ScenePackScripts.dwNumFiles, 0u);
    EXPECT_EQ(scene->ScenePackVideo.dwNumFiles, 1u);  // the packs of before stay
    EXPECT_EQ(scene->Cells.Size(), 0);
}

// Keywords are found in cleaned lines by the first-letter rule; comment and star lines
// are skipped; sections may repeat and add to their lists.
TEST(QScenaClass, KeywordLinesAndRepeatedSections)
{
    const std::string cell = "{\nA:\n{\nPos=[0,0];\nCellSize=[1,1];\nscript=.\\a.txt;\n}\n}\n";
    const std::string other = "{\nB:\n{\nPos=[0,0];\nCellSize=[1,1];\nscript=.\\a.txt;\n}\n}\n";
    SceneDir dir("Sc", {{"Sc.scc", "//&Cells\n" + other + "*&Cells\n" + other + "  &Cells  \n" + cell + "&Cells//x\n" +
                                       "{\na:\n{\nPos=[5,5];\nCellSize=[1,1];\nscript=.\\a.txt;\n}\n}\n" + "&Cells\n" +
                                       other + "&Animate\n{\n1=PlayAVI(a.bik,,0,0,FRONT);\n}\n" +
                                       "&Animate\n{\n2=PlayAVI(b.bik,,0,0,FRONT);\n}\n" + "}\n"},
                        {"a.txt", "{\nX()\n}\n"}});
    LogCapture log;
    auto scene = std::make_unique<QScenaClass>();
    EXPECT_EQ(Load(*scene, dir, ".\\Sc"), 1);
    ASSERT_EQ(scene->Cells.Size(), 2);
    EXPECT_EQ(scene->Cells[0]->Name, "A");
    EXPECT_EQ(scene->Cells[0]->Pos.x, 0);  // the duplicate of the second section was dropped
    EXPECT_EQ(scene->Cells[1]->Name, "B");
    EXPECT_EQ(scene->Animates.Size(), 2);
    EXPECT_TRUE(log.Has("QCellArrayClass::CreateFromFile(): Error! Cell{a} is already exist in QCellArrayClass[]!"));
}

// A section that cannot be taken apart fails the load the specified way: the scene is
// emptied, the exception line is logged, and the packed reading is over.
TEST(QScenaClass, MalformedScenesFailCleanly)
{
    const std::string head = "&Cells\n{\nA:\n{\nPos=[0,0];\nCellSize=[1,1];\nscript=.\\a.txt;\n}\n}\n";
    const char* broken[] = {
        "&Cells\n{\nB:\n{\nLB=[0,0];\nLT=[0,0];\nRT=[0,0];\nRB=[0,0];\nscript=.\\a.txt;\n}\n}\n",
        "&Cells\n{\nB:\n{\nPos=[0,0];\nSize=[1,1];\nscript=.\\a.txt;\n}\n}\n",
        "&Cells\n{\nB:\n{\nPos=[0];\nCellSize=[1,1];\nscript=.\\a.txt;\n}\n}\n",
        "&Cells\n{\nB:\n{\nPos=[0,0];\nCellSize=[1,1];\nscript=;\n}\n}\n",
        "&Cells\n{\nB:\n{\nPos=[0,0];\nCellSize=[1,1];\nscript=.\\a.txt;\ncursor=Up_Cursor.dds;\n}\n}\n",
        "&Cells\n{\nB:\n{\n}\n}\n",
        "&Animate\n{\n1PlayAVI(a.bik,,0,0,FRONT);\n}\n",
        "&Animate\n{\n1=PlayAVI(a.bik,,0,0;\n}\n",
        "&Animate\n{\n1=PlayAVI(a.bik,0,FRONT);\n}\n",
        "&Fon_Animate\n{\n1=PlayAVI(a.bik,,0,0,FRONT):(1,2;\n}\n",
        "&Mooved_Animate\n{\n1=PlayAVI(a.bik,,0,0,FRONT);\n:(FRONT,0,10);\n}\n",
        "&Mooved_Animate\n{\n1=PlayAVI;\n:(FRONT,0,10,0,0);\n}\n",
    };
    for (const char* section : broken) {
        SceneDir dir("Sc", {{"Sc.scc", head + section + "@OnLoadScene\n{\nX()\n}\n}\n"}, {"a.txt", "{\nX()\n}\n"},
                            {"v.bik", "video"}});
        LogCapture log;
        auto scene = std::make_unique<QScenaClass>();
        Lines order;
        Holder holder(order);
        scene->AddHolder(&holder);
        EXPECT_EQ(Load(*scene, dir, ".\\Sc"), 0) << section;
        EXPECT_TRUE(log.Has("QScenaClass::LoadScena(.\\Sc): Exception!!!")) << section;
        EXPECT_EQ(Glb::isReadFromPack, 0);
        EXPECT_EQ(scene->Cells.Size(), 0) << section;
        EXPECT_EQ(scene->Animates.Size() + scene->Fon_Animates.Size() + scene->Mooved_Animates.Size(), 0);
        EXPECT_TRUE(scene->OnLoadScene.StrList.Lines.empty());
        EXPECT_EQ(scene->ScenePackScripts.dwNumFiles, 0u);
        EXPECT_EQ(scene->ScenePackVideo.dwNumFiles, 0u);
        EXPECT_EQ(QScene_ParseFaultCount(), 0);
        scene->RemoveHolder(&holder);
    }
}

// Whoever holds pointers into the scene hears of it before anything goes; the playing
// animations go before the records they play and the sprites before the packs they use.
TEST(QScenaClass, ClearTellsHoldersFirstAndEmptiesInOrder)
{
    SceneDir dir("Sc_01");
    auto scene = std::make_unique<QScenaClass>();
    RecordingMedia media;
    scene->pMedia = &media;
    ASSERT_EQ(Load(*scene, dir, ".\\Sc_01"), 1);
    media.order.clear();
    Holder holder(media.order);
    scene->AddHolder(&holder);
    scene->AddHolder(&holder);  // once only
    scene->Clear();
    EXPECT_EQ(media.order, (Lines{"holder", "playing", "sprites"}));
    EXPECT_EQ(holder.cellsWhenTold, 2);
    EXPECT_EQ(media.recordsWhenPlayingCleared, 2);
    EXPECT_EQ(media.packWhenSpritesCleared, 6u);
    EXPECT_EQ(scene->Cells.Size(), 0);
    EXPECT_EQ(scene->OnLoadScene.Name, "");
    EXPECT_EQ(scene->OnLoadScene.Size(), 0);
    EXPECT_EQ(scene->ScenePackVideo.dwNumFiles, 0u);
    EXPECT_EQ(scene->ScenePackFiles.dwNumFiles, 0u);
    scene->RemoveHolder(&holder);
    scene->pMedia = nullptr;
    media.order.clear();
    scene->Clear();
    EXPECT_TRUE(media.order.empty());
}
