// The control forms of the script language (return, goto and labels, if and else), the
// waits and the variable statements.
#include "core/log.h"
#include "core/util/str_utils.h"
#include "script/cube_func.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The two sides of a statement around the first occurrence of the separator (the right side
// begins after the separator's first character); false when the line does not hold it.
bool SplitStatement(const char* line, const char* separator, std::string& left, std::string& right)
{
    const size_t size = std::strlen(line) + 1;
    std::vector<char> l(size), r(size);
    if (!QStr_Split(line, separator, l.data(), r.data())) return false;
    left = l.data();
    right = r.data();
    return true;
}

}  // namespace

int QDX9_Cube_func::F_return(char*, char*, char*, char*)
{
    RunScript = nullptr;
    return FUNC_STOP;
}

int QDX9_Cube_func::F_goto(char* parm0, char*, char*, char*)
{
    // Only forward: from the line after the goto, then on in each enclosing block from the
    // line after the one that entered its child.
    for (QScriptBlockClass* block = RunScript; block; block = block->pReturnScript) {
        const int i = block->FindLabel(parm0, std::max(0, block->nCurrLine));
        if (i != -1) {
            RunScript = block;
            block->nCurrLine = i + 1;
            return FUNC_RERUN;
        }
    }
    WriteLog("Script %s - goto(%s) error - not find label!\n", RunScript->Name.c_str(), parm0);
    RunScript = nullptr;
    return FUNC_STOP;
}

int QDX9_Cube_func::F_Label(char*, char*, char*, char*)
{
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Pause(char* parm0, char*, char*, char*)
{
    StepTimer.Arm(std::atoi(parm0), 60.0f);
    return FUNC_STOP;
}

int QDX9_Cube_func::F_Fade(char* parm0, char*, char*, char*)
{
    const int n = std::atoi(parm0);
    StepTimer.Arm(n, 60.0f);
    isFade = 1;
    isUnFade = 0;
    // Fade(0) (or a count that is no number) fades at once: the wait ends at the next frame.
    FadeStep = n > 0 ? 1.0f / float(n) : 1.0f;
    Cursor.isCursorHidden = 1;
    return FUNC_STOP;
}

int QDX9_Cube_func::F_UnFade(char* parm0, char*, char*, char*)
{
    const int n = std::atoi(parm0);
    StepTimer.Arm(n, 60.0f);
    isUnFade = 1;
    isFade = 0;
    FadeStep = n > 0 ? 1.0f / float(n) : 1.0f;
    Cursor.isCursorHidden = 1;
    // The picture starts black.
    ShaderColor[0] = ShaderColor[1] = ShaderColor[2] = ShaderColor[3] = 0.0f;
    return FUNC_STOP;
}

int QDX9_Cube_func::F_if(char* parm0, char*, char*, char*)
{
    const int n = Curr_Line_Num;
    QScriptBlockClass* body = RunScript->GetScript("if", n);
    if (!body) {
        WriteLog("Run_Script() : <<if()>> Error - \"RunScript->GetScript(\"if\",%d)\" == NULL!!\n", n);
        return FUNC_NEXT;
    }
    // An else stands on the line right after its if.
    QScriptBlockClass* alternative = RunScript->GetScript("else", n + 1);
    if (ScriptManager.CheckConditions(parm0)) {
        if (alternative) alternative->isRunElse = 0;
        body->pReturnScript = RunScript;
        RunScript = body;
        body->nCurrLine = 0;
        return FUNC_RERUN;
    }
    if (alternative) alternative->isRunElse = 1;
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_else(char*, char*, char*, char*)
{
    const int n = Curr_Line_Num;
    QScriptBlockClass* body = RunScript->GetScript("else", n);
    if (!body) {
        WriteLog("Run_Script() : <<else>> Error - \"RunScript->GetScript(\"else\",%d)\" == NULL!!\n", n);
        return FUNC_NEXT;
    }
    if (!body->isRunElse) return FUNC_NEXT;
    body->pReturnScript = RunScript;
    RunScript = body;
    body->nCurrLine = 0;
    return FUNC_RERUN;
}

// A word of another command can share the key of a statement ("Z" has that of "--"); a
// line without the statement's operator changes nothing.

int QDX9_Cube_func::F_Decrement(char*, char*, char*, char*)
{
    const std::string line = Run_Script_line;
    const size_t at = line.find("--");
    if (at == std::string::npos) return FUNC_NEXT;
    ScriptManager.SetVariable(line.substr(0, at).c_str(), line.c_str() + at, nullptr);
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Increment(char*, char*, char*, char*)
{
    const std::string line = Run_Script_line;
    const size_t at = line.find("++");
    if (at == std::string::npos) return FUNC_NEXT;
    ScriptManager.SetVariable(line.substr(0, at).c_str(), line.c_str() + at, nullptr);
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Subtract(char*, char*, char*, char*)
{
    std::string left, right;
    if (!SplitStatement(Run_Script_line, "-=", left, right)) return FUNC_NEXT;
    if (!right.empty() && right[0] == '=') right.erase(0, 1);
    ScriptManager.SetVariable(left.c_str(), right.c_str(), "-=");
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Add(char*, char*, char*, char*)
{
    std::string left, right;
    if (!SplitStatement(Run_Script_line, "+=", left, right)) return FUNC_NEXT;
    if (!right.empty() && right[0] == '=') right.erase(0, 1);
    ScriptManager.SetVariable(left.c_str(), right.c_str(), "+=");
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Assign(char*, char*, char*, char*)
{
    // '}' (a brace after no if or else) has the key of this statement and no '='.
    std::string left, right;
    if (!SplitStatement(Run_Script_line, "=", left, right)) return FUNC_NEXT;
    if (QStr_FindNoCase(left.c_str(), "Predmet.") && QStr_CmpNoCase(right.c_str(), "ACTIVE") == 0) {
        ActivatePredmet(left.c_str() + left.rfind('.') + 1);
        return FUNC_NEXT;
    }
    ScriptManager.SetVariable(left.c_str(), right.c_str(), nullptr);
    return FUNC_NEXT;
}
