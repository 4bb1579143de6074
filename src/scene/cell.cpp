#include "scene/cell.h"

#include "core/log.h"
#include "core/util/str_utils.h"
#include "scene/scene_text.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr int kLineLength = 1000;
const char* const kReader = "QCellClass::CreateFromFile()";

// The next line without its newline and blanks, cut at "//". False at the end of the input.
bool ReadCellLine(QTextHandle handle, std::string& out)
{
    if (QPackScriptLinesArrrayClass::feof_(handle)) return false;
    char line[kLineLength + 5];
    line[0] = 0;
    QPackScriptLinesArrrayClass::fgets_(line, kLineLength, handle);
    QStr_DelNewLines(line);
    QStr_DelSpaces(line);
    QStr_CutComment(line);
    out = line;
    return true;
}

bool ReadStatement(QTextHandle handle, std::string& out)
{
    static QStatementText statement;
    if (!QStr_ReadStatement(handle, statement, kLineLength)) return false;
    out = statement.Text;
    return true;
}

// "x,y" after the key: the character just after the key and the last character of the
// statement (the brackets) are skipped whatever they are.
POINT ReadPair(const std::string& statement, const char* key, bool skipOpening)
{
    POINT point{};
    int at = QStr_Find(statement.c_str(), key);
    if (at == -1) {
        QScene_ParseFault(kReader, statement.c_str(), key);
        return point;
    }
    std::string value = QScene_Tail(statement, at);
    size_t skip = skipOpening ? 1 : 0;
    if (value.size() < skip + 1) {
        QScene_ParseFault(kReader, statement.c_str(), "coordinates");
        return point;
    }
    value = value.substr(skip, value.size() - skip - 1);
    size_t comma = value.find(',');
    if (comma == std::string::npos) {
        QScene_ParseFault(kReader, statement.c_str(), "',' between its coordinates");
        point.x = QScene_ToInt(value.c_str());
        return point;
    }
    point.x = QScene_ToInt(value.substr(0, comma).c_str());
    point.y = QScene_ToInt(value.substr(comma + 1).c_str());
    return point;
}

POINT ReadCorner(const std::string& statement, const char* key)
{
    POINT point = ReadPair(statement, key, true);
    point.y = QScene_AddSaturated(600, point.y == INT_MIN ? INT_MAX : -point.y);
    return point;
}

int CursorDirection(const std::string& cursor, int current)
{
    const char* found = QStr_FindNoCase(cursor.c_str(), "_Cursor");
    if (!found) return current;
    std::string cut(cursor.c_str(), size_t(found - cursor.c_str()) + std::strlen("_Cursor"));
    const char* const names[] = {"Up_Cursor", "Down_Cursor", "Left_Cursor", "Right_Cursor"};
    for (int i = 0; i < 4; ++i)
        if (QStr_CmpNoCase(cut.c_str(), names[i]) == 0) return i;
    return current;
}

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

QCellClass::QCellClass()
{
    isExit.Set("FALSE");
}

void QCellClass::SetName(const char* name)
{
    Name = name ? name : "";
    if (Name.size() > MaxNameLength) {
        WriteLog("QCellClass::SetName(): Error! Name {%s} is longer than %d characters: cut\n", Name.c_str(),
                 int(MaxNameLength));
        Name.resize(MaxNameLength);
    }
}

void QCellClass::SetScriptName(const char* name)
{
    ScriptName = name ? name : "";
    if (ScriptName.size() > MaxNameLength) {
        WriteLog("QCellClass::SetScriptName(): Error! Name {%s} is longer than %d characters: cut\n",
                 ScriptName.c_str(), int(MaxNameLength));
        ScriptName.resize(MaxNameLength);
    }
}

