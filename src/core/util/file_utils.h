// The two file tests of the text helpers, by a directory search (find-first).
#pragma once

// 1 when an entry of that path exists, file or directory; else 0.
int FileExists(const char* path);
// 1 when the entry exists and is a directory; else 0.
int IsDirectory(const char* path);

// The game directory the program started in, for tests on names below it; "" until set.
void SetProgramGameDir(const char* path);
const char* ProgramGameDir();
// The part of a path below the game directory (compared without regard to case, '\' and
// '/' alike); the whole path when it does not lie below it.
const char* PathBelowGameDir(const char* path);
