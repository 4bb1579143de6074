/*
 * Checks the real source tree against the layer rules, and the rule code against small inputs of
 * its own. The tree tests use the exception list from both sides: a break that is not listed fails
 * one, and an entry that no longer matches a break fails the other, so the list can't go stale.
 * The remaining tests feed BrokenRule a table of pairs and run the scan, the exception reader and
 * the filter in turn over a temporary folder.
 */
#include "layer_rules.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

const std::string kSourceRoot = std::string(VELM_SOURCE_DIR) + "/src";
const std::string kExceptions = std::string(VELM_SOURCE_DIR) + "/tests/layers/layer_exceptions.txt";

std::string Describe(const layers::Include& inc)
{
    return inc.file + ":" + std::to_string(inc.line) + " includes " + inc.target;
}

}  // namespace

TEST(Layers, NoFileOfTheSourceBreaksTheLayerRules)
{
    const std::vector<layers::Include> includes = layers::ScanIncludes(kSourceRoot);
    // With no includes found the loop below would pass without checking anything, so a wrong root
    // must stop the test here.
    ASSERT_GT(includes.size(), 100u) << "the scan of " << kSourceRoot << " found almost nothing";
    // Breaks returns copies, so the temporary exception list may be gone before the loop starts.
    // Each break is reported without ending the test, so one run shows them all.
    for (const layers::Break& b : layers::Breaks(includes, layers::ReadExceptions(kExceptions)))
        ADD_FAILURE() << Describe(b.include) << ": " << b.rule;
}

TEST(Layers, EveryExceptionHasAReasonAndStillMatchesABreak)
{
    const std::vector<layers::Include> includes = layers::ScanIncludes(kSourceRoot);
    for (const layers::Exception& e : layers::ReadExceptions(kExceptions)) {
        EXPECT_FALSE(e.reason.empty()) << e.file << " " << e.target << " is listed without a reason";
        // The pair must still be included and still break a rule; an entry fails here whether its
        // include was removed or the rules came to permit it. An empty list passes.
        bool matches = std::any_of(includes.begin(), includes.end(), [&](const layers::Include& inc) {
            return inc.file == e.file && inc.target == e.target && !layers::BrokenRule(inc).empty();
        });
        EXPECT_TRUE(matches) << e.file << " " << e.target << " is listed but breaks nothing any more";
    }
}

