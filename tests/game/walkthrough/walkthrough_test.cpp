// The demo played from the logo to the way out in one run: the three stretches of steps, each
// from where the one before it ended.
#include "walkthrough.h"

TEST_F(Walkthrough, FromTheLogoToTheExit)
{
    PlaySteps1To21();
    if (HasFatalFailure()) return;
    PlaySteps22To40();
    if (HasFatalFailure()) return;
    PlaySteps41To56();
    // Every operation the game reached was there to run.
    for (const std::string& line : Log()) EXPECT_EQ(line.find("not built yet"), std::string::npos) << line;
}
