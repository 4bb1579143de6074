// The save games in the "Saved" directory: "Stored<n>.str" (the text) and "Stored<n>.dds"
// (the screenshot) with the same number n, written with at least three digits. The list of
// saves is built from the screenshots.
#pragma once
#include <string>
#include <vector>

struct QSavedGameEntry {
    std::string Name;  // the screenshot's file name as found on disk
    int Number = -1;   // n of "Stored<n>.dds"; -1 when the name holds no number
};

// The "Stored*.dds" files of the directory (matched without regard to case), sorted by
// their number (names without one first, ties by name). A save's 1-based position in this
// list is its selection number. Empty when the directory cannot be searched.
std::vector<QSavedGameEntry> QSaved_ListSaves(const char* savedDir);

// The number of a new save: 1 + the largest n of the "Stored<n>.str" and "Stored<n>.dds"
// files present (either counts as taken), 1 when there is none.
int QSaved_NextNumber(const char* savedDir);

// n of "Stored<n>.str" or "Stored<n>.dds" (any case, decimal digits only), else -1.
int QSaved_NumberOf(const char* fileName);

// "Stored%03d" followed by the extension (".str" or ".dds").
std::string QSaved_FileName(int number, const char* extension);
