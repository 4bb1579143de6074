/*
 * Reads the include lines of a source tree and judges each by where its two ends lie. ScanIncludes
 * turns lines into records whose paths are relative to the root, with system headers kept in angle
 * brackets; BrokenRule sorts both ends into places and compares them; Breaks drops what the list
 * from ReadExceptions allows. The pieces share no state and meet only in those path strings, so a
 * change in how targets are spelled affects the rules and the exception matching alike.
 */
#include "layer_rules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace layers {
namespace fs = std::filesystem;

namespace {

// Where a source path lies: the host, the rest of the platform, an engine floor (0 core ..
// 4 script), or the top (files directly in the root).
enum Place { kHost = -2, kPlatform = -1, kCore = 0, kScene, kMedia, kPresent, kScript, kTop, kOutside };

// Indexed by Place from kCore to kScript, so the order must follow the enum. kTop has no entry
// here.
const char* const kFloorNames[] = {"core", "scene", "media", "present", "script"};

// Only the leading folder decides, and the file need not exist: "scene/cell.h" is a floor,
// "main.cpp" is the top, and an unknown folder or a path starting with ".." is outside, where no
// rule applies.
Place PlaceOf(const std::string& path)
{
    if (path.empty() || path[0] == '<') return kOutside;
    size_t slash = path.find('/');
    if (slash == std::string::npos) return kTop;
    std::string first = path.substr(0, slash);
    // The slash after "host" keeps a sibling folder whose name merely starts that way in the
    // platform.
    if (first == "platform") return path.rfind("platform/host/", 0) == 0 ? kHost : kPlatform;
    for (int floor = kCore; floor <= kScript; ++floor)
        if (first == kFloorNames[floor]) return Place(floor);
    return kOutside;
}

// Whether a system include names one of the libraries the platform wraps.
bool IsLibraryHeader(const std::string& target)
{
    if (target.size() < 3 || target[0] != '<') return false;
    std::string name = target.substr(1, target.size() - 2);
    static const char* const prefixes[] = {"SDL",         "GL/",         "GLES",     "EGL/",       "KHR/",
                                           "AL/",         "libavformat/", "libavcodec/", "libswscale/",
                                           "libswresample/", "libavutil/", "mpg123",  "jpeglib",    "jerror",
                                           "jconfig",     "png",         "zlib"};
    for (const char* prefix : prefixes)
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

std::string Trim(const std::string& s)
{
    // The carriage return is trimmed too, so files with Windows line ends read the same.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::vector<Include> ScanIncludes(const std::string& root)
{
    std::vector<Include> found;
    const fs::path base = fs::weakly_canonical(root);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        if (ext == ".h" || ext == ".cpp" || ext == ".c") files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting keeps the reports the same from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::string text;
        int number = 0;
        const std::string relFile = fs::relative(file, base).generic_string();
        while (std::getline(in, text)) {
            ++number;
            std::string line = Trim(text);
            if (line.empty() || line[0] != '#') continue;
            line = Trim(line.substr(1));
            // "#include_next" passes this test too but is dropped below, as its rest starts with
            // neither delimiter. Conditional blocks are not evaluated, so an include in an
            // inactive branch counts.
            if (line.rfind("include", 0) != 0) continue;
            line = Trim(line.substr(7));
            if (line.size() < 2) continue;
            // An include through a macro has no opening delimiter and is skipped. Cutting at the
            // closing one also drops a trailing comment.
            char close = line[0] == '<' ? '>' : line[0] == '"' ? '"' : 0;
            size_t end = close ? line.find(close, 1) : std::string::npos;
            if (end == std::string::npos) continue;
            std::string name = line.substr(1, end - 1);
            Include inc{relFile, number, ""};
            if (close == '>') {
                inc.target = "<" + name + ">";
            } else {
                fs::path beside = file.parent_path() / name;
                // The fallback to the root is not checked for existence. From core/util/a.cpp,
                // "../../scene/s.h" is found beside the file and becomes "scene/s.h".
                fs::path resolved = fs::exists(beside) ? fs::weakly_canonical(beside) : base / name;
                inc.target = fs::relative(resolved.lexically_normal(), base).generic_string();
            }
            found.push_back(inc);
        }
    }
    return found;
}

std::string BrokenRule(const Include& include)
{
    const Place from = PlaceOf(include.file);
    const Place to = PlaceOf(include.target);
    const bool library = IsLibraryHeader(include.target);
    switch (from) {
    case kHost:
        if (to != kHost && to != kOutside) return "the host includes nothing else of the source";
        return "";
    case kPlatform:
        // kOutside is the highest value, so it must be ruled out by name; the range then covers
        // the floors and the top.
        if (to >= kCore && to != kOutside) return "the platform includes no engine file";
        return "";
    case kOutside:
        return "";
    default:
        break;
    }
    // The engine floors and the top.
    if (library) return "the engine includes no library header: it reaches the libraries through the platform";
    if (to == kHost) return "the engine does not reach the host: it calls the platform's stand-ins";
    // core (0) including media (2) breaks the rule, media including core does not. The kTop bound
    // also means a file at the top never gets here, which keeps the index inside kFloorNames.
    if (to >= kCore && to <= kTop && to > from)
        return std::string("the ") + kFloorNames[from] + " floor includes nothing above itself";
    return "";
}

// An exception matches on file and target only, not on the line number, so it survives edits to
// the file and covers repeated includes of the same target.
std::vector<Break> Breaks(const std::vector<Include>& includes, const std::vector<Exception>& exceptions)
{
    std::vector<Break> breaks;
    for (const Include& inc : includes) {
        std::string rule = BrokenRule(inc);
        if (rule.empty()) continue;
        bool allowed = std::any_of(exceptions.begin(), exceptions.end(), [&](const Exception& e) {
            return e.file == inc.file && e.target == inc.target;
        });
        if (!allowed) breaks.push_back({inc, rule});
    }
    return breaks;
}

std::vector<Exception> ReadExceptions(const std::string& path)
{
    std::vector<Exception> exceptions;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Exception e;
        // Fields split at whitespace, so neither path may contain a space; the rest of the line is
        // the reason.
        fields >> e.file >> e.target;
        std::getline(fields, e.reason);
        e.reason = Trim(e.reason);
        exceptions.push_back(e);
    }
    return exceptions;
}

}  // namespace layers
