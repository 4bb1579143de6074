// What every fuzz target shares: a scratch directory to work in, the input as a file, and
// the crash that reports a broken promise.
#pragma once
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {

// Makes a directory of this process below the current one the current one. The fuzzer
// does not always run exit handlers, so whoever runs it removes the directory; corpus
// paths given to the fuzzer must be absolute.
inline void EnterScratchDirectory()
{
    std::string dir = "velm-fuzz-" + std::to_string(getpid());
    if ((mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) || chdir(dir.c_str()) != 0) std::abort();
}

inline void WriteInput(const char* name, const std::uint8_t* data, std::size_t size)
{
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// A broken promise of the code under test: stop with a crash the fuzzer reports.
inline void Check(bool holds)
{
    if (!holds) __builtin_trap();
}

}  // namespace fuzz
