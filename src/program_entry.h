// The program entry, the window procedure and the system probes.
#pragma once
#include "core/keyboard_hook.h"
#include "platform/win32/window.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
LRESULT MainWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
int GetDXVersion();
int GetOSVersion();
// The shut-down sequence that WinMain runs once on every way out of its guarded start-up:
// the Release chain, the window and the libraries closed, "Settings.ini" written.
void ShutDown();

// Why WinMain ended. WinMain answers 0 on every path, as the game always did; it records the
// reason here, and main tells the shell: one line on stderr and the exit status.
struct ProgramEndStruct {
    enum How { Normal, SecondInstance, StartUpFailed, RenderFailed } how = Normal;
    const char* step = "";  // the start-up step that failed
};
extern ProgramEndStruct ProgramEnd;
// Prints the line of the recorded end (nothing for a normal one) and answers the exit status.
int ReportProgramEnd();
