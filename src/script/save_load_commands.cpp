// The commands of the menu scripts that start a new game, save, step through the list of
// saves, load and delete the selected save, show and hide the confirmation dialog, and tell
// whether there is any save at all. The selection is StoredNum of StoreLoadInfo: the
// 1-based position of a save in the list, 0 for none.
#include "core/globals.h"
#include "core/log.h"
#include "media/video/avi_class.h"
#include "platform/win32/crt_files.h"
#include "platform/win32/file_api.h"
#include "present/menu.h"
#include "script/cube_func.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The list of saves, with the current directory left in the save directory; empty when
// there is none or no such directory.
std::vector<std::string> ListSavesIn(const std::string& baseDir)
{
    // The base directory is entered first because the next path is relative to the current one.
    crt::_chdir(baseDir.c_str());
    if (crt::_chdir(".\\Saved") != 0) return {};
    return QMenu_ListSaves();
}

}  // namespace

void QDX9_Cube_func::ShowSelectedSave(const std::vector<std::string>& saves)
{
    // The list must not be empty, since the upper limit would then lie below the lower one;
    // callers check this. The clamp also stops stepping at both ends: with 3 saves, 4 becomes 3
    // and 0 becomes 1, with no wrapping round.
    StoreLoadInfo.StoredNum = std::clamp(StoreLoadInfo.StoredNum, 1, int(saves.size()));
    const std::string path = ScriptManager.BaseDir + "\\Saved\\" + saves[size_t(StoreLoadInfo.StoredNum - 1)];
    Menu.PreviewTex.LoadFile(path.c_str(), nullptr);
    Get_FileTime(path.c_str(), Menu.SaveDateText);
}

