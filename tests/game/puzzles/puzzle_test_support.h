// The puzzle tests' fixture: a game with the puzzle-105 screen and the Kuku screen built from
// text, their drag animations small Binks whose frames carry their number in their luma,
// and a main object that records the frames the drag handlers ask to be drawn.
#pragma once
#include "script/cube_func.h"
#include "../../script/script_test_support.h"
#include "../../support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace puzzletest {

using scripttest::Lines;

// The luma of frame k of a fixture animation.
inline int FrameLuma(int k) { return 16 + 8 * k; }
// A Bink of that many 8x8 frames, each of its number's luma.
std::string MarkedBink(int frames);

// A "&Cells" section of 10-unit cells of these names, each with the script "<name>.txt".
std::string CellsSection(const Lines& cells);

// Frame counts of the drag animations.
constexpr int kAcrossFrames = 12;  // record 54
constexpr int kUpDownFrames = 9;   // record 34
constexpr int kKukuFrames = 11;    // records 10..14

struct Drawn {
    QAVIClass* avi;
    unsigned frame;
};

class RecordingMain : public QDX9_Cube_func {
public:
    void DrawAVICadr(QAVIClass* a, unsigned n) override { drawn.push_back({a, n}); }
    std::vector<Drawn> drawn;
};

class PuzzleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Loads the screen as a puzzle screen; fails the test when it does not load.
    void LoadPuzzle(const std::string& name);
    QCellClass* Cell(const char* name);
    // The lines the running script holds after its own.
    Lines Appended(const QScriptBlockClass* script) const;
    // The cell's script made the running one, as when it runs its line.
    QScriptBlockClass* Running(const char* cell);
    std::string G(const char* name) { return scripttest::Global(*main_, name); }
    void SetGlobal(const char* name, const char* value);

    static inline scripttest::Game* game_ = nullptr;
    std::unique_ptr<ScopedChdir> chdir_;
    std::unique_ptr<RecordingMain> main_;
    std::unique_ptr<scripttest::Log> log_;
};

}  // namespace puzzletest
