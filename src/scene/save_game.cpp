// Save games: the list of saves, the writer and the reader of a save's two files.
#include "scene/save_game.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/util/file_utils.h"
#include "core/util/scene_name.h"
#include "core/util/str_utils.h"
#include "platform/d3dx8/d3dx8_tex.h"
#include "platform/win32/crt_files.h"
#include "platform/win32/file_api.h"
#include "platform/win32/file_system.h"
#include "scene/scene_text.h"
#include "scene/script_manager.h"
#include "scene/store_load_info.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The longest line the reader takes; a longer one is skipped whole.
constexpr size_t kMaxLine = 65536;
// Numbers with more digits than this are no save numbers.
constexpr size_t kMaxNumberDigits = 9;

bool EndsWithNoCase(const std::string& text, const char* tail)
{
    size_t n = std::strlen(tail);
    return text.size() >= n && QStr_CmpNoCase(text.c_str() + text.size() - n, tail) == 0;
}

// The names of one directory's entries that match the pattern ('*', '?', without case).
std::vector<std::string> FindNames(const char* dir, const char* pattern)
{
    std::vector<std::string> names;
    std::string search = std::string(dir) + "\\" + pattern;
    WIN32_FIND_DATAA data;
    HANDLE found = FindFirstFileA(search.c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(data.cFileName);
    } while (FindNextFileA(found, &data));
    FindClose(found);
    return names;
}

// ---- numbers in the "C" locale ----

std::string FormatFixed6(double value)
{
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) return "0.000000";
    return std::string(buffer, result.ptr);
}

// The leading number of a text as atof reads it, without regard to the locale; 0 without
// one, and the value is kept only when finite.
bool ParseDouble(const char* text, double& out)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+') ++p;
    double value = 0.0;
    auto result = std::from_chars(p, p + std::strlen(p), value);
    if (result.ec != std::errc() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

int TruncateHalf(double value)
{
    double half = value / 2.0;
    if (!std::isfinite(half)) return 0;
    half = std::trunc(half);
    if (half > INT_MAX) return INT_MAX;
    if (half < INT_MIN) return INT_MIN;
    return int(half);
}

int Clamp(int value, int low, int high) { return std::min(std::max(value, low), high); }

std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

template <class List>
void WriteNumberList(FILE* file, const char* key, const List& values)
{
    std::fputs(key, file);
    bool first = true;
    for (int value : values) {
        std::fprintf(file, first ? "%d" : ",%d", value);
        first = false;
    }
    std::fputs(";\n", file);
}

int ValueOf(const std::map<std::string, int>& map, const std::string& name)
{
    auto it = map.find(name);
    return it == map.end() ? 0 : it->second;
}

// A sound's name as the file holds it: below the game directory, the upper-cased rest from
// the first character past it ("\GLOBAL\SOUND\TICK.WAV"); any other name as it is.
std::string NameForFile(const std::string& baseDir, const std::string& name)
{
    const size_t n = baseDir.size();
    if (n > 0 && name.size() > n && QStr_CmpNoCase(name.substr(0, n).c_str(), baseDir.c_str()) == 0 &&
        (name[n] == '\\' || name[n] == '/')) {
        std::vector<char> relative(name.size() + 1);
        QStr_GetRelativePath(baseDir.c_str(), name.c_str(), relative.data());
        return relative.data();
    }
    return name;
}

// A sound or picture name read from a save, as the program may open it: a name starting
// with '\' lies below the game directory and gets it in front; another relative name stays
// as written. A ".." component, a drive prefix or an absolute name outside the game
// directory is refused (logged, false).
bool NameFromFile(const std::string& baseDir, const std::string& name, const char* key, std::string& out)
{
    bool refused = name.size() >= 2 && name[1] == ':';
    for (const std::string& part : SplitAt(std::string(name).append(1, '/'), '/'))
        for (const std::string& component : SplitAt(part, '\\'))
            if (component == "..") refused = true;
    if (!refused && !name.empty() && name[0] == '/') {
        const size_t n = baseDir.size();
        refused = !(n > 0 && name.size() > n && QStr_CmpNoCase(name.substr(0, n).c_str(), baseDir.c_str()) == 0 &&
                    (name[n] == '\\' || name[n] == '/'));
    }
    if (refused) {
        WriteLog("QScriptManagerClass::Load(): Error! Name {%s} of {%s} lies outside the game directory: dropped\n",
                 name.c_str(), key);
        return false;
    }
    out = !name.empty() && name[0] == '\\' ? baseDir + name : name;
    return true;
}

// One line of any length up to the end of the file; false at the end. A line longer than
// kMaxLine comes back empty (logged).
bool ReadLine(FILE* file, std::string& line)
{
    line.clear();
    char chunk[1024];
    bool any = false, tooLong = false;
    while (std::fgets(chunk, sizeof chunk, file)) {
        any = true;
        size_t n = std::strlen(chunk);
        if (!tooLong) line.append(chunk, n);
        if (line.size() > kMaxLine) {
            tooLong = true;
            line.clear();
        }
        if (n > 0 && chunk[n - 1] == '\n') break;
    }
    if (tooLong) WriteLog("QScriptManagerClass::Load(): Error! A line longer than %d characters: skipped\n", int(kMaxLine));
    return any;
}

// Newlines removed, cut at "//", blanks removed unless keepBlanks, one trailing ';' off.
void CleanLine(std::string& line, bool keepBlanks)
{
    line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
    size_t comment = line.find("//");
    if (comment != std::string::npos) line.resize(comment);
    if (!keepBlanks) line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
    // Blanks inside names stay; those that close the line (before a comment) do not.
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty() && line.back() == ';') line.pop_back();
}

