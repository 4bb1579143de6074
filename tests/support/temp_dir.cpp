#include "temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

TempDir::TempDir()
{
    char pattern[] = "/tmp/velm-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        // Working in /tmp itself instead would leave files there and remove nothing safely.
        std::perror("TempDir: mkdtemp");
        std::abort();
    }
    path_ = made;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedChdir::ScopedChdir(const std::string& dir)
{
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) previous_ = cwd;
    if (chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "ScopedChdir: cannot enter %s\n", dir.c_str());
        std::abort();
    }
}

ScopedChdir::~ScopedChdir()
{
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) std::abort();
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteWholeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

bool PathExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool ContainsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected,
                     std::string* missing)
{
    size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at] != want) ++at;
        if (at == lines.size()) {
            if (missing) *missing = want;
            return false;
        }
        ++at;
    }
    return true;
}
