// The smallest game directory the program starts in: the globals of tests/fixtures/game and
// the scenes that the build puts into build/game/Scenes (the items, the main menu, whose
// load script enters the cube scene 001, and the cube scenes 001 and 002).
#pragma once
#include <string>

void CopyGameFixtureTo(const std::string& dir);