// Names and paths with blanks in them live on these lines.
bool KeepsBlanks(const std::string& line)
{
    for (const char* key : {"Fon_Loop_Sounds:", "MP3_Sounds:", "NoiseBlockName:", "BackgroundSounds:", "Fon:", "Scene:"})
        if (QStr_FindNoCase(line.c_str(), key)) return true;
    return false;
}

// The items "name(first<sep>second)" or "name(first)" of a sound list. A cut item is
// dropped with a log line.
struct SoundItem {
    std::string name;
    int first = 0;
    int second = 0;
};
std::vector<SoundItem> ReadSoundItems(const std::string& value, char separator, const char* key)
{
    std::vector<SoundItem> items;
    if (value.empty()) return items;
    for (const std::string& item : SplitAt(value, ',')) {
        size_t open = item.find('(');
        size_t close = open == std::string::npos ? std::string::npos : item.find(')', open);
        size_t middle = separator && open != std::string::npos ? item.find(separator, open) : std::string::npos;
        if (close == std::string::npos || (separator && (middle == std::string::npos || middle > close))) {
            WriteLog("QScriptManagerClass::Load(): Error! Item {%s} of {%s} is cut: dropped\n", item.c_str(), key);
            continue;
        }
        SoundItem sound;
        sound.name = item.substr(0, open);
        size_t firstEnd = separator ? middle : close;
        sound.first = QScene_ToInt(item.substr(open + 1, firstEnd - open - 1).c_str());
        if (separator) sound.second = QScene_ToInt(item.substr(middle + 1, close - middle - 1).c_str());
        items.push_back(sound);
    }
    return items;
}

}  // namespace

// ---- the list of saves ----

int QSaved_NumberOf(const char* fileName)
{
    if (!fileName) return -1;
    std::string name = fileName;
    if (name.size() < 6 || QStr_CmpNoCase(name.substr(0, 6).c_str(), "stored") != 0) return -1;
    if (!EndsWithNoCase(name, ".str") && !EndsWithNoCase(name, ".dds")) return -1;
    std::string digits = name.substr(6, name.size() - 10);
    if (digits.empty() || digits.size() > kMaxNumberDigits || !QStr_IsNumber(digits.c_str())) return -1;
    return QScene_ToInt(digits.c_str());
}