int QCellClass::CreateFromFile(QTextHandle handle, QPackSceneScripts* scripts)
{
    std::string line;
    for (;;) {
        if (!ReadCellLine(handle, line)) return 0;
        if (line[0] == '}') return 0;
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            SetName(line.substr(0, colon).c_str());
            break;
        }
    }
    std::string opening;
    ReadCellLine(handle, opening);

    std::string statement;
    if (!ReadStatement(handle, statement)) return 1;
    if (statement[0] == '}') {
        QScene_ParseFault(kReader, statement.c_str(), "geometry");
        return 1;
    }
    if (QStr_Find(statement.c_str(), "Pos=") != -1) {
        Pos = ReadPair(statement, "Pos=", true);
        if (!ReadStatement(handle, statement)) return 1;
        CellSize = ReadPair(statement, "CellSize=[", false);
        if (statement[0] == '}') return 1;
    } else {
        const char* const keys[] = {"LT=", "LB=", "RT=", "RB="};
        POINT* const corners[] = {&LT, &LB, &RT, &RB};
        for (int i = 0; i < 4; ++i) {
            if (i > 0 && !ReadStatement(handle, statement)) return 1;
            *corners[i] = ReadCorner(statement, keys[i]);
            if (statement[0] == '}') return 1;
        }
        bool same = RT.x == RB.x && RT.y == RB.y;
        isTriangle = same ? 1 : 0;
        isQuad = same ? 0 : 1;
    }

    if (!ReadStatement(handle, statement)) return 1;
    int at = QStr_Find(statement.c_str(), "script=");
    if (at == -1 || statement.size() < size_t(at) + 2) {
        QScene_ParseFault(kReader, statement.c_str(), at == -1 ? "\"script=\"" : "script file");
        if (statement[0] == '}') return 1;
    } else {
        SetScriptName(statement.c_str() + at + 2);
        QPackScriptLinesArrrayClass* lines = scripts ? scripts->GetLines4File(ScriptName.c_str()) : nullptr;
        if (lines) {
            // The script may be the very text this record is read from; its read position
            // is put back, so that the reading goes on where it was.
            bool same = lines == handle.lines;
            int readIndex = same ? handle.lines->ReadIndex : 0;
            if (same) lines->ReadIndex = 0;
            Script.CreateFromFile(ScriptName.c_str(), lines, 0);
            if (same) lines->ReadIndex = readIndex;
        } else {
            WriteLog("QCellClass::CreateFromFile(): Error open Script file [%s]\n", ScriptName.c_str());
        }
    }

    if (!ReadStatement(handle, statement)) return 1;
    if (statement[0] == '}') return 1;
    if (QStr_Find(statement.c_str(), "Active=FALSE") != -1) {
        Active = 0;
        if (!ReadStatement(handle, statement)) return 1;
        if (statement[0] == '}') return 1;
    }
    if ((at = QStr_Find(statement.c_str(), "cursor=")) != -1) {
        cursor = QScene_Tail(statement, at);
        Direction = CursorDirection(cursor, Direction);
        if (!ReadStatement(handle, statement)) return 1;
        at = QStr_Find(statement.c_str(), "isExit=");
        if (at == -1) {
            QScene_ParseFault(kReader, statement.c_str(), "\"isExit=\" after the cursor");
            if (statement[0] == '}') return 1;
        } else {
            isExit.Set(statement.c_str() + at);
        }
        if (!ReadStatement(handle, statement)) return 1;
        if (statement[0] == '}') return 1;
    }

    // Whatever stands in the place of "KILLED=TRUE" makes the cell inactive.
    Active = 0;
    if (QStr_Find(statement.c_str(), "KILLED=TRUE") != -1)
        KILLED = 1;
    else
        WriteLog("QCellClass::CreateFromFile(): Cell{%s}: {%s} in the place of KILLED=TRUE makes it inactive\n",
                 Name.c_str(), statement.c_str());

    // The record ends at the next line that begins with '}'; statements before it are not
    // part of the format and are passed over, so that the following records are still read.
    while (ReadStatement(handle, statement)) {
        if (statement[0] == '}') break;
        WriteLog("QCellClass::CreateFromFile(): Error! Cell{%s}: {%s} after the end of the record: skipped\n",
                 Name.c_str(), statement.c_str());
    }
    return 1;
}

int QCellClass::isSameSide(double px, double py, double ux, double uy, double vx, double vy)
{
    double c1 = Cross(px, py, ux, uy);
    double c2 = Cross(px, py, vx, vy);
    double d = (c1 + c2) - std::sqrt(c1 * c1 + c2 * c2);
    return d > 0 || std::fabs(d) < 0.001;
}

int QCellClass::isPointInTriangle(double px, double py, POINT k, POINT l, POINT m)
{
    auto side = [&](POINT a, POINT b, POINT c, POINT d, POINT e) {
        // isSameSide(p - a; b - c, d - e)
        return isSameSide(px - a.x, py - a.y, double(b.x) - c.x, double(b.y) - c.y, double(d.x) - e.x,
                          double(d.y) - e.y);
    };
    return side(l, k, l, l, m) && side(m, l, m, m, k) && side(k, m, k, k, l);
}

int QCellClass::isPointInCell(int x, int y) const
{
    if (isQuad || isTriangle) {
        double px = x, py = 600.0 - y;
        if (isPointInTriangle(px, py, LT, LB, RT)) return 1;
        return isQuad && isPointInTriangle(px, py, LB, RB, RT);
    }
    long long right = (long long)Pos.x + CellSize.x;
    long long bottom = (long long)Pos.y + CellSize.y;
    return Pos.x <= x && x <= right && Pos.y <= y && y <= bottom;
}

int QCellArrayClass::CreateFromFile(QTextHandle handle, QPackSceneScripts* scripts)
{
    char line[kLineLength + 5];
    QPackScriptLinesArrrayClass::fgets_(line, kLineLength, handle);
    while (!QPackScriptLinesArrrayClass::feof_(handle)) {
        auto* cell = new QCellClass;
        if (!cell->CreateFromFile(handle, scripts)) {
            delete cell;
            break;
        }
        if (FindByName(cell->Name.c_str())) {
            WriteLog("QCellArrayClass::CreateFromFile(): Error! Cell{%s} is already exist in QCellArrayClass[]!\n",
                     cell->Name.c_str());
            delete cell;
            continue;
        }
        Add(cell);
    }
    return 1;
}

QCellClass* QCellArrayClass::GetCellByName(const char* name)
{
    for (int i = 0; i < Size(); ++i) {
        QCellClass* cell = GetElem(i);
        if (cell && !cell->KILLED && QStr_CmpNoCase(cell->Name.c_str(), name) == 0) return cell;
    }
    return nullptr;
}

QCellClass* QCellArrayClass::FindByName(const char* name)
{
    for (int i = 0; i < Size(); ++i) {
        QCellClass* cell = GetElem(i);
        if (cell && QStr_CmpNoCase(cell->Name.c_str(), name) == 0) return cell;
    }
    return nullptr;
}

QCellClass* QCellArrayClass::GetActiveCell(unsigned index)
{
    if (index >= unsigned(Size())) return nullptr;
    QCellClass* cell = (*this)[int(index)];
    return cell && cell->Active && !cell->KILLED ? cell : nullptr;
}
