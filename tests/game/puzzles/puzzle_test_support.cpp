/*
 * Builds a small game on disk with two puzzle scenes and gives the puzzle tests a main object to
 * run against it. The game directory is made once per suite and shared through game_, while the
 * working directory, main object and log are new for each test. Scene text comes from CellsSection
 * and Script, and the drag animations come from MarkedBink, so a drawn frame can be told by its
 * brightness. A test calls LoadPuzzle first; Cell and Running then look cells up by name in the
 * loaded scene.
 */
#include "puzzle_test_support.h"

#include "core/globals.h"
#include "platform/host/test_controls.h"

#include <cstdlib>
#include <filesystem>

namespace puzzletest {

// Frames are written as raw 4:2:0 video and encoded by the velm-bink tool. Lumas stay distinct for
// up to 30 frames: frame 29 gives 248, while frame 30 would give 256 and wrap to 0 in a byte.
std::string MarkedBink(int frames)
{
    TempDir dir;
    std::string yuv;
    for (int k = 0; k < frames; ++k) {
        // An 8x8 frame has 64 luma bytes and then two 4x4 chroma planes, 32 bytes together; 128 is
        // neutral chroma, so the frame is plain grey.
        yuv += std::string(64, char(FrameLuma(k)));
        yuv += std::string(32, char(128));
    }
    WriteWholeFile(dir / "in.yuv", yuv);
    const std::string command = std::string(VELM_BINARY_DIR) + "/tools/velm-bink '" + (dir / "out.bik") +
                                "' --yuv 8x8 --fps 25 '" + (dir / "in.yuv") + "' >/dev/null";
    // An ASSERT can't be used in a function that returns a value, so a failed encode is reported
    // with its command and the read below still runs.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadWholeFile(dir / "out.bik");
}

// The cells share one position and overlap, so tests must pick them by name and not by a point on
// the screen.
std::string CellsSection(const Lines& cells)
{
    std::string text = "&Cells\n{\n";
    for (const std::string& cell : cells)
        text += cell + ":\n{\nPos=[0,0];\nCellSize=[10,10];\nscript=.\\" + cell + ".txt;\n}\n";
    return text + "}\n";
}

namespace {

const char* const kGlobals =
    "%isLoadListEmpty=TRUE;\n%A=0;\n%B=0;\n%Scene=105;\n%Pzzl105_Z1=FALSE;\n%Pzzl105_Z2=FALSE;\n"
    "%Pzzl105_Z3=FALSE;\n%Puzzle105_Z=0;\n";


std::string Script(const Lines& lines)
{
    std::string text = "{\n";
    for (const std::string& line : lines) text += line + "\n";
    return text + "}\n";
}

// Puzzle 105: records 0..56 (34 and 54 the joystick's, on disk too), the ring, lever, switch
// and joystick cells, the ends and the exit.
void AddPuzzle105(scripttest::Game& game)
{
    std::string text = CellsSection({"R1", "R2", "R3", "R4", "Lever", "S1", "S2", "S3", "Joystick", "Z1", "Z2", "Z3",
                                     "Exit_105_1"});
    text += "&Animate\n{\n";
    for (int n = 0; n <= 56; ++n) {
        // The remaining records name ring.bik, for which no file is written here.
        const std::string file = n == 54 ? "j54.bik" : n == 34 ? "j34.bik" : "ring.bik";
        text += std::to_string(n) + "=PlayAVI(" + file + ",,100,50,FRONT);\n";
    }
    text += "}\n@OnLoadScene\n{\nDump(loaded)\n}\n}\n";
    // The end cells write their number to A. The exit sets B after the check, so B shows whether
    // its script got past Puzzle105_Check_Exit.
    scripttest::Files files = {
        {"R1.txt", Script({"Cell_OnPress_Puzzle105_R(1)"})},
        {"R2.txt", Script({"Cell_OnPress_Puzzle105_R(2)"})},
        {"R3.txt", Script({"Cell_OnPress_Puzzle105_R(3)"})},
        {"R4.txt", Script({"Cell_OnPress_Puzzle105_R(4)"})},
        {"Lever.txt", Script({"Cell_OnPress_Puzzle105_GRichag"})},
        {"S1.txt", Script({"Cell_OnPress_Puzzle105_Z(1)"})},
        {"S2.txt", Script({"Cell_OnPress_Puzzle105_Z(2)"})},
        {"S3.txt", Script({"Cell_OnPress_Puzzle105_Z(3)"})},
        {"Joystick.txt", Script({"Cell_OnPress_Puzzle105_Joystick"})},
        {"Z1.txt", Script({"Global.A=1"})},
        {"Z2.txt", Script({"Global.A=2"})},
        {"Z3.txt", Script({"Global.A=3"})},
        {"Exit_105_1.txt", Script({"Puzzle105_Check_Exit", "Global.B=7"})},
    };
    game.AddScene("Puzzle_105", text, files);
    WriteWholeFile(game / "Scenes/Puzzle_105/j54.bik", MarkedBink(kAcrossFrames));
    WriteWholeFile(game / "Scenes/Puzzle_105/j34.bik", MarkedBink(kUpDownFrames));
}

// Kuku: records 10..14 on disk, the five end cells and the centre.
void AddKuku(scripttest::Game& game)
{
    std::string text = CellsSection({"Center", "An_01", "An_02", "An_03", "An_04", "An_05"});
    text += "&Animate\n{\n";
    for (int n = 10; n <= 14; ++n) text += std::to_string(n) + "=PlayAVI(k" + std::to_string(n) + ".bik,,0,0,FRONT);\n";
    text += "}\n@OnLoadScene\n{\nDump(loaded)\n}\n}\n";
    scripttest::Files files = {{"Center.txt", Script({"Puzzle_Kuku_Center"})}};
    for (int n = 1; n <= 5; ++n)
        files.push_back({"An_0" + std::to_string(n) + ".txt", Script({"Global.A=" + std::to_string(n)})});
    game.AddScene("Puzzle_Kuku", text, files);
    // Encoded once and written five times: the records differ in file name, not in content.
    const std::string bink = MarkedBink(kKukuFrames);
    for (int n = 10; n <= 14; ++n) WriteWholeFile(game / ("Scenes/Puzzle_Kuku/k" + std::to_string(n) + ".bik"), bink);
}

}  // namespace

void PuzzleTest::SetUpTestSuite()
{
    game_ = new scripttest::Game(kGlobals);
    AddPuzzle105(*game_);
    AddKuku(*game_);
}

void PuzzleTest::TearDownTestSuite()
{
    delete game_;
    game_ = nullptr;
}

void PuzzleTest::SetUp()
{
    // The main object is made after the change of directory, so relative paths it opens resolve
    // inside the game.
    chdir_ = std::make_unique<ScopedChdir>(game_->path());
    main_ = std::make_unique<RecordingMain>();
    ASSERT_EQ(main_->ScriptManager.isLoadError, 0);
    // The object reads the game's settings: the screen is 640 wide unless a test says otherwise.
    Glb::ResolutionNum = 0;
    log_ = std::make_unique<scripttest::Log>();
    host::test::UseManualClock(true);
}

void PuzzleTest::TearDown()
{
    host::test::UseManualClock(false);
    // The main object goes first, while the log and the game's directory are still in place. Left
    // to the members' own destruction, the log would go before it.
    main_.reset();
    log_.reset();
    chdir_.reset();
    Glb::ResolutionNum = 2;
}

void PuzzleTest::LoadPuzzle(const std::string& name)
{
    // A failed ASSERT leaves this function but not the test that called it, which goes on without
    // a scene.
    ASSERT_EQ(main_->LoadPuzzle((".\\" + name).c_str()), 0);
    main_->pOnMouseMove = &QDX9_Cube::OnMouseMove_Puzzle;
}

QCellClass* PuzzleTest::Cell(const char* name) { return main_->ScriptManager.Scene.Cells.GetCellByName(name); }

// With nLinesCount 1 and three lines held, the last two are returned. The clamp keeps the start
// within the list, so a script shorter than its count gives an empty result.
Lines PuzzleTest::Appended(const QScriptBlockClass* script) const
{
    const Lines& lines = script->StrList.Lines;
    return Lines(lines.begin() + std::min<std::ptrdiff_t>(script->nLinesCount, std::ptrdiff_t(lines.size())), lines.end());
}

// An unknown cell fails the test and gives null, so the caller has to check before using the
// result.
QScriptBlockClass* PuzzleTest::Running(const char* cell)
{
    QCellClass* c = Cell(cell);
    EXPECT_NE(c, nullptr) << cell;
    if (!c) return nullptr;
    main_->RunScript = &c->Script;
    c->Script.nCurrLine = 1;
    return &c->Script;
}

void PuzzleTest::SetGlobal(const char* name, const char* value)
{
    QVariableClass* v = main_->ScriptManager.Globals.Variables.GetVariableByName(name);
    ASSERT_NE(v, nullptr) << name;
    v->Set(value);
}

}  // namespace puzzletest
