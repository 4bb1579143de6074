// The script model of the game: the base directory, the current scene and its cells, the
// global variables, the items with their pictures, the cursor's name and the remembered
// cell states of the visited scenes. It evaluates the variable statements and conditions
// of the scripts and loads scenes.
#pragma once
#include "core/pack/pack_scene_files.h"
#include "scene/cell.h"
#include "scene/global_settings.h"
#include "scene/predmet.h"
#include "scene/scena.h"
#include "scene/script_block.h"
#include "scene/store_load_info.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

struct QStoreLoadInfoStruct;

class QScriptManagerClass {
public:
    // Reads "GlobalSettings.def", "Predmets.prd" and "Predmets.psp" of the game in the
    // current directory, which it takes as the base directory and leaves as it found it.
    QScriptManagerClass();
    ~QScriptManagerClass();
    QScriptManagerClass(const QScriptManagerClass&) = delete;
    QScriptManagerClass& operator=(const QScriptManagerClass&) = delete;

    // 1 on success; the current directory is left in "Scenes\Predmets".
    int LoadGlobalANDPredmets();
    // A new game: variables and items read again, remembered scenes forgotten. Always 1.
    int New();
    // Loads the scene ".\" + name below "Scenes". 1 on success.
    int LoadScene(const char* path);
    // A variable statement: "Cell[name]", "Global.name" or "Predmet.name" on the left, the
    // value ("--", "++" or the right side) and the operator ("-=", "+=" or null). 0 when the
    // named cell, variable or item does not exist, else 1.
    int SetVariable(const char* left, const char* value, const char* op);
    // One condition; 1 with the truth in result when it could be evaluated, else 0.
    int CheckCondition(std::string& condition, int& result);
    // The condition of an if: atoms joined by "&&" and "||", evaluated left to right.
    int CheckConditions(const char* condition);
    // Remembers the Active and KILLED of the current scene's cells.
    void StoreScenaCellsCondition();
    // Puts the remembered states back onto the current scene's cells.
    void LoadScenaCellsCondition();
    // Writes a new save game (its text and its screenshot) in "Saved" from the record.
    // 1 when both files are in place (or the text alone, when the record has no
    // screenshot or it could not be written); 0, with nothing new listed, when the text
    // could not be written.
    int Save(QStoreLoadInfoStruct& info);
    // Reads the save selected by info.StoredNum back into the record, the globals, the
    // items and the remembered cells. 1 when it was read, 0 when it cannot be opened.
    int Load(QStoreLoadInfoStruct& info);

    // The remembered cells of the scene of that name (without regard to case), or null.
    QCellArrayClass* GetScenaCellsCondition(const char* name);
    int RememberedScenasCount() const { return int(ScenasCellsConditionsNames.Lines.size()); }

    std::string BaseDir;
    std::string CurrScene;
    QGlobalSetingsClass Globals;
    QScenaClass Scene;
    std::string CursorName;
    QPredmetArrayClass Predmets;
    QPackSceneFiles PredmetsSprites;
    int isLoadError = 1;
    // Slot i holds the remembered cells of the scene named by line i of the names. The list
    // grows with the scenes; it has no fixed number of slots.
    std::vector<std::unique_ptr<QCellArrayClass>> ScenasCellsConditions;
    QStrListStruct ScenasCellsConditionsNames;
    std::set<std::string> NoStoreScenas;

private:
    int FindScena(const std::string& name) const;
    QVariableClass* FindVariable(const char* left, int& kind);
};
