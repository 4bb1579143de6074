/*
 * Sorts a scene name by a fixed order of tests: alpha marker, menu list, notebook name, leading
 * digit, and a flat puzzle screen for whatever is left.
 */
#include "present/screen_kind.h"

#include "core/util/str_utils.h"

#include <cctype>

namespace {

const char* const kMenuScreens[] = {"Puzzle_Menu",  "Puzzle_Settings", "Puzzle_Save",    "Puzzle_Load",
                                    "Puzzle_Video", "Puzzle_Audio",    "Puzzle_Credits", "Puzzle_Text"};

}  // namespace

bool QScreen_IsMenu(const char* name)
{
    for (const char* menu : kMenuScreens)
        if (QStr_CmpNoCase(name, menu) == 0) return true;
    return false;
}

QScreenKind QScreen_GetKind(const char* name)
{
    if (!name) name = "";
    // "_Alpha" decides before the menu names: an alpha screen never gets a menu handler.
    if (QStr_FindNoCase(name, "_Alpha")) return QScreenKind::Alpha;
    if (QScreen_IsMenu(name)) return QScreenKind::Menu;
    if (QStr_CmpNoCase(name, "Puzzle_NoteBook") == 0) return QScreenKind::NoteBook;
    // The cast keeps a char above 127 from reaching isdigit as a negative number. An empty or null
    // name falls through to GamePuzzle.
    if (std::isdigit(static_cast<unsigned char>(name[0]))) return QScreenKind::CubeScene;
    return QScreenKind::GamePuzzle;
}
