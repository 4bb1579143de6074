// The layer rules of src/: which file may include what. The engine's floors are core, scene,
// media, present and script, each resting on the ones before it; the platform sits under all
// of them and the host under the rest of the platform; the program entry and main.cpp sit on
// top. The checks read the #include lines only.
#pragma once
#include <string>
#include <vector>

namespace layers {

struct Include {
    std::string file;      // the including file, relative to the source root ("core/camera.cpp")
    int line = 0;
    std::string target;    // what it names: a path relative to the source root, or "<SDL.h>"
};

struct Break {
    Include include;
    std::string rule;      // which rule it breaks
};

// An allowed break: the including file, the included target, and why it is allowed.
struct Exception {
    std::string file;
    std::string target;
    std::string reason;
};

// Every #include of every .h, .cpp and .c below the root. Quoted names are resolved against
// the including file's folder first and the root second, and given relative to the root.
std::vector<Include> ScanIncludes(const std::string& root);

// The rule an include breaks, or "" when it keeps to them.
std::string BrokenRule(const Include& include);

// The breaks among the includes that no exception allows.
std::vector<Break> Breaks(const std::vector<Include>& includes, const std::vector<Exception>& exceptions);

// The exceptions of a list file: one per line, "file target reason...", '#' starts a comment.
std::vector<Exception> ReadExceptions(const std::string& path);

}  // namespace layers
