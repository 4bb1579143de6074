/*
 * Starts the game, runs its message loop and closes it down. WinMain first makes two checks that
 * need no clean-up, the DirectX probe and the search for a running instance. RunGuarded then
 * brings up COM, window, sound, input and Direct3D in that order and loops until WM_QUIT; ShutDown
 * follows whichever way it returns. Early ends are recorded in ProgramEnd, which ReportProgramEnd
 * turns into a line on stderr and an exit status.
 */
#include "program_entry.h"
#include "core/util/file_utils.h"

#include "core/globals.h"
#include "core/log.h"
#include "platform/avifile/vfw.h"
#include "platform/win32/com.h"
#include "platform/win32/crt_files.h"
#include "platform/win32/time.h"
#include "script/cube_func.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Also the mark by which a second start finds the first: FindWindowA searches for this class, so
// registration and both searches must use the same name.
const char* const kWindowClass = "Velm_Window_Class";
const char* const kWindowTitle = "Velm: Haus der Uhren";

void EndedAt(ProgramEndStruct::How how, const char* step)
{
    // Only the pointer is kept, so step must outlive the call; the callers pass string literals.
    ProgramEnd.how = how;
    ProgramEnd.step = step;
}

}  // namespace

// Everything after the guarded section's start runs this once on the way out.
void ShutDown()
{
    WriteLog("\nWinMain(): __finally Start\n");
    // The engine is released first, while the window and COM that its objects may depend on still
    // exist.
    Quest_3D.QDX9_Cube::Release();
    WriteLog("WinMain(): __finally : after Release();\n");
    // The value 6 is what GetOSVersion answers for the NT family. After a start that ended before
    // a hook was set there is no handle, and nothing to remove.
    if (Glb::OSVersion == 6 && Glb::hKeyboardHook) {
        UnhookWindowsHookEx(Glb::hKeyboardHook);
        Glb::hKeyboardHook = nullptr;
    }
    DestroyWindow(Glb::hWnd);
    PostQuitMessage(0);
    // A window class can be unregistered only once its windows are gone, hence after
    // DestroyWindow.
    UnregisterClassA(kWindowClass, Glb::hInstance);
    // AVIFile and COM are closed in the reverse of the order in which RunGuarded opened them.
    AVIFileExit();
    CoUninitialize();
    Quest_3D.StoreSettins();
    WriteLog("WinMain(): __finally End\n\n");
}

namespace {

// The guarded start-up and the message loop; every return leads to the shut-down.
void RunGuarded()
{
    // The one failure that does not return: the process ends here with status 1, without ShutDown
    // and without an entry in ProgramEnd.
    if (FAILED(CoInitialize(nullptr))) std::exit(1);
    AVIFileInit();
    Quest_3D.LoadSettins();

    if (!Quest_3D.CreateAppWindow(Glb::ResolutionNum)) {
        WriteLog("WinMain(): Quest_3D.CreateAppWindow() == FALSE\n");
        EndedAt(ProgramEndStruct::StartUpFailed, "the window could not be created");
        return;
    }
    SetCursor(nullptr);

    if (!Quest_3D.InitDirectSound()) {
        WriteLog("WinMain(): Error initializing DirectSound\n");
        MessageBoxA(nullptr, "Fehler bei Initialisierung von DirectSound.", "DirectSound-Fehler", MB_OK);
        EndedAt(ProgramEndStruct::StartUpFailed, "the sound (DirectSound) could not be started");
        return;
    }
    // InitDirectInput answers 0 for success, the reverse of the steps around it.
    if (Quest_3D.InitDirectInput() != 0) {
        WriteLog("WinMain(): Error initializing DirectInput\n");
        MessageBoxA(nullptr, "Fehler bei Initialisierung von DirectInput.", "DirectInput-Fehler", MB_OK);
        EndedAt(ProgramEndStruct::StartUpFailed, "the mouse input (DirectInput) could not be started");
        return;
    }
    if (!Quest_3D.CreateDirect3D()) {
        WriteLog("WinMain(): Error creating Direct3D\n");
        MessageBoxA(nullptr, "Fehler bei Erstellung von Direct3D.", "Erstellungsfehler Direct3D", MB_OK);
        EndedAt(ProgramEndStruct::StartUpFailed, "Direct3D could not be created");
        return;
    }
    if (!Quest_3D.InitDirect3DDevice(Glb::ResolutionNum, Glb::ScreenBitsNum)) {
        WriteLog("WinMain(): Error initializing Direct3D Device\n");
        EndedAt(ProgramEndStruct::StartUpFailed, "no display mode could be set up (Direct3D device)");
        return;
    }
    Glb::OSVersion = GetOSVersion();
    Quest_3D.QDX9_Cube::Init();
    Quest_3D.QDX9_Cube::PlayLogoAnimation();
    if (!Quest_3D.QDX9_Cube_func::InitScriptManager()) {
        EndedAt(ProgramEndStruct::StartUpFailed, "the game could not be started (InitScriptManager); is this a game directory?");
        return;
    }

    MSG msg{};
    msg.message = 0;
    // Waiting messages go first; a frame is drawn only when the queue is empty. WM_QUIT arrives
    // through PeekMessageA like any other message and ends the loop at the next test, with
    // ProgramEnd still Normal.
    while (msg.message != WM_QUIT) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else if (!Quest_3D.Render()) {
            // Written into the local message instead of being posted, which is enough to end the
            // loop without another frame.
            msg.message = WM_QUIT;
            WriteLog("WinMain(): while(1): Render() == FALSE!!! msg.message=WM_QUIT !!! Exit!!!\n");
            EndedAt(ProgramEndStruct::RenderFailed, "");
        }
    }
}

}  // namespace

