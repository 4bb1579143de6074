// The fixture of the command tests: the media tests' game directory with a scene of
// animations, sprites and one cell, and scripts run from lines.
#pragma once
#include "../../media/scene/media_test_support.h"
#include "scene/script_block.h"

#include <memory>
#include <string>
#include <vector>

namespace commandtest {

class CommandTest : public mediatest::MediaTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Makes a block of these lines the running script, from its first line, and runs it.
    void Run(const std::vector<std::string>& lines);
    // One frame of the cube scene after the clock moved on.
    void Frame(double seconds = 0.04);
    // Frames until no played animation is left (at most a hundred).
    void FramesUntilPlayedEnd();
    // The played animations' numbers, in list order.
    static std::vector<int> Played();
    static std::string Global(const char* name);

    std::unique_ptr<QScriptBlockClass> script_;
};

}  // namespace commandtest
