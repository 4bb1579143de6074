// Asks a window on an X display to close, as a window manager's close button does: the
// WM_DELETE_WINDOW message of the WM_PROTOCOLS the window takes part in.
#pragma once
#include <string>

bool AskWindowToClose(const std::string& display, const std::string& windowId);