ProgramEndStruct ProgramEnd;

// The shell learns what the log says: a start that ended early or a lost display is no
// success, though WinMain answers 0 for it.
int ReportProgramEnd()
{
    // The slashes are turned in a copy, so the name used for the log file itself does not change.
    std::string log = Glb::LogFileName;
    for (char& c : log)
        if (c == '\\') c = '/';
    switch (ProgramEnd.how) {
    case ProgramEndStruct::Normal:
        return 0;
    case ProgramEndStruct::SecondInstance:
        std::fprintf(stderr, "velm: another instance runs on this display; this start ended at once (log: %s)\n",
                     log.c_str());
        return 1;
    case ProgramEndStruct::StartUpFailed:
        std::fprintf(stderr, "velm: the start-up failed: %s (log: %s)\n", ProgramEnd.step, log.c_str());
        return 1;
    case ProgramEndStruct::RenderFailed:
        std::fprintf(stderr, "velm: the display was lost and could not be set up again (log: %s)\n", log.c_str());
        return 1;
    }
    // Reached only with a value outside the enum, which counts as a failure.
    return 1;
}

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    WriteLog("WinMain(): VELM French ver ");
    WriteLog("1.04");
    WriteLog(" DBG ");
    WriteLog("2.00");
    WriteLog(" [04/11/11]");
    WriteLog("\n");

    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[64];
    std::snprintf(date, sizeof date, "%04u/%02u/%02u[%02u:%02u]", unsigned(now.wYear), unsigned(now.wMonth),
                  unsigned(now.wDay), unsigned(now.wHour), unsigned(now.wMinute));
    WriteLog("Start Date&Time: %s\n", date);

    // 0x801 stands for version 8.1, the one value besides 0 that GetDXVersion answers.
    if (GetDXVersion() < 0x801) {
        MessageBoxA(nullptr, "Erfordert DirectX 8.1 oder h\xF6her.", "Versionsfehler DirectX", MB_OK);
        EndedAt(ProgramEndStruct::StartUpFailed, "the DirectX probe failed");
        return 0;
    }
    // Returns before RunGuarded, so ShutDown does not run and this second start does not write the
    // settings.
    if (FindWindowA(kWindowClass, nullptr)) {
        WriteLog("WinMain(): FindWindow(\"Velm_Window_Class\",NULL) == TRUE!!! Exit!!!\n");
        EndedAt(ProgramEndStruct::SecondInstance, "");
        return 0;
    }
    WriteLog("Log file         :[%s]\n", Glb::LogFileName);

    RunGuarded();
    ShutDown();
    return 0;
}

LRESULT MainWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The game sees each message first, and its answer 0 means that the message is dealt with. Any
    // other answer passes it on to the handling below.
    if (Quest_3D.OnWindowMessage(msg, wParam, lParam) == 0) return 0;
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

