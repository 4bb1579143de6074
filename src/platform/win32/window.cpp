#include "platform/win32/window.h"

#include "platform/host/host.h"
#include "platform/host/keys.h"
#include "platform/win32/time.h"

#include <cstring>
#include <deque>
#include <map>
#include <string>

namespace {
// The host's key events carry virtual-key numbers of their own; they go out as wParam unchanged,
// so every code named here must be the host's number for that key.
constexpr int kKeyPairs[][2] = {
    {VK_LBUTTON, host::key::LButton},
    {VK_RBUTTON, host::key::RButton},
    {VK_MBUTTON, host::key::MButton},
    {VK_BACK, host::key::Back},
    {VK_TAB, host::key::Tab},
    {VK_RETURN, host::key::Return},
    {VK_SHIFT, host::key::Shift},
    {VK_CONTROL, host::key::Control},
    {VK_MENU, host::key::Menu},
    {VK_PAUSE, host::key::Pause},
    {VK_CAPITAL, host::key::Capital},
    {VK_ESCAPE, host::key::Escape},
    {VK_SPACE, host::key::Space},
    {VK_PRIOR, host::key::Prior},
    {VK_NEXT, host::key::Next},
    {VK_END, host::key::End},
    {VK_HOME, host::key::Home},
    {VK_LEFT, host::key::Left},
    {VK_UP, host::key::Up},
    {VK_RIGHT, host::key::Right},
    {VK_DOWN, host::key::Down},
    {VK_SNAPSHOT, host::key::Snapshot},
    {VK_INSERT, host::key::Insert},
    {VK_DELETE, host::key::Delete},
    {VK_LWIN, host::key::LWin},
    {VK_RWIN, host::key::RWin},
    {VK_APPS, host::key::Apps},
    {VK_NUMPAD0, host::key::Numpad0},
    {VK_MULTIPLY, host::key::Multiply},
    {VK_ADD, host::key::Add},
    {VK_SUBTRACT, host::key::Subtract},
    {VK_DECIMAL, host::key::Decimal},
    {VK_DIVIDE, host::key::Divide},
    {VK_F1, host::key::F1},
    {VK_F10, host::key::F10},
    {VK_F12, host::key::F12},
    {VK_NUMLOCK, host::key::NumLock},
    {VK_SCROLL, host::key::Scroll},
    {VK_LSHIFT, host::key::LShift},
    {VK_RSHIFT, host::key::RShift},
    {VK_LCONTROL, host::key::LControl},
    {VK_RCONTROL, host::key::RControl},
    {VK_LMENU, host::key::LMenu},
    {VK_RMENU, host::key::RMenu},
    {VK_OEM_1, host::key::Oem1},
    {VK_OEM_PLUS, host::key::OemPlus},
    {VK_OEM_COMMA, host::key::OemComma},
    {VK_OEM_MINUS, host::key::OemMinus},
    {VK_OEM_PERIOD, host::key::OemPeriod},
    {VK_OEM_2, host::key::Oem2},
    {VK_OEM_3, host::key::Oem3},
    {VK_OEM_4, host::key::Oem4},
    {VK_OEM_5, host::key::Oem5},
    {VK_OEM_6, host::key::Oem6},
    {VK_OEM_7, host::key::Oem7},
};
constexpr bool KeysAgree()
{
    for (const auto& pair : kKeyPairs)
        if (pair[0] != pair[1]) return false;
    return true;
}
static_assert(KeysAgree(), "a VK_ code differs from the host's key number");
}  // namespace

namespace {

struct WindowClass {
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
};

struct Window {
    std::string className;
    WNDPROC proc = nullptr;
    bool alive = false;
};

std::map<std::string, WindowClass> g_classes;
Window g_window;  // the one top-level window this system opens
std::deque<MSG> g_posted;
std::deque<MSG> g_input;
bool g_quitPosted = false;
int g_quitCode = 0;

HHOOK g_hook = nullptr;
HOOKPROC g_hookProc = nullptr;

// Fake handles: distinct, never dereferenced.
HWND kDesktop = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10010));
HINSTANCE kModule = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));
HMODULE kProbeLibrary = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x7000000));
HWND kForeignWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10020));

HWND OwnHandle() { return reinterpret_cast<HWND>(&g_window); }
Window* WindowOf(HWND h) { return h == OwnHandle() && g_window.alive ? &g_window : nullptr; }

