#include "platform/host/host.h"
#include "platform/host/test_controls.h"
#include "../../support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

namespace {

// The fault names that the platform's sources consult: the name given to host::Fault or to
// one of the stand-ins' helpers that pass it on.
std::set<std::string> ConsultedNames()
{
    namespace fs = std::filesystem;
    const std::regex call(R"re((?:host::Fault|Failing|FaultOr)\(\s*"([^"]+)")re");
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(std::string(VELM_SOURCE_DIR) + "/src/platform")) {
        if (!entry.is_regular_file()) continue;
        const std::string text = ReadWholeFile(entry.path().string());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it)
            names.insert((*it)[1].str());
    }
    return names;
}

}  // namespace

TEST(FaultSwitchboard, TheTableNamesExactlyTheCallsThePlatformConsults)
{
    std::set<std::string> table;
    for (const host::test::FaultName& f : host::test::FaultNames()) {
        EXPECT_TRUE(table.insert(f.call).second) << f.call << " is listed twice";
        EXPECT_NE(std::string(f.effect), "") << f.call;
    }
    const std::set<std::string> consulted = ConsultedNames();
    ASSERT_FALSE(consulted.empty());
    for (const std::string& name : consulted) EXPECT_TRUE(table.count(name)) << name << " is consulted but not listed";
    for (const std::string& name : table) EXPECT_TRUE(consulted.count(name)) << name << " is listed but never consulted";
}

TEST(FaultSwitchboard, AFaultHoldsUntilClearedAndAOneShotFaultFiresOnce)
{
    long result = 0;
    EXPECT_FALSE(host::Fault("CreateFileA", &result));
    host::test::SetFault("CreateFileA", 5);
    EXPECT_TRUE(host::Fault("CreateFileA", &result));
    EXPECT_EQ(result, 5);
    EXPECT_TRUE(host::Fault("CreateFileA"));
    EXPECT_FALSE(host::Fault("GetFileSize"));
    host::test::ClearFault("CreateFileA");
    EXPECT_FALSE(host::Fault("CreateFileA"));

    host::test::SetFaultOnce("DeviceLost", 7);
    result = 0;
    EXPECT_TRUE(host::Fault("DeviceLost", &result));
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(host::Fault("DeviceLost"));
    host::test::ClearFaults();
}

TEST(FaultSwitchboardDeathTest, ANameOutsideTheTableStopsTheTestAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(host::test::SetFault("CreateDevic", 0), "\"CreateDevic\" is not in the fault switchboard's table");
    EXPECT_DEATH(host::test::SetFaultOnce("devicelost", 0), "not in the fault switchboard's table");
    // A platform call consulting a name the table lacks is caught as soon as any fault is set.
    EXPECT_DEATH(
        {
            host::test::SetFault("CreateFileA", 0);
            host::Fault("NoSuchCall");
        },
        "\"NoSuchCall\" is not in the fault switchboard's table");
}
