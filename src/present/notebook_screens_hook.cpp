/*
 * Hands the enabled screen numbers to the notebook, whose Show() reads them.
 */
#include "present/cube.h"

void QDX9_Cube::SetEnabledNoteBookScreens(const QNumsArrayClass& screens)
{
    NoteBook.EnabledScreenNums.Copy(screens);
}