std::string Lower(const char* s)
{
    std::string r = s ? s : "";
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    return m;
}

// The keyboard hook sees a key first; an event it swallows never becomes a message.
bool HookSwallows(const host::Event& e)
{
    if (!g_hookProc) return false;
    KBDLLHOOKSTRUCT k{};
    k.vkCode = DWORD(e.vk);
    k.scanCode = DWORD(e.scanCode);
    k.flags = (e.alt ? LLKHF_ALTDOWN : 0) | (e.kind == host::Event::KeyUp ? LLKHF_UP : 0) |
              (e.extended ? LLKHF_EXTENDED : 0);
    k.time = GetTickCount();
    UINT msg = e.alt ? (e.kind == host::Event::KeyDown ? WM_SYSKEYDOWN : WM_SYSKEYUP)
                     : (e.kind == host::Event::KeyDown ? WM_KEYDOWN : WM_KEYUP);
    return g_hookProc(HC_ACTION, msg, reinterpret_cast<LPARAM>(&k)) != 0;
}

// Moves what the host reports into the input queue as window messages.
void PumpHostEvents()
{
    host::Event e;
    while (host::PollEvent(e)) {
        HWND target = g_window.alive ? OwnHandle() : nullptr;
        switch (e.kind) {
        case host::Event::KeyDown:
        case host::Event::KeyUp: {
            if (HookSwallows(e)) break;
            if (!target) break;
            bool down = e.kind == host::Event::KeyDown;
            UINT msg = (e.alt && e.vk != VK_MENU) || e.vk == VK_F10 ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP)
                                                                    : (down ? WM_KEYDOWN : WM_KEYUP);
            LPARAM lp = 1 | (LPARAM(e.scanCode & 0xFF) << 16) | (e.alt ? (1L << 29) : 0) |
                        (down ? 0 : (3L << 30));
            g_input.push_back(MakeMessage(target, msg, WPARAM(e.vk), lp));
            break;
        }
        case host::Event::Close:
            if (target) g_input.push_back(MakeMessage(target, WM_CLOSE, 0, 0));
            break;
        case host::Event::FocusGained:
        case host::Event::FocusLost:
            if (target)
                g_input.push_back(MakeMessage(target, WM_ACTIVATEAPP, e.kind == host::Event::FocusGained, 0));
            break;
        case host::Event::None:
            break;
        }
    }
}

bool TakeFrom(std::deque<MSG>& queue, LPMSG msg, UINT removeMsg)
{
    if (queue.empty()) return false;
    *msg = queue.front();
    if (removeMsg & PM_REMOVE) queue.pop_front();
    return true;
}

// cp1252 text as UTF-8, for the host's message boxes (Latin-1 for the upper half).
std::string Utf8Of(const char* text)
{
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
        if (*p < 0x80) {
            out += char(*p);
        } else {
            out += char(0xC0 | (*p >> 6));
            out += char(0x80 | (*p & 0x3F));
        }
    }
    return out;
}

}  // namespace

