#include "platform/host/test_controls.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Every test program runs headless and keeps its single-instance locks to itself, so test
// programs can run side by side.
int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    std::string locks = "/tmp/velm-test-locks-" + std::to_string(getpid());
    mkdir(locks.c_str(), 0700);
    host::test::SetLockFolder(locks);
    host::test::RecordMessageBoxes(true);
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(locks, ignored);
    return result;
}
