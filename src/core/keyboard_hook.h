// The low-level keyboard procedure that the program entry installs at start-up and the
// screen loaders install again when it is missing. Defined with the program entry.
#pragma once
#include "platform/win32/window.h"

LRESULT KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