BOOL PeekMessageA(LPMSG msg, HWND, UINT, UINT, UINT removeMsg)
{
    if (!msg) return FALSE;
    // Posted messages first, then input, then a quit request, as Windows orders them.
    if (TakeFrom(g_posted, msg, removeMsg)) return TRUE;
    PumpHostEvents();
    if (TakeFrom(g_input, msg, removeMsg)) return TRUE;
    if (g_quitPosted) {
        *msg = MakeMessage(nullptr, WM_QUIT, WPARAM(g_quitCode), 0);
        if (removeMsg & PM_REMOVE) g_quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg) return 0;
    Window* w = WindowOf(msg->hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = WindowOf(hWnd);
    if (!w || !w->proc) return 0;
    return w->proc(hWnd, msg, wParam, lParam);
}

LRESULT DefWindowProcA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == 0x73 /* F4 */) PostMessageA(hWnd, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd && !WindowOf(hWnd)) return FALSE;
    g_posted.push_back(MakeMessage(hWnd, msg, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    g_quitPosted = true;
    g_quitCode = exitCode;
}

HMODULE GetModuleHandleA(LPCSTR moduleName) { return moduleName ? nullptr : kModule; }

WORD RegisterClassExA(const WNDCLASSEXA* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    std::string name = Lower(wc->lpszClassName);
    if (g_classes.count(name)) return 0;
    g_classes[name] = WindowClass{wc->lpfnWndProc, wc->hInstance};
    return WORD(0xC000 + g_classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    std::string name = Lower(className);
    if (g_window.alive && Lower(g_window.className.c_str()) == name) return FALSE;
    return g_classes.erase(name) ? TRUE : FALSE;
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD, int, int, int, int, HWND, HMENU,
                     HINSTANCE, LPVOID)
{
    long result = 0;
    if (host::Fault("CreateWindowExA", &result)) return nullptr;
    auto it = g_classes.find(Lower(className));
    if (it == g_classes.end() || g_window.alive) return nullptr;
    if (!host::AcquireClassLock(Lower(className))) return nullptr;
    if (!host::CreateMainWindow(Utf8Of(windowName).c_str())) {
        host::ReleaseClassLock(Lower(className));
        return nullptr;
    }
    g_window.className = className;
    g_window.proc = it->second.proc;
    g_window.alive = true;
    SendMessageA(OwnHandle(), WM_CREATE, 0, 0);
    return OwnHandle();
}

BOOL ShowWindow(HWND hWnd, int) { return WindowOf(hWnd) ? TRUE : FALSE; }

BOOL DestroyWindow(HWND hWnd)
{
    Window* w = WindowOf(hWnd);
    if (!w) return FALSE;
    if (g_hook) host::SetKeyboardGrab(false);
    SendMessageA(hWnd, WM_DESTROY, 0, 0);
    w->alive = false;
    host::ReleaseClassLock(Lower(w->className.c_str()));
    host::DestroyMainWindow();
    // What was queued for the window goes with it.
    std::erase_if(g_posted, [hWnd](const MSG& m) { return m.hwnd == hWnd; });
    std::erase_if(g_input, [hWnd](const MSG& m) { return m.hwnd == hWnd; });
    return TRUE;
}

HWND GetDesktopWindow() { return kDesktop; }

HWND FindWindowA(LPCSTR className, LPCSTR)
{
    if (!className) return nullptr;
    std::string name = Lower(className);
    if (g_window.alive && Lower(g_window.className.c_str()) == name) return OwnHandle();
    return host::IsClassLockedElsewhere(name) ? kForeignWindow : nullptr;
}

BOOL IsWindow(HWND hWnd) { return WindowOf(hWnd) ? TRUE : FALSE; }

HCURSOR SetCursor(HCURSOR)
{
    ShowCursor(FALSE);
    return nullptr;
}

int ShowCursor(BOOL show)
{
    static int counter = 0;
    counter += show ? 1 : -1;
    return counter;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT)
{
    host::ShowMessageBox(Utf8Of(text).c_str(), Utf8Of(caption).c_str());
    return IDOK;
}

HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD)
{
    if (idHook != WH_KEYBOARD_LL || !proc || g_hook) return nullptr;
    if (host::Fault("SetWindowsHookExA")) return nullptr;
    g_hookProc = proc;
    g_hook = reinterpret_cast<HHOOK>(&g_hookProc);
    host::SetKeyboardGrab(true);
    return g_hook;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    if (!hook || hook != g_hook) return FALSE;
    g_hook = nullptr;
    g_hookProc = nullptr;
    host::SetKeyboardGrab(false);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) { return 0; }

SHORT GetAsyncKeyState(int vKey)
{
    // Control, Shift and Alt answer for either key.
    return host::IsKeyDown(vKey) ? SHORT(0x8000) : SHORT(0);
}

BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    if (!info) return FALSE;
    DWORD size = info->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) return FALSE;
    if (host::Fault("GetVersionExA")) return FALSE;
    std::memset(reinterpret_cast<char*>(info) + sizeof(DWORD), 0, size - sizeof(DWORD));
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 7601;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return TRUE;
}

HMODULE LoadLibraryA(LPCSTR fileName)
{
    if (!fileName || Lower(fileName) != "dpnhpast.dll") return nullptr;
    if (host::Fault("LoadLibraryA")) return nullptr;
    return kProbeLibrary;
}

BOOL FreeLibrary(HMODULE module) { return module == kProbeLibrary ? TRUE : FALSE; }
