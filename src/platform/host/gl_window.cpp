#include "platform/host/host.h"
#include "platform/host/test_controls.h"

#include <SDL.h>
#include <chrono>
#include <thread>

namespace host {
namespace {
bool g_capturing = false;
bool g_haveFrame = false;
test::Frame g_backBuffer;
test::Frame g_window;

void Keep(test::Frame& frame, int width, int height, const std::uint32_t* pixels)
{
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(pixels, pixels + std::size_t(width) * std::size_t(height));
}
}  // namespace

void* GLProcAddress(const char* name)
{
    if (!SDL_GL_GetCurrentContext()) return nullptr;
    return SDL_GL_GetProcAddress(name);
}

void GLDrawableSize(int& width, int& height)
{
    width = height = 0;
    if (MainWindow()) SDL_GL_GetDrawableSize(MainWindow(), &width, &height);
}

bool GLSetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

void GLSwapMainWindow()
{
    if (MainWindow() && !MainWindowGone()) SDL_GL_SwapWindow(MainWindow());
}

std::int64_t RefreshPeriodNanoseconds()
{
    SDL_DisplayMode mode{};
    int display = MainWindow() ? SDL_GetWindowDisplayIndex(MainWindow()) : 0;
    if (display < 0) display = 0;
    int hz = 60;
    if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
    return 1000000000LL / hz;
}

void SleepUntilNanoseconds(std::int64_t deadline)
{
    const std::int64_t now = ClockNanoseconds();
    if (now >= deadline) return;
    const std::int64_t remaining = deadline - now;
    const std::int64_t ms = remaining / 1000000;
    if (ms > 0) SleepMilliseconds(std::uint32_t(ms));
    const std::int64_t after = ClockNanoseconds();
    if (after >= deadline) return;
    if (ms > 0 && after - now == ms * 1000000) {
        // The test clock moved by exactly what was asked: it is the manual one, so move it
        // the rest of the way instead of waiting for time that will not pass.
        test::AdvanceClock(double(deadline - after) * 1e-9);
        return;
    }
    std::this_thread::sleep_for(std::chrono::nanoseconds(deadline - after));
}

bool CapturingFrames() { return g_capturing; }

void StorePresentedFrame(int width, int height, const std::uint32_t* backBuffer, int windowWidth,
                         int windowHeight, const std::uint32_t* window)
{
    Keep(g_backBuffer, width, height, backBuffer);
    Keep(g_window, windowWidth, windowHeight, window);
    g_haveFrame = true;
}

namespace test {
void CaptureFrames(bool on)
{
    g_capturing = on;
    if (!on) g_haveFrame = false;
}

bool TakePresentedFrame(Frame& backBuffer, Frame* window)
{
    if (!g_haveFrame) return false;
    backBuffer = g_backBuffer;
    if (window) *window = g_window;
    g_haveFrame = false;
    return true;
}
}  // namespace test
}  // namespace host
