// Cells: the hot spots of a scene or puzzle screen (a rectangle, a triangle or a
// four-cornered area) with the script that runs when the player clicks into them.
#pragma once
#include "core/pack/pack_scene_scripts.h"
#include "core/util/ptr_array.h"
#include "scene/script_block.h"
#include "scene/variable.h"

#include <string>

struct IDirect3DTexture8;

class QCellClass {
public:
    enum { DIR_UP = 0, DIR_DOWN = 1, DIR_LEFT = 2, DIR_RIGHT = 3 };
    // The lengths that cell and script names have always been held to.
    static constexpr size_t MaxNameLength = 31;

    QCellClass();

    // Reads one record from the handle, its script from the pack. 1 when a record was
    // read, 0 when the closing line of the list came first.
    int CreateFromFile(QTextHandle handle, QPackSceneScripts* scripts);
    // Whether the point, in the scene's cell coordinates, lies in the cell (edges included).
    int isPointInCell(int x, int y) const;

    static int isSameSide(double px, double py, double ux, double uy, double vx, double vy);
    static int isPointInTriangle(double px, double py, POINT k, POINT l, POINT m);

    void SetName(const char* name);
    void SetScriptName(const char* name);

    std::string Name;
    POINT Pos{};
    POINT CellSize{};  // x the width, y the height
    POINT LT{}, LB{}, RT{}, RB{};  // y stored as 600 - y
    IDirect3DTexture8* CursorTex = nullptr;  // not owned
    std::string cursor;
    // Taken from the cursor's name; a cursor that names no direction leaves Up, so that an
    // exit cell is always written back with a cursor line.
    int Direction = DIR_UP;
    std::string ScriptName;
    QScriptBlockClass Script;
    int Active = 1;
    int KILLED = 0;
    QVariableClass isExit;
    int isQuad = 0;
    int isTriangle = 0;
};

class QCellArrayClass : public QPtrArrayClass<QCellClass> {
public:
    // Reads the records of a list up to its closing line. Always 1.
    int CreateFromFile(QTextHandle handle, QPackSceneScripts* scripts);
    // The first cell of that name (without regard to case) that is not KILLED; null when none.
    QCellClass* GetCellByName(const char* name);
    // The first cell of that name, KILLED or not.
    QCellClass* FindByName(const char* name);
    // The cell at the index when it is Active and not KILLED; null otherwise and past the end.
    QCellClass* GetActiveCell(unsigned index);
};
