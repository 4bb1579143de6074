// The program entry, the window procedure and the system probes.
#pragma once
#include "core/keyboard_hook.h"
#include "platform/win32/window.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
LRESULT MainWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
int GetDXVersion();
int GetOSVersion();