std::string QSaved_FileName(int number, const char* extension)
{
    char name[32];
    std::snprintf(name, sizeof name, "Stored%03d", number);
    return std::string(name) + extension;
}

std::vector<QSavedGameEntry> QSaved_ListSaves(const char* savedDir)
{
    std::vector<QSavedGameEntry> saves;
    for (std::string& name : FindNames(savedDir, "Stored*.dds")) {
        QSavedGameEntry entry;
        entry.Number = QSaved_NumberOf(name.c_str());
        entry.Name = std::move(name);
        saves.push_back(std::move(entry));
    }
    std::stable_sort(saves.begin(), saves.end(), [](const QSavedGameEntry& a, const QSavedGameEntry& b) {
        if (a.Number != b.Number) return a.Number < b.Number;
        return a.Name < b.Name;
    });
    return saves;
}

int QSaved_NextNumber(const char* savedDir)
{
    int largest = 0;
    for (const char* pattern : {"Stored*.str", "Stored*.dds"})
        for (const std::string& name : FindNames(savedDir, pattern)) largest = std::max(largest, QSaved_NumberOf(name.c_str()));
    return largest + 1;
}

// ---- the writer ----

namespace {

void WriteSoundList(FILE* file, const char* key, const std::string& baseDir, const std::vector<std::string>& names,
                    const std::map<std::string, int>& first, const std::map<std::string, int>* second, char separator)
{
    std::fputs(key, file);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        std::string written = NameForFile(baseDir, name);
        if (second)
            std::fprintf(file, "%s%s(%d%c%d)", i ? "," : "", written.c_str(), ValueOf(first, name), separator,
                         ValueOf(*second, name));
        else
            std::fprintf(file, "%s%s(%d)", i ? "," : "", written.c_str(), ValueOf(first, name));
    }
    std::fputs(";\n", file);
}

void WriteCell(FILE* file, const QCellClass& cell)
{
    std::fprintf(file, "  %s:\n  {\n", cell.Name.c_str());
    if (cell.isQuad) {
        std::fprintf(file, "     LT=[%d,%d];\n", int(cell.LT.x), int(cell.LT.y));
        std::fprintf(file, "     LB=[%d,%d];\n", int(cell.LB.x), int(cell.LB.y));
        std::fprintf(file, "     RT=[%d,%d];\n", int(cell.RT.x), int(cell.RT.y));
        std::fprintf(file, "     RB=[%d,%d];\n", int(cell.RB.x), int(cell.RB.y));
    } else {
        std::fprintf(file, "     Pos=[%d,%d];\n", int(cell.Pos.x), int(cell.Pos.y));
        std::fprintf(file, "     CellSize=[%d,%d];\n", int(cell.CellSize.x), int(cell.CellSize.y));
    }
    if (cell.ScriptName.empty())
        WriteLog("!!!QScriptManagerClass::Save(): 4 Cell{%s} Cell->ScriptName[0]!!!\n", cell.Name.c_str());
    std::fprintf(file, "     script=.\\%s;\n", cell.ScriptName.c_str());
    if (!cell.Active && !cell.KILLED) std::fputs("     Active=FALSE;\n", file);
    if (cell.isExit.Equals("TRUE")) {
        // An exit cell always gets a cursor line: without one the reader would take
        // "isExit=TRUE" for the cursor and the cell would come back dead.
        static const char* const kCursors[4] = {"Up_Cursor.bmp", "Down_Cursor.bmp", "Left_Cursor.bmp",
                                                "Right_Cursor.bmp"};
        int direction = cell.Direction >= 0 && cell.Direction <= 3 ? cell.Direction : QCellClass::DIR_UP;
        std::fprintf(file, "     cursor=%s;\n", kCursors[direction]);
        std::fputs("     isExit=TRUE;\n", file);
    }
    if (cell.KILLED) std::fputs("     KILLED=TRUE;\n", file);
    std::fputs("  }\n", file);
}

