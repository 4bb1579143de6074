// Operations whose own code has not been written yet stand in through this: the first call
// logs that the operation is not built yet, and every call answers success unless a test has
// made that operation fail. Each goes away with the code it stands for.
#pragma once

bool PlaceholderStep(const char* operation);

// For tests: makes a stand-in fail (or succeed again). Only the operations listed in
// placeholder.cpp can be made to fail; any other name stops the program at once, so a
// misspelt name cannot make a test pass without testing anything.
void SetPlaceholderFailing(const char* operation, bool failing);
void ClearPlaceholderFailures();
