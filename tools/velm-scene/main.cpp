// velm-scene SRC OUT
//
// Builds a scene directory from plain text sources, so that scene fixtures stay readable
// text: the scene directory OUT (whose last component is the scene's name) receives
//   <name>.psc  the scene description (.scc) and the cell scripts (.txt) of SRC,
//   <name>.psp  its pictures (.jpg .jpeg .dds .bmp .png .tga .ppm),
//   <name>.pvd  its videos (.bik .avi .dsd .ddd),
// each written by velm-pack (found beside this program) and made only when SRC holds such
// files; any other file of SRC (an item list, say) is copied as it is.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kUsage =
    "usage: velm-scene SRC OUT\n"
    "Builds the scene directory OUT (its last name is the scene's) from the plain files of the\n"
    "directory SRC:\n"
    "  the scene description (.scc) and the cell scripts (.txt)  -> OUT/<name>.psc\n"
    "  the pictures (.jpg .jpeg .dds .bmp .png .tga .ppm)         -> OUT/<name>.psp\n"
    "  the videos (.bik .avi .dsd .ddd)                          -> OUT/<name>.pvd\n"
    "  any other file (an item list, say) is copied as it is.\n";

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

bool OneOf(const std::string& ext, std::initializer_list<const char*> list)
{
    for (const char* e : list)
        if (ext == e) return true;
    return false;
}

int RunPack(const std::string& packTool, const std::string& mode, const std::string& out,
            const std::vector<std::string>& files)
{
    std::vector<std::string> args = {packTool, mode, out};
    args.insert(args.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        execv(packTool.c_str(), argv.data());
        std::perror(packTool.c_str());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) < 0) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "velm-scene: %s\n%s", argc < 3 ? "SRC and OUT are needed" : "too many arguments",
                     kUsage);
        return 2;
    }
    const fs::path src = argv[1];
    fs::path out = argv[2];
    if (out.filename().empty()) out = out.parent_path();
    const std::string name = out.filename().string();
    std::error_code error;
    if (!fs::is_directory(src, error)) {
        std::fprintf(stderr, "velm-scene: %s is no directory (SRC is the folder of a scene's plain files)\n",
                     src.c_str());
        return 1;
    }
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    const std::string packTool = (self.parent_path() / "velm-pack").string();

    std::vector<std::string> scripts, pictures, videos, others;
    for (const fs::directory_entry& entry : fs::directory_iterator(src, error)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = entry.path().string();
        const std::string ext = Lower(entry.path().extension().string());
        if (OneOf(ext, {".scc", ".txt"}))
            scripts.push_back(path);
        else if (OneOf(ext, {".jpg", ".jpeg", ".dds", ".bmp", ".png", ".tga", ".ppm"}))
            pictures.push_back(path);
        else if (OneOf(ext, {".bik", ".avi", ".dsd", ".ddd"}))
            videos.push_back(path);
        else
            others.push_back(path);
    }
    for (auto* list : {&scripts, &pictures, &videos, &others}) std::sort(list->begin(), list->end());

    fs::create_directories(out, error);
    if (!fs::is_directory(out)) {
        std::fprintf(stderr, "velm-scene: cannot make %s\n", out.c_str());
        return 1;
    }
    const std::string base = (out / name).string();
    if (!scripts.empty() && RunPack(packTool, "scripts", base + ".psc", scripts) != 0) return 1;
    if (!pictures.empty() && RunPack(packTool, "files", base + ".psp", pictures) != 0) return 1;
    if (!videos.empty() && RunPack(packTool, "files", base + ".pvd", videos) != 0) return 1;
    for (const std::string& file : others) {
        fs::copy_file(file, out / fs::path(file).filename(), fs::copy_options::overwrite_existing, error);
        if (error) {
            std::fprintf(stderr, "velm-scene: cannot copy %s: %s\n", file.c_str(), error.message().c_str());
            return 1;
        }
    }
    return 0;
}
