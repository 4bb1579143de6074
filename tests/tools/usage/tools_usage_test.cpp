#include "../../support/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

struct Result {
    int status;
    std::string out, err;
};

// Runs a tool of build/tools in a scratch directory with the arguments as the shell reads them.
Result RunTool(const TempDir& dir, const std::string& tool, const std::string& args)
{
    std::string command = "cd '" + dir.path() + "' && '" VELM_BINARY_DIR "/tools/" + tool + "' " + args +
                          " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile(dir / "out.txt"),
            ReadWholeFile(dir / "err.txt")};
}

const char* const kTools[] = {"velm-pack", "velm-scene", "velm-bink", "velm-dds", "velm-dsd", "velm-demo-gen"};

}  // namespace

TEST(Tools, AnswerHelpWithTheirUsageOnStandardOutput)
{
    TempDir dir;
    for (const char* tool : kTools) {
        for (const char* help : {"--help", "-h"}) {
            Result r = RunTool(dir, tool, help);
            EXPECT_EQ(r.status, 0) << tool << " " << help;
            EXPECT_EQ(r.out.rfind(std::string("usage: ") + tool, 0), 0u) << tool << " " << help << ": " << r.out;
            EXPECT_EQ(r.err, "") << tool << " " << help;
        }
    }
}

// A wrong command line names what was wrong, then shows the usage, on stderr, and ends with 2.
TEST(Tools, NameWhatWasWrongWithTheCommandLine)
{
    TempDir dir;
    WriteWholeFile(dir / "a.png", "not a picture");
    struct Case { const char* tool; const char* args; const char* message; };
    const Case cases[] = {
        {"velm-pack", "", "velm-pack: no command"},
        {"velm-pack", "pack x.pvd", "velm-pack: unknown command: pack"},
        {"velm-pack", "files x.pvd", "files needs the pack to write and at least one file"},
        {"velm-pack", "list", "list takes one pack"},
        {"velm-pack", "extract x.pvd", "extract takes a pack and an entry name"},
        {"velm-scene", "", "velm-scene: SRC and OUT are needed"},
        {"velm-scene", "a b c", "velm-scene: too many arguments"},
        {"velm-bink", "", "nothing to do: name the film to write and its pictures"},
        {"velm-bink", "--fps 25 out.bik a.png", "the film to write comes first"},
        {"velm-bink", "out.bik --alpha", "no input: name the pictures"},
        {"velm-bink", "out.bik --yuv 8x8", "no input: name the raw YUV file"},
        {"velm-bink", "out.bik --bogus a.png", "unknown option --bogus"},
        {"velm-dds", "--format BOGUS a.png out.dds", "velm-dds: unknown format: BOGUS"},
        {"velm-dds", "--key red a.png out.dds", "velm-dds: the key is no number: red"},
        {"velm-dds", "--size 4 a.png out.dds", "velm-dds: unknown option: --size"},
        {"velm-dds", "a.png out.dds --format", "too many arguments, starting at: --format"},
        {"velm-dds", "--format", "this option needs a value: --format"},
        {"velm-dds", "a.png", "an input picture and an output file are needed"},
        {"velm-dsd", "", "nothing to do: name the file to write and its images"},
        {"velm-dsd", "--share out.dsd a.png", "the file to write comes first"},
        {"velm-dsd", "out.avi a.png", "out.avi: the output must end in .dsd or .ddd"},
        {"velm-dsd", "out.dsd --bogus a.png", "unknown option --bogus"},
        {"velm-dsd", "info", "info takes one file"},
        {"velm-demo-gen", "", "velm-demo-gen: no command"},
        {"velm-demo-gen", "local x", "velm-demo-gen: unknown command: local"},
        {"velm-demo-gen", "global", "global takes one game directory"},
    };
    for (const Case& c : cases) {
        Result r = RunTool(dir, c.tool, c.args);
        SCOPED_TRACE(std::string(c.tool) + " " + c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::string("usage: ") + c.tool), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// What cannot be done with good arguments says what the user can do instead.
TEST(Tools, FailuresOfTheWorkSayWhatToDoInstead)
{
    TempDir dir;
    WriteWholeFile(dir / "a.png", "not a picture");
    struct Case { const char* tool; const char* args; const char* message; };
    const Case cases[] = {
        {"velm-dds", "a.png out.dds", "a.png is not a picture velm-dds reads; it reads BMP, JPEG, PNG"},
        {"velm-dds", "missing.png out.dds", "velm-dds: cannot read missing.png"},
        {"velm-scene", "missing out/Scene", "missing is no directory (SRC is the folder of a scene's plain files)"},
    };
    for (const Case& c : cases) {
        Result r = RunTool(dir, c.tool, c.args);
        SCOPED_TRACE(std::string(c.tool) + " " + c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}