int QDX9_Cube_func::F_NewGame(char*, char*, char*, char*)
{
    Sound.MP3Players.Clear();
    Sound.Sounds.Clear();
    Noise.Stop();
    // Setting the count to 0 empties the list of enabled screens, as its readers go by MaxElm.
    NoteBook.EnabledScreenNums.MaxElm = 0;
    NoteBook.CurrPage = 0;
    NoteBook.PageFileName.clear();
    StoreLoadInfo.Clear();
    StoreLoadInfo.StoredNum = 0;
    // The scene left with Escape belongs to the game that ends here.
    ESCInfo = QESCInfoStruct{};
    // Anything still due to run belongs to the old game as well, so it is dropped before the
    // script manager starts anew.
    pOnAfterLoad = nullptr;
    PendingRunScript = nullptr;
    ClickViewOffset = QClickViewOffsetStruct{};
    ScriptManager.New();
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Save(char*, char*, char*, char*)
{
    ScriptManager.Save(StoreLoadInfo);
    LoadPuzzle(".\\Puzzle_Menu");
    // The menu has been loaded by now, so the script that asked for the save is let go and does
    // not continue.
    RunScript = nullptr;
    return FUNC_STOP;
}

int QDX9_Cube_func::F_Pzl_Ld_Lft(char*, char*, char*, char*)
{
    const std::vector<std::string> saves = ListSavesIn(ScriptManager.BaseDir);
    if (saves.empty()) {
        // With no saves left the selection becomes 0, and from then on both step commands do
        // nothing until it is set elsewhere.
        StoreLoadInfo.StoredNum = 0;
        return FUNC_NEXT;
    }
    if (StoreLoadInfo.StoredNum == 0) return FUNC_NEXT;
    // From the first save this gives 0 for a moment, which ShowSelectedSave brings back to 1.
    --StoreLoadInfo.StoredNum;
    ShowSelectedSave(saves);
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Pzl_Ld_Rght(char*, char*, char*, char*)
{
    if (StoreLoadInfo.StoredNum == 0) return FUNC_NEXT;
    ++StoreLoadInfo.StoredNum;
    const std::vector<std::string> saves = ListSavesIn(ScriptManager.BaseDir);
    if (saves.empty()) {
        StoreLoadInfo.StoredNum = 0;
        return FUNC_NEXT;
    }
    ShowSelectedSave(saves);
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Load(char*, char*, char*, char*)
{
    // The script stops when the load succeeds; when it fails, the script goes on and can respond
    // in its next lines.
    return Load(FALSE) ? FUNC_STOP : FUNC_NEXT;
}

int QDX9_Cube_func::F_Pzl_Ld_Delete(char*, char*, char*, char*)
{
    if (StoreLoadInfo.StoredNum == 0) return FUNC_NEXT;
    std::vector<std::string> saves = ListSavesIn(ScriptManager.BaseDir);
    // The list is read from the disk at each command, so it may have become shorter than the
    // selection. This check keeps the index below inside it, an empty list included.
    if (StoreLoadInfo.StoredNum > int(saves.size())) {
        WriteLog("F_Pzl_Ld_Delete(): Error: StoreLoadInfo.StoredNum>Files.size()!!!\n");
        return FUNC_NEXT;
    }
    const std::string dds = ScriptManager.BaseDir + "\\Saved\\" + saves[size_t(StoreLoadInfo.StoredNum - 1)];
    DeleteFileA(dds.c_str());
    // A save is a pair of files with the same name. The last three characters are replaced, so
    // a.dds leads to a.str; this relies on an extension of three letters.
    DeleteFileA((dds.substr(0, dds.size() - 3) + "str").c_str());
    Menu.SaveDateText[0] = '\0';
    // The list is read again because the deleted name is still in the old one. The selection keeps
    // its number and so moves to the save that followed; after deleting the third of three, the
    // clamp selects the second.
    saves = ListSavesIn(ScriptManager.BaseDir);
    if (saves.empty()) {
        StoreLoadInfo.StoredNum = 0;
        Menu.PreviewTex.Load((ScriptManager.BaseDir + "\\Global\\House.bmp").c_str(), D3DFMT_A8R8G8B8, 0);
        return FUNC_NEXT;
    }
    ShowSelectedSave(saves);
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Pzl_Mnu_ShowConfrmDlg(char*, char*, char*, char*)
{
    const std::string path = ScriptManager.BaseDir + "\\Global\\a_LoadDeleteConfrmDlg.bik";
    // The animation is forgotten while its pointer is still valid, and then deleted. This also
    // covers a dialog that is already shown when the command comes again.
    ForgetAnimation(Menu.ConfrmDlgAnim);
    delete Menu.ConfrmDlgAnim;
    Menu.ConfrmDlgAnim = new QFon_AVIClass(0, path.c_str(), "", 0, 0, 0, nullptr, 0, 0);
    Menu.ConfrmDlgAnim->isEnded = 0;
    Menu.ConfrmDlgAnim->isSuspendQuery = 0;
    if (Menu.ConfrmDlgAnim->OpenError || !Menu.ConfrmDlgAnim->Video) {
        WriteLog("F_Pzl_Mnu_ShowConfrmDlg(): Error Open BINK: %s\n", path.c_str());
        // A dialog that does not open is removed at once, so ConfrmDlgAnim is either null or an
        // animation with a video.
        delete Menu.ConfrmDlgAnim;
        Menu.ConfrmDlgAnim = nullptr;
    }
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Pzl_Mnu_HideConfrmDlg(char*, char*, char*, char*)
{
    ForgetAnimation(Menu.ConfrmDlgAnim);
    delete Menu.ConfrmDlgAnim;
    Menu.ConfrmDlgAnim = nullptr;
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Pzl_Ld_Chk_LoadList(char*, char*, char*, char*)
{
    const bool any = !ListSavesIn(ScriptManager.BaseDir).empty();
    QVariableClass* flag = ScriptManager.Globals.Variables.GetVariableByName("isLoadListEmpty");
    if (!flag) {
        WriteLog("QDX9_Cube_func::F_Pzl_Ld_Chk_LoadList(): Error! Variable [isLoadListEmpty] not exist!!!\n");
        return FUNC_NEXT;
    }
    // The variable says that the list is empty, so its value is the opposite of any.
    flag->Set(any ? "FALSE" : "TRUE");
    return FUNC_NEXT;
}
