// Puzzle 105's pictures on a display: the sprites its state shows, each a picture of its own
// colour in the scene, in the order they are shown.
#include "../../media/scene/media_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace mediatest;

// Checks which sprite numbers Puzzle 105 starts for a given state, and in what order, without
// reading pixels back. The suite setup registers one scene whose sprite numbers match their file
// numbers, so a list of started numbers names the pictures directly. A test loads that scene, sets
// the Scene variable, draws once with the init to get the home state, then edits the state fields
// and draws again without it.
class Puzzle105DrawTest : public MediaTest {
protected:
    static void SetUpTestSuite()
    {
        MediaTest::SetUpTestSuite();
        std::string text = "&Sprites\n{\n";
        Files files;
        for (int n = 0; n <= 61; ++n) {
            const std::string file = "s" + std::to_string(n) + ".ppm";
            text += std::to_string(n) + "=Sprite(" + file + ",0,0,FRONT);\n";
            files.push_back({file, Ppm(2, 2, 0x010000u * std::uint32_t(n))});
        }
        text += "}\n";
        files.push_back({"Pzl105Draw.scc", text});
        AddScene("Pzl105Draw", files);
    }
    std::vector<int> Shown()
    {
        std::vector<int> shown;
        const QNumsArrayClass& nums = Quest_3D.StartedSpritesNums;
        for (int i = 0; i < nums.MaxElm; ++i) shown.push_back(nums.Get(i));
        return shown;
    }
    void Draw(bool init)
    {
        // Emptied first, so that Shown() returns this draw's sprites alone.
        Quest_3D.StartedSpritesNums.MaxElm = 0;
        char none[1] = "";
        if (init) Quest_3D.F_Puzzle105_First_Init(none, none, none, none);
        else Quest_3D.F_Puzzle105_Draw(none, none, none, none);
    }
    void SetScene(const char* value)
    {
        QVariableArrayClass& globals = Quest_3D.ScriptManager.Globals.Variables;
        QVariableClass* scene = globals.GetVariableByName("Scene");
        if (!scene) {
            scene = new QVariableClass;
            scene->SetName("Scene");
            scene->Type = QVariableClass::TYPE_INT;
            globals.Add(scene);
        }
        scene->Set(value);
    }
};

}  // namespace

TEST_F(Puzzle105DrawTest, TheStateShowsItsSprites)
{
    ASSERT_EQ(Load("Pzl105Draw"), 1);
    ASSERT_EQ(Quest_3D.SceneMedia.Sprites.Size(), 62);
    SetScene("105");
    Draw(true);
    EXPECT_EQ(Shown(), (std::vector<int>{58, 3, 8, 17, 26, 37, 41, 45, 49, 55, 56, 57}));
    SetScene("305");
    Draw(false);
    EXPECT_EQ(Shown(), (std::vector<int>{60, 3, 8, 17, 26, 37, 41, 45, 49, 55, 56, 57}));

    // The lever down, two rings pressed in, a lamp lit.
    Quest_3D.Pzl105_Mode = 2;
    // Rings have eight pictures apiece, the pressed ones four above the others: index 0 at 4 gives
    // 4, index 3 at 7 gives 3 * 8 + 7 = 31.
    Quest_3D.Pzl105_Rings[0] = 4;
    Quest_3D.Pzl105_Rings[3] = 7;
    // Indicators have four pictures apiece from 35: index 1 at 0 gives 35 + 4 = 39.
    Quest_3D.Pzl105_Indicators[1] = 0;
    Quest_3D.Pzl105_SelectedZ = 2;
    Draw(false);
    EXPECT_EQ(Shown(), (std::vector<int>{61, 4, 8, 17, 31, 37, 39, 45, 49, 53}));
    SetScene("205");
    // The third lamp goes with 4, not 3: 2 lit sprite 53, 4 lights 54.
    Quest_3D.Pzl105_SelectedZ = 4;
    Draw(false);
    EXPECT_EQ(Shown(), (std::vector<int>{51, 4, 8, 17, 31, 37, 39, 45, 49, 54}));

    // Without the variable no lever picture.
    Quest_3D.ScriptManager.Globals.Variables.GetVariableByName("Scene")->SetName("NoScene");
    // The init also undoes the fields set by hand above, so the home list returns, less its
    // leading lever number.
    Draw(true);
    EXPECT_EQ(Shown(), (std::vector<int>{3, 8, 17, 26, 37, 41, 45, 49, 55, 56, 57}));
}
