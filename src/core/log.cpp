#include "core/log.h"

#include "core/globals.h"
#include "platform/win32/crt_files.h"
#include "platform/win32/time.h"
#include "platform/win32/window.h"
#include "platform/winmm/mmsystem.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

void WriteLog(const char* format, ...)
{
    // Script lines and paths can be longer than the classic 512-character buffer, so the
    // text is formatted into one that fits it.
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string large;
    const char* text = small;
    if (length >= int(sizeof small)) {
        large.resize(size_t(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        text = large.c_str();
    }
    va_end(again);
    if (length < 0) return;

    FILE* file = crt::fopen(Glb::LogFileName, "a");
    if (!file) {
        // A read-only game directory plays without its log; the player hears of it once.
        static bool warned = false;
        if (!warned) {
            warned = true;
            const char* why = std::strerror(errno);
            std::string path = Glb::LogFileName;
            for (char& c : path)
                if (c == '\\') c = '/';
            std::fprintf(stderr, "velm: warning: cannot write the log %s (%s); the game goes on without it\n",
                         path.c_str(), why);
        }
        return;
    }
    std::fputs(text, file);
    std::fclose(file);
}

long double Get_Time()
{
    static bool once = false;
    static bool hasCounter = false;
    static long long frequency = 0;
    if (!once) {
        once = true;
        LARGE_INTEGER f;
        hasCounter = QueryPerformanceFrequency(&f) && f.QuadPart > 0;
        if (hasCounter) frequency = f.QuadPart;
    }
    if (hasCounter) {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        return static_cast<long double>(counter.QuadPart) / static_cast<long double>(frequency);
    }
    return static_cast<long double>(timeGetTime()) * 0.001L;
}

void WaitWithMessages(float seconds)
{
    // The start is kept in double: a float of the clock loses the short pauses' precision.
    double start = double(Get_Time());
    MSG msg;
    for (;;) {
        if (double(Get_Time()) - start >= double(seconds)) return;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The main loop must still see the quit: ask for it again and stop waiting.
                PostQuitMessage(int(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            // Nothing to do: yield the core instead of spinning.
            Sleep(1);
        }
    }
}