// Screenshots of a writer that was stopped before it put them in place (the file layer
// clears its own temporary files).
void RemoveLeftovers()
{
    for (const std::string& name : FindNames(".", "Stored*.part")) DeleteFileA(name.c_str());
}

}  // namespace

int QScriptManagerClass::Save(QStoreLoadInfoStruct& info)
{
    WriteLog("\nQScriptManagerClass::Save(%s): <\n", info.StoredScene.c_str());
    StoreScenaCellsCondition();
    const std::string dir = QScene_CurrentDir();
    auto fail = [&]() {
        SetCurrentDirectoryA(dir.c_str());
        return 0;
    };
    if (!SetCurrentDirectoryA(BaseDir.c_str())) {
        WriteLog("QScriptManagerClass::Save(): Error! Cannot change to <%s>!!\n", BaseDir.c_str());
        return fail();
    }
    if (!IsDirectory("Saved") && !CreateDirectoryA("Saved", nullptr))
        WriteLog("QScriptManagerClass::Save(): Error! Cannot make <%s\\Saved>!!\n", BaseDir.c_str());
    if (!SetCurrentDirectoryA(".\\Saved")) {
        WriteLog("QScriptManagerClass::Save(): Error! Cannot change to <%s\\Saved>!!\n", BaseDir.c_str());
        return fail();
    }
    RemoveLeftovers();

    const int number = QSaved_NextNumber(".");
    const std::string strName = QSaved_FileName(number, ".str");
    const std::string ddsName = QSaved_FileName(number, ".dds");
    // The screenshot waits under a name no list matches until its text is in place, so a
    // listed save always has its text.
    const std::string ddsPart = ddsName + ".part";
    bool screenshot = false;
    if (info.StoredTex) {
        if (SUCCEEDED(D3DXSaveTextureToFile(ddsPart.c_str(), D3DXIFF_DDS, info.StoredTex, nullptr))) {
            screenshot = true;
            WriteLog("QScriptManagerClass::Save(): [DDS]: Success <%s>\n", ddsName.c_str());
        } else {
            WriteLog("QScriptManagerClass::Save(): Error D3DXSaveTextureToFile(ScreenDump)!!!\n");
        }
    }

    // Written under a temporary name and put in place by the close when complete.
    FILE* file = crt::fopen(strName.c_str(), "wt");
    if (!file) {
        WriteLog("QScriptManagerClass::Save(): Error Creating Save file [%s]!!\n", strName.c_str());
        if (screenshot) DeleteFileA(ddsPart.c_str());
        return fail();
    }
    WriteLog("QScriptManagerClass::Save(): [STR]: Success open  <%s>\n", strName.c_str());

    std::fprintf(file, "Scene:%s;\n", info.StoredScene.c_str());
    std::fprintf(file, "X_x=%s,Y_y=%s;\n", FormatFixed6(info.X_x).c_str(), FormatFixed6(info.Y_y).c_str());
    const QViewRestrictionStruct& view = info.ViewRestriction;
    if (view.isOn)
        std::fprintf(file, "ViewRestriction:%d,%d,%d,%d;\n", TruncateHalf(view.xmin), TruncateHalf(view.xmax),
                     TruncateHalf(view.ymin), TruncateHalf(view.ymax));
    else
        std::fputs("ViewRestriction:Off;\n", file);
    Globals.Save(file);
    Predmets.Save(file);
    std::fprintf(file, "Fon:%s;\n", info.Fon.c_str());
    WriteNumberList(file, "FonAnims:", info.FonAnims);
    WriteNumberList(file, "FonSuspendAnims:", info.FonSuspendAnims);
    WriteNumberList(file, "Sprites:", info.ShownSprites);
    WriteSoundList(file, "Fon_Loop_Sounds:", BaseDir, info.Fon_Loop_Sounds, info.Fon_Loop_SoundsVolume,
                   &info.Fon_Loop_SoundsDirection, ':');
    WriteSoundList(file, "BackgroundSounds:", BaseDir, info.BackgroundSounds, info.BackgroundSoundsVolume, nullptr, 0);
    WriteSoundList(file, "MP3_Sounds:", BaseDir, info.MP3_Sounds, info.MP3_SoundsVolume, &info.MP3_SoundsPosition, '|');
    std::fprintf(file, "Sound_Volume:%d;\n", Glb::Sound_Volume);
    std::fprintf(file, "Sound_MP3Volume:%d;\n", Glb::Sound_MP3Volume);
    std::fprintf(file, "NoiseBlockName:%s;\n", info.NoiseBlockName.c_str());
    std::fprintf(file, "NoiseBlock_MP3Volume:%d;\n", info.NoiseBlock_MP3Volume);
    std::fprintf(file, "Noise_MP3Volume:%d;\n", Glb::Noise_MP3Volume);
    std::vector<int> pages;
    for (int i = 0; i < info.NoteBookScreenNums.MaxElm; ++i) pages.push_back(info.NoteBookScreenNums.Get(i));
    WriteNumberList(file, "NoteBookScreenNums:", pages);
    std::fputs("CellsCondition:\n", file);
    const QLineList& names = ScenasCellsConditionsNames.Lines;
    for (size_t i = 0; i < names.size() && i < ScenasCellsConditions.size(); ++i) {
        std::fprintf(file, "%s@%s\n{\n", i ? "\n" : "", names[i].c_str());
        const QCellArrayClass& cells = *ScenasCellsConditions[i];
        for (int j = 0; j < cells.Size(); ++j)
            if (const QCellClass* cell = cells[j]) WriteCell(file, *cell);
        std::fputs("}", file);
    }

    // A write or close that failed (a full disk) leaves no new text; the old saves stay.
    const bool written = !std::ferror(file);
    if (std::fclose(file) != 0 || !written) {
        WriteLog("QScriptManagerClass::Save(): Error Writing Save file [%s]!!\n", strName.c_str());
        if (screenshot) DeleteFileA(ddsPart.c_str());
        return fail();
    }
    WriteLog("QScriptManagerClass::Save(): [STR]: Success close <%s>\n", strName.c_str());
    if (screenshot && crt::rename(ddsPart.c_str(), ddsName.c_str()) != 0) {
        WriteLog("QScriptManagerClass::Save(): Error! Screenshot [%s] not put in place!!\n", ddsName.c_str());
        DeleteFileA(ddsPart.c_str());
    }
    WriteLog("QScriptManagerClass::Save(): >\n\n");
    SetCurrentDirectoryA(dir.c_str());
    return 1;
}

