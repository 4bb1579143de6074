#include "core/placeholder.h"

#include "core/log.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// The stand-ins a test makes fail, each with what its failure stands for.
struct FailableStep {
    const char* operation;
    const char* meaning;
};
constexpr FailableStep kFailable[] = {
    {"QDX9_Cube::LoadPuzzle", "the menu screen the script manager's start loads cannot be loaded"},
};

std::set<std::string>& Failing()
{
    static std::set<std::string> failing;
    return failing;
}

}  // namespace

bool PlaceholderStep(const char* operation)
{
    static std::set<std::string> logged;
    if (logged.insert(operation).second) WriteLog("%s: not built yet\n", operation);
    return Failing().empty() || !Failing().count(operation);
}

void SetPlaceholderFailing(const char* operation, bool failing)
{
    bool known = false;
    for (const FailableStep& step : kFailable) known = known || std::string(step.operation) == operation;
    if (!known) {
        std::fprintf(stderr, "SetPlaceholderFailing: \"%s\" is no stand-in that can be made to fail\n", operation);
        std::abort();
    }
    if (failing)
        Failing().insert(operation);
    else
        Failing().erase(operation);
}

void ClearPlaceholderFailures() { Failing().clear(); }
