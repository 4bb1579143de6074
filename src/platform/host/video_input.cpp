#include "platform/host/host.h"
#include "platform/host/test_controls.h"
#include "platform/host/keys.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dlfcn.h>

namespace host {
namespace {

SDL_Window* g_window = nullptr;
bool g_windowHidden = false;
SDL_GLContext g_gl = nullptr;
bool g_videoStarted = false;
bool g_keys[256] = {};
bool g_buttons[3] = {};
int g_motionX = 0, g_motionY = 0;
bool g_focus = true;
bool g_recordBoxes = false;
std::vector<std::pair<std::string, std::string>> g_boxes;

struct QueuedInput {
    enum Kind { Key, Close, Focus, MouseButton } kind;
    int a = 0, b = 0;
    bool flag = false;
};
std::deque<QueuedInput> g_queued;

// A window destroyed from outside (the window manager, xdotool windowclose) must reach the
// game as a close, and the requests that still name it (the next swap, the hide at shut-down)
// must not end the process through Xlib's default error handler.
bool g_windowGone = false;
bool g_goneReported = false;
#if defined(SDL_VIDEO_DRIVER_X11)
using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
XErrorHandlerFn g_previousXErrorHandler = nullptr;
Window g_xWindow = 0;

int OnXError(Display* display, XErrorEvent* error)
{
    if (g_xWindow && error->resourceid == g_xWindow) g_windowGone = true;
    if (g_windowGone) return 0;
    return g_previousXErrorHandler ? g_previousXErrorHandler(display, error) : 0;
}

// The window manager may also kill the connection itself (XKillClient): Xlib then exits the
// process unless the exit handler returns. The connection is dead, so the window is gone.
int OnXConnectionLost(Display*)
{
    g_windowGone = true;
    return 0;
}
void OnXConnectionLostExit(Display*, void*) { g_windowGone = true; }

// Xlib is SDL's, loaded by SDL itself: the handler goes in through the loaded library, so
// the program links no X library of its own.
void WatchX11Window(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using SetHandlerFn = XErrorHandlerFn (*)(XErrorHandlerFn);
    auto setHandler = reinterpret_cast<SetHandlerFn>(dlsym(xlib, "XSetErrorHandler"));
    using SetIOHandlerFn = XIOErrorHandler (*)(XIOErrorHandler);
    auto setIOHandler = reinterpret_cast<SetIOHandlerFn>(dlsym(xlib, "XSetIOErrorHandler"));
    using SetIOExitHandlerFn = void (*)(Display*, XIOErrorExitHandler, void*);
    auto setIOExitHandler = reinterpret_cast<SetIOExitHandlerFn>(dlsym(xlib, "XSetIOErrorExitHandler"));
    dlclose(xlib);
    if (!setHandler) return;
    g_xWindow = info.info.x11.window;
    g_previousXErrorHandler = setHandler(OnXError);
    // Older Xlib has no exit handler: there a killed connection still ends the process.
    if (setIOHandler && setIOExitHandler) {
        setIOHandler(OnXConnectionLost);
        setIOExitHandler(info.info.x11.display, OnXConnectionLostExit, nullptr);
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool IsDestroyOfMainWindow(const SDL_Event& e)
{
    if (!e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    return x.type == DestroyNotify && g_xWindow && x.xdestroywindow.window == g_xWindow;
}
#else
void WatchX11Window(SDL_Window*) {}
bool IsDestroyOfMainWindow(const SDL_Event&) { return false; }
#endif

// The first report of a window gone from outside, whether the destroy event or an error
// about the window came first.
bool TakeWindowGone(Event& event)
{
    if (!g_windowGone || g_goneReported) return false;
    g_goneReported = true;
    event = Event{};
    event.kind = Event::Close;
    return true;
}

int VirtualKeyOf(SDL_Keycode key, SDL_Scancode scan)
{
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return key::F1 + (key - SDLK_F1);
    if (scan >= SDL_SCANCODE_KP_1 && scan <= SDL_SCANCODE_KP_9) return key::Numpad0 + 1 + (scan - SDL_SCANCODE_KP_1);
    switch (key) {
    case SDLK_ESCAPE: return key::Escape;
    case SDLK_TAB: return key::Tab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return key::Return;
    case SDLK_BACKSPACE: return key::Back;
    case SDLK_SPACE: return key::Space;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return key::Shift;
    case SDLK_LCTRL: case SDLK_RCTRL: return key::Control;
    case SDLK_LALT: case SDLK_RALT: return key::Menu;
    case SDLK_LGUI: return key::LWin;
    case SDLK_RGUI: return key::RWin;
    case SDLK_APPLICATION: return key::Apps;
    case SDLK_PAUSE: return key::Pause;
    case SDLK_CAPSLOCK: return key::Capital;
    case SDLK_PAGEUP: return key::Prior;
    case SDLK_PAGEDOWN: return key::Next;
    case SDLK_END: return key::End;
    case SDLK_HOME: return key::Home;
    case SDLK_LEFT: return key::Left;
    case SDLK_UP: return key::Up;
    case SDLK_RIGHT: return key::Right;
    case SDLK_DOWN: return key::Down;
    case SDLK_PRINTSCREEN: return key::Snapshot;
    case SDLK_INSERT: return key::Insert;
    case SDLK_DELETE: return key::Delete;
    case SDLK_KP_0: return key::Numpad0;
    case SDLK_KP_MULTIPLY: return key::Multiply;
    case SDLK_KP_PLUS: return key::Add;
    case SDLK_KP_MINUS: return key::Subtract;
    case SDLK_KP_PERIOD: return key::Decimal;
    case SDLK_KP_DIVIDE: return key::Divide;
    case SDLK_NUMLOCKCLEAR: return key::NumLock;
    case SDLK_SCROLLLOCK: return key::Scroll;
    case SDLK_SEMICOLON: return key::Oem1;
    case SDLK_EQUALS: return key::OemPlus;
    case SDLK_COMMA: return key::OemComma;
    case SDLK_MINUS: return key::OemMinus;
    case SDLK_PERIOD: return key::OemPeriod;
    case SDLK_SLASH: return key::Oem2;
    case SDLK_BACKQUOTE: return key::Oem3;
    case SDLK_LEFTBRACKET: return key::Oem4;
    case SDLK_BACKSLASH: return key::Oem5;
    case SDLK_RIGHTBRACKET: return key::Oem6;
    case SDLK_QUOTE: return key::Oem7;
    default: return 0;
    }
}

void SetKey(int vk, bool down)
{
    if (vk > 0 && vk < 256) g_keys[vk] = down;
}

bool TakeQueued(Event& event)
{
    while (!g_queued.empty()) {
        QueuedInput in = g_queued.front();
        g_queued.pop_front();
        switch (in.kind) {
        case QueuedInput::Key:
            event = Event{};
            event.kind = in.b ? Event::KeyDown : Event::KeyUp;
            event.vk = in.a;
            event.alt = in.flag || g_keys[key::Menu];
            SetKey(in.a, in.b != 0);
            return true;
        case QueuedInput::Close:
            event = Event{};
            event.kind = Event::Close;
            return true;
        case QueuedInput::Focus:
            g_focus = in.flag;
            event = Event{};
            event.kind = in.flag ? Event::FocusGained : Event::FocusLost;
            return true;
        case QueuedInput::MouseButton:
            // Buttons are state, as the system's button events are: no event of their own.
            if (in.a >= 0 && in.a < 3) g_buttons[in.a] = in.b != 0;
            continue;
        }
    }
    return false;
}

void SayNoDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string named;
    if (x11 && *x11) named += std::string("DISPLAY=") + x11;
    if (wayland && *wayland) named += std::string(named.empty() ? "" : ", ") + "WAYLAND_DISPLAY=" + wayland;
    if (named.empty())
        std::fprintf(stderr, "velm: no display to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set "
                             "(SDL_VIDEODRIVER=offscreen runs without one, showing nothing)\n");
    else
        std::fprintf(stderr, "velm: no display to open a window on: %s does not answer "
                             "(SDL_VIDEODRIVER=offscreen runs without one, showing nothing)\n", named.c_str());
}

}  // namespace

bool StartVideo()
{
    if (g_videoStarted) return true;
    SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "velm: SDL video: %s\n", SDL_GetError());
        SayNoDisplay();
        return false;
    }
    // SDL falls back to a driver without a screen when no display answers; a game running
    // there would look hung. Those drivers serve only whoever asks for them by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
        !(asked && std::strstr(asked, driver))) {
        SayNoDisplay();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    g_videoStarted = true;
    return true;
}

SDL_Window* CreateMainWindow(const char* title)
{
    if (g_window && !g_windowHidden) return g_window;
    if (g_window) {
        // A window closed earlier comes back: its GL context lives on in it.
        SDL_SetWindowTitle(g_window, title);
        SDL_ShowWindow(g_window);
        g_windowHidden = false;
        g_focus = true;
        return g_window;
    }
    if (!StartVideo()) return nullptr;
    SDL_DisplayMode desktop{};
    int w = 1024, h = 768;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        w = desktop.w;
        h = desktop.h;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    g_window = SDL_CreateWindow(title, 0, 0, w, h,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_SHOWN);
    if (!g_window) std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
    if (g_window) WatchX11Window(g_window);
    g_windowHidden = false;
    g_focus = true;
    return g_window;
}

// The window of a closed game only hides: the Direct3D device, released after the window
// is gone (as the shut-down does), still needs the GL context that lives in it.
void DestroyMainWindow()
{
    if (g_window && !g_windowGone) SDL_HideWindow(g_window);
    g_windowHidden = true;
}

SDL_Window* MainWindow() { return g_window; }
bool MainWindowGone() { return g_windowGone; }

void* GLContext()
{
    if (g_gl) return g_gl;
    if (!g_window) return nullptr;
    g_gl = SDL_GL_CreateContext(g_window);
    if (!g_gl) std::fprintf(stderr, "SDL GL context: %s\n", SDL_GetError());
    return g_gl;
}

void DestroyGLContext()
{
    if (g_gl) SDL_GL_DeleteContext(g_gl);
    g_gl = nullptr;
}

void SetKeyboardGrab(bool on)
{
    if (g_window) SDL_SetWindowKeyboardGrab(g_window, on ? SDL_TRUE : SDL_FALSE);
}

void ShowMessageBox(const char* text, const char* caption)
{
    if (g_recordBoxes) {
        g_boxes.emplace_back(text, caption);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (g_videoStarted)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, g_window);
}

bool PollEvent(Event& event)
{
    // Every turn of the message loop passes here: the streaming sounds are fed on it.
    ServiceAudio();
    if (TakeQueued(event)) return true;
    if (!g_videoStarted) return false;
    if (TakeWindowGone(event)) return true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_SYSWMEVENT:
            if (IsDestroyOfMainWindow(e)) g_windowGone = true;
            if (TakeWindowGone(event)) return true;
            break;
        case SDL_QUIT:
            event = Event{};
            event.kind = Event::Close;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                event = Event{};
                event.kind = Event::Close;
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                g_focus = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                event = Event{};
                event.kind = g_focus ? Event::FocusGained : Event::FocusLost;
                return true;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int vk = VirtualKeyOf(e.key.keysym.sym, e.key.keysym.scancode);
            if (!vk) break;
            bool down = e.type == SDL_KEYDOWN;
            SetKey(vk, down);
            event = Event{};
            event.kind = down ? Event::KeyDown : Event::KeyUp;
            event.vk = vk;
            event.scanCode = e.key.keysym.scancode;
            event.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            return true;
        }
        case SDL_MOUSEMOTION:
            g_motionX += e.motion.xrel;
            g_motionY += e.motion.yrel;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                  : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b >= 0) g_buttons[b] = e.type == SDL_MOUSEBUTTONDOWN;
            break;
        }
        default:
            break;
        }
    }
    return false;
}

