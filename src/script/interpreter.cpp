#include "core/globals.h"
#include "core/log.h"
#include "core/util/str_utils.h"
#include "platform/win32/file_system.h"
#include "script/command_word.h"
#include "script/cube_func.h"

#include <algorithm>
#include <vector>

namespace {

// The argument buffers hold at least what the commands have always been given.
constexpr size_t kArgumentSize = 252;

}  // namespace

void QDX9_Cube_func::Run_Script()
{
    OldNoteBookScreenNums.Copy(NoteBook.EnabledScreenNums);
    if (!RunScript) return;
    const unsigned call = ++Run_Script_Calls;
    // The buffers belong to this call, so that a command that runs the interpreter again
    // keeps its own arguments.
    std::vector<char> args[4];

    for (;;) {
        // Read the running script and its position.
        Curr_Line_Num = RunScript->nCurrLine;
        bool reread = false;
        while (!reread) {
            const std::vector<std::string>& lines = RunScript->StrList.Lines;
            if (Curr_Line_Num < 0 || Curr_Line_Num >= int(lines.size())) break;

            RunScript->nCurrLine = Curr_Line_Num + 1;
            std::string& text = RunScript->StrList.CurrLineText;
            text = lines[size_t(Curr_Line_Num)];
            Run_Script_line = text.data();
            QStr_Get_Func_name(Run_Script_line, Curr_Func_Name);
            if (Glb::isDEBUG_SCRIPT)
                WriteLog("Run_Script(): Run_Script_line =  %s,Curr_Func_Name=%s\n", Run_Script_line,
                         Curr_Func_Name.c_str());
            if (Curr_Func_Name.empty()) {
                ++Curr_Line_Num;
                continue;
            }

            const int index = GetFuncNum(Curr_Func_Name);
            const size_t size = std::max(kArgumentSize, text.size() + 1);
            for (std::vector<char>& a : args)
                if (a.size() < size) a.resize(size);
            QStr_GetArgs(Run_Script_line, args[0].data(), args[1].data(), args[2].data(), args[3].data());

            const unsigned drops = RunScriptDrops;
            int result = (this->*FuncPtrArray[index])(args[0].data(), args[1].data(), args[2].data(), args[3].data());

            // A command that ran the interpreter again has handed the scripts to that run.
            if (Run_Script_Calls != call) return;
            // The scripts ended early (return, a missing label): a reloaded scene's state
            // still comes back, once, as when they run out.
            if (!RunScript) {
                RunPendingAfterLoad();
                return;
            }
            // The command emptied the scene of the running block: a new block took its place
            // (a scene load), which runs from where its loader put it.
            if (RunScriptDrops != drops && result != FUNC_STOP) result = FUNC_RERUN;

            if (result == FUNC_STOP) return;
            if (result == FUNC_RERUN)
                reread = true;
            else
                ++Curr_Line_Num;
        }
        if (reread) continue;

        // The running block has ended.
        if (!RunScript->pReturnScript && RunScript->isTemporary) {
            const bool returnsToExit =
                QStr_CmpNoCase(RunScript->Name.c_str(), "Puzzle105_Create_Vozvrat_Script") == 0;
            delete RunScript;
            RunScript = nullptr;
            if (!returnsToExit) return;
            QCellClass* exit = ScriptManager.Scene.Cells.GetCellByName("Exit_105_1");
            if (!exit) return;
            // Its first line brought the puzzle up and is not run again.
            RunScript = &exit->Script;
            RunScript->nCurrLine = 1;
            RunScript->pReturnScript = nullptr;
            continue;
        }
        if (RunScript->pReturnScript) {
            RunScript = RunScript->pReturnScript;
            continue;
        }

        // The top-level script has ended: motion made while it ran does not turn the view.
        RunScript = nullptr;
        if (Glb::DirectInputMouse) GetMouseState(&Glb::Mouse_dX, &Glb::Mouse_dY);
        Glb::Mouse_dX = Glb::Mouse_dY = 0;
        RunPendingAfterLoad();
        return;
    }
}

void QDX9_Cube_func::RunPendingAfterLoad()
{
    // Cleared first, so that it runs once even if what it restores runs scripts.
    if (pOnAfterLoad != &QDX9_Cube_AnimSound::RestoreStoredAfterLoad) return;
    pOnAfterLoad = nullptr;
    RestoreStoredAfterLoad();
}

int QDX9_Cube_func::InitScriptManager()
{
    // The steps of the levels below (the warm-up pass, the sound switches, the first screen
    // and its script) are those of the presentation level's own start; this level adds the
    // script trace.
    if (!QDX9_Cube::InitScriptManager()) return 0;
    // Only after the first script, so the menu's load script at start-up is not traced.
    if (IsGlobalTrue("DEBUG_SCRIPT")) Glb::isDEBUG_SCRIPT = 1;
    return 1;
}
