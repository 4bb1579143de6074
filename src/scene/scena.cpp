#include "scene/scena.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/util/file_utils.h"
#include "core/util/str_utils.h"
#include "platform/win32/file_system.h"
#include "scene/scene_text.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kLineLength = 1000;

// The packed-text switch is on while the scene's texts are read and off on every way out.
struct PackedReading {
    PackedReading() { Glb::isReadFromPack = 1; }
    ~PackedReading() { Glb::isReadFromPack = 0; }
};

// The last component of a scene path: one trailing backslash ignored.
std::string SceneName(std::string path)
{
    if (!path.empty() && path.back() == '\\') path.pop_back();
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

QScenaClass::~QScenaClass()
{
    // Holders go with the object that holds the scene; they are not told any more.
    Holders.clear();
    Clear();
}

void QScenaClass::AddHolder(QScenaHolderClass* holder)
{
    if (holder && std::find(Holders.begin(), Holders.end(), holder) == Holders.end()) Holders.push_back(holder);
}

void QScenaClass::RemoveHolder(QScenaHolderClass* holder)
{
    Holders.erase(std::remove(Holders.begin(), Holders.end(), holder), Holders.end());
}

void QScenaClass::Clear()
{
    for (QScenaHolderClass* holder : std::vector<QScenaHolderClass*>(Holders)) holder->OnScenaClear(*this);
    if (pMedia) pMedia->ClearPlaying(*this);
    Cells.Clear();
    Animates.Clear();
    Fon_Animates.Clear();
    Mooved_Animates.Clear();
    if (pMedia) pMedia->ClearSprites(*this);
    OnLoadScene.Empty();
    ScenePackVideo.Close();
    ScenePackVideo.dwNumFiles = 0;
    ScenePackFiles.Close();
    ScenePackFiles.dwNumFiles = 0;
    ScenePackScripts.Clear();
}

void QScenaClass::SkipSection(QTextHandle handle)
{
    char line[kLineLength + 5];
    if (!QPackScriptLinesArrrayClass::feof_(handle)) QPackScriptLinesArrrayClass::fgets_(line, kLineLength, handle);
    static QStatementText statement;
    while (QStr_ReadStatement(handle, statement, kLineLength))
        if (statement.Text[0] == '}') break;
}

bool QScenaClass::ReadDescription(QTextHandle handle)
{
    char line[kLineLength + 5];
    while (!QPackScriptLinesArrrayClass::feof_(handle)) {
        line[0] = 0;
        QPackScriptLinesArrrayClass::fgets_(line, kLineLength, handle);
        // The last line is never examined: it closes the last section.
        if (QPackScriptLinesArrrayClass::feof_(handle)) break;
        QStr_DelNewLines(line);
        QStr_DelSpaces(line);
        if (!line[0] || line[0] == '*' || (line[0] == '/' && line[1] == '/')) continue;
        if (QStr_Find(line, "&Cells") != -1) {
            Cells.CreateFromFile(handle, &ScenePackScripts);
        } else if (QStr_Find(line, "&Sprites") != -1) {
            if (pMedia)
                pMedia->CreateSpritesFromFile(*this, handle, ScenePackVideo, ScenePackFiles);
            else
                SkipSection(handle);
        } else if (QStr_Find(line, "&ActiveSprites") != -1) {
            if (pMedia)
                pMedia->CreateActiveSpritesFromFile(*this, handle, ScenePackVideo);
            else
                SkipSection(handle);
        } else if (QStr_Find(line, "&Animate") != -1) {
            Animates.CreateFromFile(handle);
        } else if (QStr_Find(line, "&Fon_Animate") != -1) {
            Fon_Animates.CreateFromFile(handle);
        } else if (QStr_Find(line, "&Mooved_Animate") != -1) {
            Mooved_Animates.CreateFromFile(handle);
        } else if (QStr_Find(line, "@OnLoadScene") != -1) {
            OnLoadScene.CreateFromFile("OnLoadScene", handle, 0);
        }
        if (QScene_ParseFaultCount() > 0) return false;
    }
    return true;
}

int QScenaClass::LoadScena(const char* path)
{
    Clear();
    const std::string name = SceneName(path ? path : "");
    SetCurrentDirectoryA(path ? path : "");

    const std::string pictures = name + ".psp";
    if (FileExists(pictures.c_str())) ScenePackFiles.Load(pictures.c_str());
    ScenePackVideo.Load((name + ".pvd").c_str());

    PackedReading packed;
    ScenePackScripts.Load((name + ".psc").c_str());
    const std::string description = name + ".scc";
    QPackScriptLinesArrrayClass* lines = ScenePackScripts.GetLines4File(description.c_str());
    if (!lines) {
        WriteLog("QScenaClass::LoadScena(): - Error open file %s|%s\n", path ? path : "", description.c_str());
        ScenePackScripts.Clear();
        return 0;
    }

    QScene_ResetParseFaults();
    int result = 1;
    if (!ReadDescription(lines)) {
        Clear();
        WriteLog("QScenaClass::LoadScena(%s): Exception!!!\n", path ? path : "");
        result = 0;
    }
    QScene_ResetParseFaults();
    ScenePackScripts.Clear();
    return result;
}