bool IsKeyDown(int vk)
{
    if (vk == key::LButton) return g_buttons[0];
    if (vk == key::RButton) return g_buttons[1];
    if (vk == key::MButton) return g_buttons[2];
    return vk > 0 && vk < 256 && g_keys[vk];
}

void TakeMouseMotion(int& dx, int& dy)
{
    // Motion that SDL has reported but nobody has polled yet belongs to this read too.
    if (g_videoStarted) SDL_PumpEvents();
    dx = g_motionX;
    dy = g_motionY;
    g_motionX = g_motionY = 0;
}

bool IsMouseButtonDown(int button) { return button >= 0 && button < 3 && g_buttons[button]; }
bool HasFocus() { return g_focus; }

bool SetRelativeMouse(bool on)
{
    if (!g_videoStarted) return false;
    return SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0;
}

namespace test {

void PushKey(int vk, bool down, bool alt) { g_queued.push_back({QueuedInput::Key, vk, down ? 1 : 0, alt}); }
// Mouse input is state, read by the DirectInput mouse: it takes effect at once.
void PushMouseMotion(int dx, int dy)
{
    g_motionX += dx;
    g_motionY += dy;
}
void PushMouseButton(int button, bool down)
{
    if (button >= 0 && button < 3) g_buttons[button] = down;
}
void QueueMouseButton(int button, bool down)
{
    g_queued.push_back({QueuedInput::MouseButton, button, down ? 1 : 0, false});
}
void PushClose() { g_queued.push_back({QueuedInput::Close, 0, 0, false}); }
void PushFocus(bool gained) { g_queued.push_back({QueuedInput::Focus, 0, 0, gained}); }
void ClearInput()
{
    g_queued.clear();
    for (bool& k : g_keys) k = false;
    for (bool& b : g_buttons) b = false;
    g_motionX = g_motionY = 0;
    g_focus = true;
}

void RecordMessageBoxes(bool on) { g_recordBoxes = on; }
std::vector<std::pair<std::string, std::string>> TakeMessageBoxes()
{
    auto boxes = std::move(g_boxes);
    g_boxes.clear();
    return boxes;
}

}  // namespace test
}  // namespace host
