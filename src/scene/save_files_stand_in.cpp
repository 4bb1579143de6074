// The save-game files are not written or read yet: a save is never written and a load finds
// nothing, so the caller shows the main menu. This file goes when they come.
#include "core/placeholder.h"
#include "scene/script_manager.h"

int QScriptManagerClass::Save(QStoreLoadInfoStruct&)
{
    PlaceholderStep("QScriptManagerClass::Save");
    return 0;
}

int QScriptManagerClass::Load(QStoreLoadInfoStruct&)
{
    PlaceholderStep("QScriptManagerClass::Load");
    return 0;
}
