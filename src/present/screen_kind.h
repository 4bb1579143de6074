// What kind of screen a scene name stands for. Loading, Escape, the restore of a stored
// scene and the menus all decide by this one rule.
#pragma once

enum class QScreenKind {
    Menu,        // the eight menu screens
    NoteBook,    // "Puzzle_NoteBook"
    Alpha,       // any screen whose name contains "_Alpha"
    GamePuzzle,  // any other flat screen
    CubeScene,   // a name that begins with the scene number
};

// The kind of the screen of that name (without ".\", compared without regard to case).
QScreenKind QScreen_GetKind(const char* name);
// One of the eight menu screens.
bool QScreen_IsMenu(const char* name);
