// The host: the one owner of SDL, the window, the GL context and the clock. The stand-ins
// of the platform layer are built on it; the engine never includes this header.
#pragma once
#include <cstdint>
#include <string>

struct SDL_Window;

namespace host {

// ---- Clock ----
// Nanoseconds since process start plus a fixed offset of 1000 s, so that times kept in
// float stay precise and "long ago" sentinels of 0 hold from the first frame on.
// Under the test clock (test_controls.h) the value moves only when a test or Sleep moves it.
std::int64_t ClockNanoseconds();
constexpr std::int64_t kClockOffsetNanoseconds = 1000LL * 1000000000LL;
// Sleeps for that long; under the test clock, advances it instead.
void SleepMilliseconds(std::uint32_t ms);

// ---- Video ----
// SDL's video and event subsystems, started once. The offscreen driver (a real GL context
// on Mesa, no X server) serves only when SDL_VIDEODRIVER asks for it: without a display this
// answers false, with a line on stderr, as it does when SDL cannot start.
bool StartVideo();
// The one main window: desktop full screen, at the desktop's size, GL capable.
SDL_Window* CreateMainWindow(const char* title);
// Hides the window: it and its GL context stay for the device and for the next window.
void DestroyMainWindow();
SDL_Window* MainWindow();
// Whether the window system destroyed the main window from outside (it then arrived as a
// Close event); nothing is drawn into it after that.
bool MainWindowGone();
// The GL 3.3 core context of the main window, made current on first use; null on failure.
void* GLContext();
void DestroyGLContext();
// Keyboard grab while the system keys are held by the game.
void SetKeyboardGrab(bool on);
// A message box with an OK button; with no display (or in tests) the text goes to stderr.
void ShowMessageBox(const char* text, const char* caption);

// ---- Input ----
struct Event {
    enum Kind { None, KeyDown, KeyUp, Close, FocusGained, FocusLost } kind = None;
    int vk = 0;            // the Windows virtual-key code of a key event
    int scanCode = 0;
    bool alt = false;      // Alt was down with the key
    bool extended = false;
};
// Takes the next event: first what the tests queued, then what SDL reports. Keeps the
// key, button, motion and focus state below up to date.
bool PollEvent(Event& event);
// Whether the Windows virtual key is down now (after the events taken so far).
bool IsKeyDown(int vk);
// The mouse motion summed since the last call (relative, unaccelerated), and clears it.
void TakeMouseMotion(int& dx, int& dy);
// Buttons: 0 left, 1 right, 2 middle.
bool IsMouseButtonDown(int button);
bool HasFocus();
// Relative mouse mode (the DirectInput mouse's exclusive mode); false where the video
// driver has none (the offscreen driver).
bool SetRelativeMouse(bool on);

// ---- Single instance ----
// One game per display: a lock named after the window class and the display the video
// driver will open, held while a window of that class exists and dropped with it or with
// the process.
bool AcquireClassLock(const std::string& className);
void ReleaseClassLock(const std::string& className);
// Whether another process holds the lock of that class on this display.
bool IsClassLockedElsewhere(const std::string& className);
// The display SDL will open, worked out from the environment before SDL starts, as SDL
// chooses it: "offscreen" (or "dummy") when SDL_VIDEODRIVER asks for it, else DISPLAY
// without its screen number, else "wayland-" and WAYLAND_DISPLAY; "none" without any.
std::string DisplayName();

// ---- Fault switchboard (set by tests) ----
// Whether the named platform call is to fail, and with which result. A fault set to fire once
// is used up by the call that sees it. Every name consulted is one of the switchboard's
// table in faults.cpp.
bool Fault(const char* call, long* result = nullptr);
// Called by a writer just before it puts a finished file in place: the process stops
// (SIGSTOP) there when a test asked to halt before that file's name (test_controls.h).
void HaltBeforeRename(const char* path);

// ---- Sound (the OpenAL device) ----
// One OpenAL Soft device and context for every sound stand-in. It opens at the first
// AcquireAudio and closes after the matching last ReleaseAudio, so each object that owns
// OpenAL buffers or sources holds one reference for as long as it lives. The program opens
// the default device (ALSOFT_DRIVERS=null or the wave backend serve headless runs); tests
// switch to the loopback device first (test_controls.h). Answers false when no device opens.
bool AcquireAudio();
void ReleaseAudio();
// The mixing rate of the open device, 0 when none is open.
int AudioRate();
// Sets up an OpenAL source: flat (at the listener, stereo kept apart on the two sides, no
// distance attenuation) or positional (DirectSound's default distance law: full level up
// to distance 1, then 1/distance).
void SetUpFlatSource(unsigned source);
void SetUpPositionalSource(unsigned source);
// Streaming sources are refilled from the frame loop without a thread of their own: each
// registers a service, and ServiceAudio runs them all: once per turn of the message loop and
// while the program sleeps. It costs next to nothing when nothing streams.
int AddAudioService(void (*service)(void* owner), void* owner);
void RemoveAudioService(int id);
void ServiceAudio();

}  // namespace host

// ---- GL for the graphics stand-in (d3d8) ----
namespace host {
// An entry point of the current GL context; null when it has none.
void* GLProcAddress(const char* name);
// The main window's drawable size in pixels (0, 0 without a window).
void GLDrawableSize(int& width, int& height);
// 1: wait for the retrace when the driver can; 0: do not. False when the driver refuses.
bool GLSetSwapInterval(int interval);
void GLSwapMainWindow();
// The display's refresh period; 60 Hz when the display does not say.
std::int64_t RefreshPeriodNanoseconds();
// Sleeps until the clock reaches the deadline; under the test clock, moves it there.
void SleepUntilNanoseconds(std::int64_t deadline);
// Frames at Present (see test_controls.h): whether a test asked for them, and the hand-over
// of the back buffer and of the window image (A8R8G8B8 words, top row first).
bool CapturingFrames();
void StorePresentedFrame(int width, int height, const std::uint32_t* backBuffer, int windowWidth,
                         int windowHeight, const std::uint32_t* window);
}  // namespace host