TEST(Layers, EachRuleTellsABreakFromAnAllowedInclude)
{
    struct Case {
        const char* file;
        const char* target;
        bool broken;
    };
    // The paths are judged as text and need not exist, so names such as "core/x.cpp" will do. Each
    // rule has pairs on both sides of its border, so a rule that became too strict shows up as
    // well as one that became too loose.
    const Case cases[] = {
        // Floors rest on the floors below them only.
        {"core/camera.cpp", "core/globals.h", false},
        {"scene/cell.h", "core/util/ptr_array.h", false},
        {"media/cube_anim_sound.h", "scene/script_manager.h", false},
        {"script/cube_func.h", "present/cube.h", false},
        {"core/globals.h", "scene/view_restriction.h", true},
        {"core/cube_core.h", "media/sound/dx_music.h", true},
        {"scene/scena.cpp", "media/cube_anim_sound.h", true},
        {"media/full_scr_anim.cpp", "present/cube.h", true},
        {"present/frame.cpp", "script/cube_func.h", true},
        {"core/program_entry.cpp", "script/cube_func.h", true},
        {"core/x.cpp", "program_entry.h", true},
        // The top may include every floor, but no library and not the host.
        {"program_entry.cpp", "script/cube_func.h", false},
        {"main.cpp", "program_entry.h", false},
        {"main.cpp", "<SDL.h>", true},
        // The engine reaches the libraries and the host only through the stand-ins.
        {"core/texture.cpp", "platform/d3dx8/d3dx8.h", false},
        {"core/placeholder.cpp", "platform/host/host.h", true},
        {"script/x.cpp", "platform/host/test_controls.h", true},
        {"core/x.cpp", "<SDL.h>", true},
        {"media/x.cpp", "<SDL2/SDL_timer.h>", true},
        {"present/x.cpp", "<GL/gl.h>", true},
        {"scene/x.cpp", "<AL/al.h>", true},
        {"media/x.cpp", "<libavcodec/avcodec.h>", true},
        {"media/x.cpp", "<libswscale/swscale.h>", true},
        {"media/x.cpp", "<mpg123.h>", true},
        {"core/x.cpp", "<jpeglib.h>", true},
        {"core/x.cpp", "<png.h>", true},
        {"core/x.cpp", "<string>", false},
        {"core/x.cpp", "<cstdio>", false},
        // The platform includes no engine file; the host nothing else of the source.
        {"platform/d3d8/device.cpp", "platform/host/host.h", false},
        {"platform/d3d8/device.cpp", "<SDL.h>", false},
        {"platform/d3d8/device.cpp", "core/globals.h", true},
        {"platform/win32/window.cpp", "script/cube_func.h", true},
        {"platform/bink/x.cpp", "program_entry.h", true},
        {"platform/host/video_input.cpp", "platform/win32/virtual_keys.h", true},
        {"platform/host/video_input.cpp", "platform/host/keys.h", false},
        {"platform/host/clock.cpp", "core/log.h", true},
        {"platform/host/gl_window.cpp", "<SDL.h>", false},
    };
    // The 1 only fills the line field, which BrokenRule does not read. Only whether a rule is
    // broken is compared, not which one.
    for (const Case& c : cases)
        EXPECT_EQ(!layers::BrokenRule({c.file, 1, c.target}).empty(), c.broken) << c.file << " -> " << c.target;
}

TEST(Layers, ScanResolvesQuotedNamesBesideTheFileFirstAndExceptionsAllowABreak)
{
    TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir / "core/util");
    fs::create_directories(dir / "scene");
    WriteWholeFile(dir / "core/util/a.h", "#pragma once\n");
    WriteWholeFile(dir / "scene/s.h", "#pragma once\n");
    // Five lines for the scan: a name beside the file, a name found only from the root with odd
    // spacing and a trailing comment, a system header, a commented-out include, and a path
    // climbing out of the folder.
    WriteWholeFile(dir / "core/util/a.cpp",
                   "#include \"a.h\"\n"
                   "  #  include \"scene/s.h\"  // a comment\n"
                   "#include <SDL.h>\n"
                   "// #include \"script/not_an_include.h\" is no include\n"
                   "#include \"../../scene/s.h\"\n");
    std::vector<layers::Include> found = layers::ScanIncludes(dir.path());
    // The commented-out line is not counted, and the two headers hold no includes, so all four
    // records come from a.cpp in line order.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].file, "core/util/a.cpp");
    EXPECT_EQ(found[0].target, "core/util/a.h");
    EXPECT_EQ(found[1].target, "scene/s.h");
    EXPECT_EQ(found[1].line, 2);
    EXPECT_EQ(found[2].target, "<SDL.h>");
    EXPECT_EQ(found[3].target, "scene/s.h");

    std::vector<layers::Break> breaks = layers::Breaks(found, {});
    // a.h lies on the same floor and is allowed. The two includes of scene/s.h reach from core up
    // to scene, and SDL.h is a library header, which makes three.
    EXPECT_EQ(breaks.size(), 3u);
    // The comment and the blank line must both be skipped for the reader to return a single entry.
    WriteWholeFile(dir / "exceptions.txt",
                   "# comment\n\ncore/util/a.cpp scene/s.h the test allows it\n");
    std::vector<layers::Exception> exceptions = layers::ReadExceptions(dir / "exceptions.txt");
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].reason, "the test allows it");
    breaks = layers::Breaks(found, exceptions);
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(breaks[0].include.target, "<SDL.h>");
}
