/*
 * Reads the animation tables of a scene's text into records, finds records by number and works out
 * the directions of moving points. The array readers pass over one opening line and then read
 * records until one reports the end of the table. A plain record is one statement; a moving one is
 * a statement followed by its list of points. Most malformed input is reported through
 * QScene_ParseFault, and reading goes on with what could be understood. CalcPointsYaw needs the
 * points to be read first.
 */
#include "scene/animate.h"

#include "core/log.h"
#include "core/util/str_utils.h"
#include "scene/scene_text.h"

#include <cmath>
#include <vector>

// One directory shared by all records. It has to be set before any statement with a "$" sound name
// is read, because the path is put together at that moment.
std::string& QAnimateStruct::BaseDir()
{
    static std::string dir;
    return dir;
}

namespace {

constexpr int kLineLength = 1000;
const char* const kReader = "QAnimateStruct::CreateFromFile()";

// The angles in the single-precision values the directions have always been computed with.
constexpr double kPi = 3.1415927410125732;
constexpr double kHalfPi = 1.5707963705062866;
constexpr double kThreeHalfPi = 4.71238911151886;
constexpr double kTwoPi = 6.2831854820251465;
// Half a turn is 480 units and a full turn 960, so a quarter turn comes out as 240.
constexpr double kYawPerRadian = 480.0 / kPi;  // 152.78874111648545
// Chosen so that the scaling gives 1000, beyond the 960 of a full turn and so distinct from a real
// direction.
constexpr double kNoDirection = 1000.0 / kYawPerRadian;

// The last part takes the whole rest, separators included: "a,b,c" with maxParts 2 gives "a" and
// "b,c". There is always at least one part, an empty one for empty text.
std::vector<std::string> SplitAt(const std::string& text, char separator, size_t maxParts)
{
    std::vector<std::string> parts;
    size_t from = 0;
    while (parts.size() + 1 < maxParts) {
        size_t at = text.find(separator, from);
        if (at == std::string::npos) break;
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

}  // namespace

int QAnimate_FaceByName(const char* text, int otherwise)
{
    // The place in this list is the answer, so the order has to agree with the FACE_ values.
    const char* const names[] = {"FRONT", "RIGHT", "BACKK", "LEFTT", "DOWNN", "UPPPP"};
    for (int i = 0; i < 6; ++i)
        if (QStr_CmpNoCase(text, names[i]) == 0) return i;
    return otherwise;
}

// Answers false only at the end of a table, an empty statement or a closing brace. A malformed
// statement answers true with the fields read so far, so that one bad entry does not cut off those
// behind it.
bool QAnimateStruct::ReadStatementText(const std::string& statement)
{
    if (statement.empty() || statement[0] == '}') return false;
    const char* text = statement.c_str();
    int play = QStr_Find(text, "=Play");
    if (play == -1) {
        QScene_ParseFault(kReader, text, "\"=Play\"");
        return true;
    }
    // The position in play is taken as the one just past "=Play". In "12=PlayAVI_trsp(" it is 7:
    // the first 7 - 5 = 2 characters are the number, and the kind begins at 7.
    Num = QScene_ToInt(statement.substr(0, size_t(play) - 5).c_str());

    size_t open = statement.find('(');
    size_t close = statement.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        QScene_ParseFault(kReader, text, "(arguments)");
        return true;
    }
    // A kind that matches none of the names below sets no flag.
    std::string kind = open >= size_t(play) ? statement.substr(size_t(play), open - size_t(play)) : std::string();
    if (QStr_CmpNoCase(kind.c_str(), "AVI_trsp") == 0) {
        isTransparent = 1;
    } else if (QStr_CmpNoCase(kind.c_str(), "AVI_Revers") == 0) {
        isRevers = 1;
    } else if (QStr_CmpNoCase(kind.c_str(), "AVI_Revers_trsp") == 0) {
        isRevers = 1;
        isTransparent = 1;
    } else if (QStr_CmpNoCase(kind.c_str(), "BINK_PRELOAD") == 0) {
        isPreload = 1;
    }

    std::vector<std::string> args = SplitAt(statement.substr(open + 1, close - open - 1), ',', 5);
    if (args.size() < 5) {
        QScene_ParseFault(kReader, text, "five arguments");
        args.resize(5);
    }
    FileName = args[0];
    // The "$" stands for the shared sound directory: "$\tick.wav" becomes BaseDir, then
    // "\Global\Sound\tick.wav".
    if (!args[1].empty() && args[1][0] == '$')
        SoundName = BaseDir() + "\\Global\\Sound" + args[1].substr(1);
    else
        SoundName = args[1];
    X = QScene_ToInt(args[2].c_str());
    Y = QScene_ToInt(args[3].c_str());
    Face = QAnimate_FaceByName(args[4].c_str(), FACE_NONE);

    // The frame list is optional; without a colon the record is complete here and pCadrList is not
    // touched.
    size_t colon = statement.find(':');
    if (colon == std::string::npos) return true;
    size_t listOpen = statement.find('(', colon);
    size_t listClose = listOpen == std::string::npos ? listOpen : statement.find(')', listOpen);
    if (listClose == std::string::npos) {
        QScene_ParseFault(kReader, text, "(frame list) after ':'");
        return true;
    }
    std::string list = statement.substr(listOpen + 1, listClose - listOpen - 1);
    auto cadrs = std::make_unique<QNumsArrayClass>();
    bool cut = false;
    if (!list.empty()) {
        // An item is a frame, or a frame and its repeat count, with frames counted from 1 in the
        // text and from 0 in the list. "3-2,5" is stored as 2, 2, 4.
        for (const std::string& item : SplitAt(list, ',', std::string::npos)) {
            size_t dash = item.find('-');
            int frame = QScene_ToInt(item.substr(0, dash).c_str());
            int times = dash == std::string::npos ? 1 : QScene_ToInt(item.substr(dash + 1).c_str());
            for (int i = 0; i < times; ++i) {
                if (cadrs->MaxElm >= MaxCadrs) {
                    cut = true;
                    // Leaves only the inner loop, but the list stays full, so later items add
                    // nothing either.
                    break;
                }
                cadrs->Add(WORD(frame - 1));
            }
        }
    }
    if (cut) WriteLog("QAnimateStruct::CreateFromFile(): Error! {%s}: more than %d frames: cut\n", text, MaxCadrs);
    if (cadrs->MaxElm > 0) pCadrList = std::move(cadrs);
    return true;
}

int QAnimateStruct::CreateFromFile(QTextHandle handle)
{
    // The one buffer is used again by each call, so its text lasts only until the next statement
    // is read.
    static QStatementText statement;
    if (!QStr_ReadStatement(handle, statement, kLineLength)) return 0;
    return ReadStatementText(statement.Text) ? 1 : 0;
}

int QMoovedAnimateStruct::CreateFromFile(QTextHandle handle)
{
    if (!QAnimateStruct::CreateFromFile(handle)) return 0;
    // The points decide about the whole record: 0 ends the table, 1 keeps the record, 2 makes the
    // array reader drop it and go on.
    switch (MoovedPoints.CreateFromFile(handle)) {
    case 0: return 0;
    case 2: return 2;
    default: return 1;
    }
}

int QMoovedPointArrayClass::CreateFromFile(QTextHandle handle)
{
    char line[kLineLength + 5];
    while (!QPackScriptLinesArrrayClass::feof_(handle)) {
        // If nothing can be read, the line counts as empty instead of repeating the one before.
        line[0] = 0;
        QPackScriptLinesArrrayClass::fgets_(line, kLineLength, handle);
        QStr_DelNewLines(line);
        QStr_CutComment(line);
        QStr_DelSpaces(line);
        std::string text = line;
        size_t at = text.find(":(");
        if (at != std::string::npos) {
            std::vector<std::string> fields = SplitAt(text.substr(at + 2), ',', 5);
            if (fields.size() < 5) {
                QScene_ParseFault("QMoovedPointArrayClass::CreateFromFile()", line, "five fields");
                fields.resize(5);
            }
            auto* point = new QMoovedPointStruct;
            // An unknown face counts as FRONT here, whereas a plain animation gets FACE_NONE.
            point->Face = QAnimate_FaceByName(fields[0].c_str(), FACE_FRONT);
            point->FirstCadr = QScene_ToInt(fields[1].c_str());
            point->EndCadr = QScene_ToInt(fields[2].c_str());
            point->X = QScene_ToInt(fields[3].c_str());
            point->Y = QScene_ToInt(fields[4].c_str());
            Add(point);
            // The closing ");" on a point's line ends the list. Without it, reading goes on to a
            // brace, a "//" line or the end of the file.
            if (text.find(");") != std::string::npos) return 1;
        } else if (text[0] == '}') {
            return 0;
        } else if (text.compare(0, 2, "//") == 0) {
            return 2;
        }
    }
    return 1;
}

// The end frame is not included: 10 to 20 covers 10 through 19, and where ranges overlap the first
// point wins. The unsigned comparison makes an EndCadr of -1 the largest value, which leaves the
// range open.
QMoovedPointStruct* QMoovedPointArrayClass::GetPointByCadr(int frame)
{
    for (int i = 0; i < Size(); ++i) {
        QMoovedPointStruct* point = GetElem(i);
        if (point && unsigned(point->FirstCadr) <= unsigned(frame) && unsigned(frame) < unsigned(point->EndCadr))
            return point;
    }
    return nullptr;
}

void QMoovedPointArrayClass::CalcPointsYaw(int width, int height)
{
    for (int i = 0; i < Size(); ++i) {
        QMoovedPointStruct* point = GetElem(i);
        if (!point) continue;
        // Whole units, as the face has them; held in double so that no size overflows.
        double cx = double(point->X) + std::floor(width / 2.0 + 0.5);
        double cy = double(point->Y) + std::floor(height / 2.0 + 0.5);
        // The faces are taken as 1024 wide and seen from 512 in front of their middle. On FRONT, X
        // 924 and width 200 give cx 1024, t of an eighth turn and a Yaw of 480 + 120 = 600.
        double t = std::atan((cx - 512) / 512.0);
        double angle = kNoDirection;
        switch (point->Face) {
        case FACE_FRONT: angle = kPi + t; break;
        case FACE_LEFTT: angle = kHalfPi + t; break;
        case FACE_RIGHT: angle = kThreeHalfPi + t; break;
        // Direction 0 lies in the middle of this face, so its left half is counted back from a
        // full turn to avoid negative angles.
        case FACE_BACKK: angle = cx > 512 ? t : kTwoPi + t; break;
        // On the floor the direction is that of the line from the face's middle to the point,
        // worked out by quadrant. An offset of 100, 100 gives 720 - 120 = 600. The cases with dx 0
        // are split off because the quotient would divide by it.
        case FACE_DOWNN: {
            double dx = cx - 512;
            double dy = cy - 512;
            if (dx == 0 && dy == 0)
                angle = kNoDirection;
            else if (dx > 0 && dy > 0)
                angle = kThreeHalfPi - std::atan(dy / dx);
            else if (dx <= 0 && dy > 0)
                angle = dx == 0 ? kPi : kHalfPi + std::atan(dy / -dx);
            else if (dx <= 0 && dy <= 0)
                angle = dx == 0 ? 0.0 : dy == 0 ? kHalfPi : kHalfPi - std::atan(dy / dx);
            else
                angle = dy == 0 ? kThreeHalfPi : kThreeHalfPi + std::atan(-dy / dx);
            break;
        }
        default: break;  // UPPPP: no direction
        }
        point->Yaw = angle * kYawPerRadian;
    }
}

int QAnimateArrayClass::CreateFromFile(QTextHandle handle)
{
    char line[kLineLength + 5];
    // The table's opening line is read and thrown away, so the handle must stand just before it.
    QPackScriptLinesArrrayClass::fgets_(line, kLineLength, handle);
    while (!QPackScriptLinesArrrayClass::feof_(handle)) {
        auto* record = new QAnimateStruct;
        if (!record->CreateFromFile(handle)) {
            // The record that met the end of the table was never added, so it has to be freed
            // here.
            delete record;
            break;
        }
        Add(record);
    }
    return 1;
}

QAnimateStruct* QAnimateArrayClass::GetAnimateByNum(int num)
{
    for (int i = 0; i < Size(); ++i)
        if (QAnimateStruct* record = GetElem(i); record && record->Num == num) return record;
    return nullptr;
}

int QMoovedAnimateArrayClass::CreateFromFile(QTextHandle handle)
{
    char line[kLineLength + 5];
    QPackScriptLinesArrrayClass::fgets_(line, kLineLength, handle);
    while (!QPackScriptLinesArrrayClass::feof_(handle)) {
        auto* record = new QMoovedAnimateStruct;
        int result = record->CreateFromFile(handle);
        if (result == 1) {
            Add(record);
            continue;
        }
        delete record;
        // Result 2 costs only this record; 0 also ends the table.
        if (result == 0) break;
    }
    return 1;
}

QMoovedAnimateStruct* QMoovedAnimateArrayClass::GetAnimateByNum(int num)
{
    for (int i = 0; i < Size(); ++i)
        if (QMoovedAnimateStruct* record = GetElem(i); record && record->Num == num) return record;
    return nullptr;
}