BOOL QDX9_Cube_Core::CreateAppWindow(int resolutionNum)
{
    WriteLog("QDX9_Cube_Core::CreateAppWindow(): pred FindWindow(): time = %f;\n", double(Get_Time()));
    // Asked again, since another start may have made its window after WinMain looked. It has to
    // come before this process creates its own window of that class, which the search would find.
    if (FindWindowA(kWindowClass, nullptr)) {
        WriteLog("QDX9_Cube_Core::CreateAppWindow(): FindWindow(\"Velm_Window_Class\",NULL) == TRUE!!! Exit!!!\n");
        return FALSE;
    }
    Glb::ResolutionNum = resolutionNum;
    // The directory the program was started in becomes the game directory. If it cannot be read,
    // or does not fit into 300 characters with its terminator, GameDir is left empty.
    if (!crt::_getcwd(GameDir, 300)) GameDir[0] = 0;
    SetProgramGameDir(GameDir);

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_CLASSDC;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kWindowClass;
    RegisterClassExA(&wc);
    Glb::hInstance = wc.hInstance;

    const int index = Glb::ResolutionIndex(resolutionNum);
    // A popup window without a border at the screen's corner, in the size that belongs to the
    // chosen resolution.
    Glb::hWnd = CreateWindowExA(0, kWindowClass, kWindowTitle, WS_POPUP, 0, 0, Glb::ScreenWidths[index],
                                Glb::ScreenHeights[index], GetDesktopWindow(), nullptr, wc.hInstance, nullptr);
    if (!Glb::hWnd) return FALSE;
    ShowWindow(Glb::hWnd, SW_SHOWNORMAL);
    WriteLog("QDX9_Cube_Core::CreateAppWindow():    Success\n");
    return TRUE;
}

int GetDXVersion()
{
    // The presence of this one library stands for DirectX 8.1; no version number is read. The
    // library is let go at once, as only its existence matters.
    HMODULE library = LoadLibraryA("dpnhpast.dll");
    if (!library) {
        WriteLog("Couldn't LoadLibrary dpnhpast.dll\n");
        WriteLog("This version of DirectX < 8.1!!!\n");
        return 0;
    }
    FreeLibrary(library);
    return 0x801;
}

int GetOSVersion()
{
    OSVERSIONINFOEXA info{};
    // The call checks this size to know which structure it got. A system that does not accept the
    // extended one is asked again with the older, shorter one, which has the same leading fields.
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) {
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) {
            WriteLog("GetOSVersion(): Unknown Operation System\n");
            return 0;
        }
    }
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        WriteLog("GetOSVersion(): Microsoft Windows NT product family\n");
        return 6;
    }
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && info.dwMajorVersion == 4) {
        if (info.dwMinorVersion == 0) {
            WriteLog("GetOSVersion(): Microsoft Windows 95\n");
            return 1;
        }
        if (info.dwMinorVersion == 10) {
            WriteLog("GetOSVersion(): Microsoft Windows 98\n");
            // Second Edition has the same version numbers as the first Windows 98; the letter A in
            // this text tells them apart.
            if (info.szCSDVersion[1] == 'A') {
                WriteLog("SE\n");
                return 3;
            }
            return 2;
        }
        if (info.dwMinorVersion == 90) {
            WriteLog("GetOSVersion(): Microsoft Windows Millennium Edition\n");
            return 4;
        }
    }
    return 0;
}

LRESULT KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    // Returning 1 swallows the key. That blocks Ctrl+Esc, Alt+Tab, Alt+Esc and both Windows keys,
    // which would take the player out of the game. Other keys go on to the next hook.
    if (code == HC_ACTION) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        // The hook's flags report Alt but not Ctrl, so the state of Ctrl has to be asked for
        // separately.
        bool ctrlDown = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
        bool altDown = (key->flags & LLKHF_ALTDOWN) != 0;
        if ((key->vkCode == VK_ESCAPE && ctrlDown) || (key->vkCode == VK_TAB && altDown) ||
            (key->vkCode == VK_ESCAPE && altDown) || key->vkCode == VK_LWIN || key->vkCode == VK_RWIN)
            return 1;
    }
    return CallNextHookEx(Glb::hKeyboardHook, code, wParam, lParam);
}
