/*
 * Builds the small game scene the command tests share and drives scripts and frames through the
 * global Quest_3D. The scene's files are written once per process and loaded anew before each
 * test. A test's lines become a script block owned by the fixture, which the engine reaches
 * through plain pointers; frames then move the clock so that waits can end, and the readers turn
 * engine state into values a test can compare.
 */
#include "commands_test_support.h"

#include "platform/win32/crt_files.h"
#include "scene/variable.h"

#include <cstdio>

namespace commandtest {

using namespace mediatest;

void CommandTest::SetUpTestSuite()
{
    MediaTest::SetUpTestSuite();
    static bool built = false;
    // Several fixtures inherit this function, so it can run more than once in a process; a second
    // pass would append Hit to the globals again.
    if (built) return;
    built = true;
    // Number 8 names a film that is not in the list below, so starting it fails. Number 6 has ten
    // frames against the five of number 5, so in a pair 6 is still playing after 5 has ended.
    AddScene("Cmds", {
        {"Cmds.scc",
         "&Cells\n{\n"
         "Button:\n{\nPos=[0,0];\nCellSize=[10,10];\nscript=.\\Button.txt;\n}\n"
         "UpLeft:\n{\nPos=[100,100];\nCellSize=[10,10];\nscript=.\\Button.txt;\ncursor=Up_Cursor_Left_Cursor.dds;\nisExit=TRUE;\n}\n"
         "Lower:\n{\nPos=[120,100];\nCellSize=[10,10];\nscript=.\\Button.txt;\ncursor=left_cursor.dds;\nisExit=TRUE;\n}\n"
         "Right:\n{\nPos=[140,100];\nCellSize=[10,10];\nscript=.\\Button.txt;\ncursor=Right_Cursor.dds;\nisExit=TRUE;\n}\n"
         "}\n"
         "&Sprites\n{\n"
         "0=Sprite(a.ppm,0,0,FRONT);\n"
         "1=Sprite(a_glow.bik,10,20,FRONT);\n"
         "2=Sprite(b.ppm,4,4,FRONT);\n"
         "}\n"
         "&Animate\n{\n"
         "5=PlayAVI(anim.bik,,0,0,FRONT);\n"
         "6=PlayAVI(long.bik,,0,0,FRONT);\n"
         "7=PlayAVI(anim.bik,,0,0,LEFTT);\n"
         "8=PlayAVI(missing.bik,,0,0,FRONT);\n"
         "}\n"
         "&Fon_Animate\n{\n"
         "0=PlayAVI(anim.bik,,0,0,FRONT);\n"
         "1=PlayAVI(anim.bik,,0,0,RIGHT);\n"
         "}\n"
         "&Mooved_Animate\n{\n"
         "9=PlayAVI(anim.bik,,0,0,FRONT);\n"
         ":(FRONT,0,10,100,200);\n"
         "}\n"},
        {"Button.txt", "{\nDump(clicked)\n}\n"},
        {"a.ppm", Ppm(2, 2, 0xC01010)},
        {"b.ppm", Ppm(2, 2, 0x10C010)},
        {"anim.bik", Bink(32, 32, {40, 80, 120, 160, 200})},
        {"long.bik", Bink(32, 32, std::vector<int>(10, 100))},
        {"a_glow.bik", Bink(16, 16, {235}, 255)},
        {"film.bik", Bink(64, 40, {60, 90, 120})},
    });
    // The variable the frame-range click answers in.
    const std::string globals = GamePath() + "/GlobalSettings.def";
    WriteWholeFile(globals, ReadWholeFile(globals) + "%Hit=FALSE;\n");
}

void CommandTest::SetUp()
{
    MediaTest::SetUp();
    ASSERT_EQ(Load("Cmds"), 1);
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderCubeScene;
}

void CommandTest::TearDown()
{
    // The block dies with the fixture, so the engine must not keep a pointer to it, whether
    // running or parked.
    if (Quest_3D.RunScript == script_.get() || Quest_3D.PendingRunScript == script_.get()) {
        Quest_3D.RunScript = nullptr;
        Quest_3D.PendingRunScript = nullptr;
    }
    MediaTest::TearDown();
}

void CommandTest::Run(const std::vector<std::string>& lines)
{
    TempDir dir;
    std::string text = "{\n";
    for (const std::string& line : lines) text += line + "\n";
    WriteWholeFile(dir / "script.txt", text + "}\n");
    script_ = std::make_unique<QScriptBlockClass>();
    FILE* f = crt::fopen((dir / "script.txt").c_str(), "rt");
    // A failure here leaves only Run, not the calling test, and the running script stays as it
    // was.
    ASSERT_NE(f, nullptr);
    script_->CreateFromFile("script.txt", f, 0);
    std::fclose(f);
    Quest_3D.RunScript = script_.get();
    script_->nCurrLine = 0;
    script_->pReturnScript = nullptr;
    Quest_3D.Run_Script();
}

void CommandTest::Frame(double seconds) { FrameAfter(seconds); }

void CommandTest::FramesUntilPlayedEnd()
{
    // A hundred steps of 0.05 cover 5 seconds of clock; if something still plays then, the loop
    // gives up silently and the caller's checks must notice.
    for (int i = 0; i < 100 && Quest_3D.SceneMedia.Play_AVIs.Size() > 0; ++i) Frame(0.05);
}

std::vector<int> CommandTest::Played()
{
    std::vector<int> numbers;
    for (int i = 0; i < Quest_3D.SceneMedia.Play_AVIs.Size(); ++i)
        numbers.push_back(Quest_3D.SceneMedia.Play_AVIs[i]->numAVI);
    return numbers;
}

std::string CommandTest::Global(const char* name)
{
    const QVariableClass* v = Quest_3D.ScriptManager.Globals.Variables.GetVariableByName(name);
    // An unknown name gives a text that matches neither TRUE nor FALSE, so the comparison fails
    // instead of a null pointer being read.
    if (!v) return "?";
    if (v->Type == QVariableClass::TYPE_BOOL) return v->Value ? "TRUE" : "FALSE";
    return v->TextValue;
}

}  // namespace commandtest