// ---- the reader ----

int QScriptManagerClass::Load(QStoreLoadInfoStruct& info)
{
    WriteLog("\nQScriptManagerClass::Load(%d): <\n", info.StoredNum);
    const std::string dir = QScene_CurrentDir();
    const std::string savedDir = BaseDir + "\\Saved";
    std::vector<QSavedGameEntry> saves;
    if (SetCurrentDirectoryA(BaseDir.c_str()) && SetCurrentDirectoryA(".\\Saved")) saves = QSaved_ListSaves(".");
    std::string path;
    if (info.StoredNum >= 1 && size_t(info.StoredNum) <= saves.size()) {
        std::string name = saves[size_t(info.StoredNum) - 1].Name;
        path = savedDir + "\\" + name.substr(0, name.size() - 3) + "str";
    }
    FILE* file = path.empty() ? nullptr : crt::fopen(path.c_str(), "rt");
    if (!file) {
        WriteLog("QScriptManagerClass::Load(%d): Error open <%s>!\n", info.StoredNum, path.c_str());
        SetCurrentDirectoryA(dir.c_str());
        return 0;
    }
    WriteLog("QScriptManagerClass::Load(): Success open <%s>!\n", path.c_str());

    static const char* const kKeys[] = {"Scene:", "X_x=", "ViewRestriction:", "Globals:", "EndPredmets", "Predmets:",
                                        "Fon:", "FonAnims:", "FonSuspendAnims:", "Sprites:", "Fon_Loop_Sounds:",
                                        "BackgroundSounds:", "MP3_Sounds:", "Sound_Volume:", "Sound_MP3Volume:",
                                        "Noise_MP3Volume:", "NoiseBlockName:", "NoiseBlock_MP3Volume:",
                                        "NoteBookScreenNums:", "CellsCondition:"};
    auto readNumbers = [](const std::string& value, auto add) {
        if (value.empty()) return;
        for (const std::string& part : SplitAt(value, ','))
            if (!part.empty() && part.size() <= kMaxNumberDigits && QStr_IsNumber(part.c_str()))
                add(QScene_ToInt(part.c_str()));
    };

    std::string line;
    while (ReadLine(file, line)) {
        CleanLine(line, KeepsBlanks(line));
        if (line.empty()) continue;
        int key = -1, at = -1;
        for (int k = 0; k < int(std::size(kKeys)) && key == -1; ++k)
            if ((at = QStr_Find(line.c_str(), kKeys[k])) != -1) key = k;
        if (key == -1) continue;
        const std::string value = line.substr(size_t(at));
        const char* keyName = kKeys[key];
        switch (key) {
        case 0:  // Scene:
            info.SceneToLoad = QScene_IsValidPath("QScriptManagerClass::Load", value.c_str()) ? value : std::string();
            break;
        case 1: {  // X_x=
            ParseDouble(value.substr(0, value.find(',')).c_str(), info.X_x);
            int y = QStr_Find(line.c_str(), "Y_y=");
            if (y != -1) ParseDouble(line.c_str() + y, info.Y_y);
            break;
        }
        case 2: {  // ViewRestriction:
            QViewRestrictionStruct& view = info.ViewRestriction;
            view.Clear();
            if (QStr_CmpNoCase(value.c_str(), "Off") == 0) break;
            std::vector<std::string> parts = SplitAt(value, ',');
            double* limits[4] = {&view.xmin, &view.xmax, &view.ymin, &view.ymax};
            for (size_t i = 0; i < 4 && i < parts.size(); ++i)
                if (QStr_IsNumber(parts[i].c_str())) *limits[i] = 2.0 * QScene_ToInt(parts[i].c_str());
            view.isOn = 1;
            break;
        }
        case 3:  // Globals:
            ReadLine(file, line);
            Globals.Load(file);
            break;
        case 4:  // EndPredmets
            break;
        case 5:  // Predmets:
            // Item pictures are named relative to the items' directory.
            if (!SetCurrentDirectoryA(BaseDir.c_str()) || !SetCurrentDirectoryA(".\\Scenes") ||
                !SetCurrentDirectoryA(".\\Predmets"))
                WriteLog("QScriptManagerClass::Load(): Error! Cannot change to <%s\\Scenes\\Predmets>!\n",
                         BaseDir.c_str());
            Predmets.Load(file);
            if (!SetCurrentDirectoryA(BaseDir.c_str()) || !SetCurrentDirectoryA(".\\Saved"))
                WriteLog("QScriptManagerClass::Load(): Error! Cannot change to <%s>!\n", savedDir.c_str());
            break;
        case 6:  // Fon:
            info.Fon.clear();
            if (!value.empty()) NameFromFile(BaseDir, value, keyName, info.Fon);
            break;
        case 7:
        case 8:
        case 9: {  // FonAnims:, FonSuspendAnims:, Sprites:
            std::vector<int>& list = key == 7 ? info.FonAnims : key == 8 ? info.FonSuspendAnims : info.ShownSprites;
            list.clear();
            readNumbers(value, [&](int n) { list.push_back(n); });
            break;
        }
        case 10:  // Fon_Loop_Sounds:
            info.Fon_Loop_Sounds.clear();
            info.Fon_Loop_SoundsVolume.clear();
            info.Fon_Loop_SoundsDirection.clear();
            for (const SoundItem& item : ReadSoundItems(value, ':', keyName)) {
                std::string name;
                if (!NameFromFile(BaseDir, item.name, keyName, name)) continue;
                info.Fon_Loop_Sounds.push_back(name);
                info.Fon_Loop_SoundsVolume[name] = Clamp(item.first, -100, 0);
                info.Fon_Loop_SoundsDirection[name] = item.second;
            }
            break;
        case 11:  // BackgroundSounds:
            info.BackgroundSounds.clear();
            info.BackgroundSoundsVolume.clear();
            for (const SoundItem& item : ReadSoundItems(value, 0, keyName)) {
                std::string name;
                if (!NameFromFile(BaseDir, item.name, keyName, name)) continue;
                info.BackgroundSounds.push_back(name);
                info.BackgroundSoundsVolume[name] = Clamp(item.first, -100, 0);
            }
            break;
        case 12:  // MP3_Sounds:
            info.MP3_Sounds.clear();
            info.MP3_SoundsVolume.clear();
            info.MP3_SoundsPosition.clear();
            for (const SoundItem& item : ReadSoundItems(value, '|', keyName)) {
                std::string name;
                if (!NameFromFile(BaseDir, item.name, keyName, name)) continue;
                info.MP3_Sounds.push_back(name);
                info.MP3_SoundsVolume[name] = Clamp(item.first, -100, 0);
                info.MP3_SoundsPosition[name] = std::max(item.second, 0);
            }
            break;
        case 13:
            Glb::Sound_Volume = Clamp(QScene_ToInt(value.c_str()), 0, 100);
            break;
        case 14:
            Glb::Sound_MP3Volume = Clamp(QScene_ToInt(value.c_str()), 0, 100);
            break;
        case 15:
            Glb::Noise_MP3Volume = Clamp(QScene_ToInt(value.c_str()), 0, 100);
            break;
        case 16:
            info.NoiseBlockName = value;
            break;
        case 17:
            info.NoiseBlock_MP3Volume = Clamp(QScene_ToInt(value.c_str()), -100, 0);
            break;
        case 18:  // NoteBookScreenNums:
            info.NoteBookScreenNums.MaxElm = 0;
            readNumbers(value, [&](int n) {
                if (n <= 0xFFFF) info.NoteBookScreenNums.Add(WORD(n));
            });
            break;
        case 19: {  // CellsCondition: the rest of the file
            WriteLog("QScriptManagerClass::Load(): CellsCondition:\n");
            ScenasCellsConditionsNames.Lines.clear();
            ScenasCellsConditions.clear();
            while (ReadLine(file, line)) {
                CleanLine(line, false);
                if (line.empty() || line[0] != '@') continue;
                std::string scene = line.substr(1);
                WriteLog("QScriptManagerClass::Load(): CellsCondition: Scene {%s}\n", scene.c_str());
                ScenasCellsConditionsNames.Lines.push_back(scene);
                ScenasCellsConditions.push_back(std::make_unique<QCellArrayClass>());
                ScenasCellsConditions.back()->CreateFromFile(QTextHandle(file), &Scene.ScenePackScripts);
            }
            break;
        }
        }
    }
    std::fclose(file);
    WriteLog("QScriptManagerClass::Load(): Success close <%s>!\n", path.c_str());
    SetCurrentDirectoryA(dir.c_str());
    WriteLog("QScriptManagerClass::Load(): >\n\n");
    return 1;
}
