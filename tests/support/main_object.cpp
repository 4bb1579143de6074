#include "main_object_support.h"

#include "core/globals.h"
#include "script/cube_func.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <unistd.h>

namespace {

// The test programs start in the build folder, where ctest lists and runs them. The main
// object's construction restarts "dump.log" in the current directory, so it runs in a
// scratch directory, which goes again at once (a program that ends without its static
// destructors, a death test's child, would leave it behind). Until a test rebuilds the
// object in its own game directory, its log lines go nowhere.
class ConstructionDirectory {
public:
    ConstructionDirectory()
    {
        char start[4096];
        if (getcwd(start, sizeof start)) start_ = start;
        char scratch[] = "/tmp/velm-test-start-XXXXXX";
        if (mkdtemp(scratch) && chdir(scratch) == 0) scratch_ = scratch;
    }
    void Leave() const
    {
        if (scratch_.empty()) return;
        if (!start_.empty()) [[maybe_unused]] int result = chdir(start_.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
        std::strncpy(Glb::LogFileName, "/dev/null", sizeof Glb::LogFileName - 1);
    }

private:
    std::string start_;
    std::string scratch_;
};

const ConstructionDirectory g_constructionDirectory;

}  // namespace

// The main object of the test programs, as the game defines it.
QDX9_Cube_func Quest_3D;

namespace {
const bool g_backInStartDirectory = (g_constructionDirectory.Leave(), true);
}  // namespace

void RebuildMainObjectIn(const std::string& gameDir)
{
    // Building the object anywhere else would delete and write that directory's log and
    // read whatever game lies there: stop the test instead.
    if (chdir(gameDir.c_str()) != 0) {
        std::fprintf(stderr, "RebuildMainObjectIn: cannot enter the game directory %s\n", gameDir.c_str());
        std::abort();
    }
    // The old object's last log lines go to the new directory's log, which the new
    // object's construction then deletes.
    std::string log = gameDir + "/dump.log";
    std::strncpy(Glb::LogFileName, log.c_str(), sizeof Glb::LogFileName - 1);
    Quest_3D.~QDX9_Cube_func();
    new (&Quest_3D) QDX9_Cube_func();
}
