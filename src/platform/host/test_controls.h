// The host's test controls: compiled in always, used only by tests. They make a run
// deterministic and observable without a display or a sound card.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host::test {

// The test clock: time moves only through AdvanceClock and Sleep.
void UseManualClock(bool on);
void AdvanceClock(double seconds);

// Queued input, taken before anything SDL reports.
void PushKey(int vk, bool down, bool alt = false);
void PushMouseMotion(int dx, int dy);
void PushMouseButton(int button, bool down);
// The same change taken with the queued input, when the window messages are next pumped, as
// the system's own button events are: a release queued after a press ends the click during
// the game's pause after it, as a player's click does.
void QueueMouseButton(int button, bool down);
void PushClose();                 // the window manager's close, or a quit from the system
void PushFocus(bool gained);
void ClearInput();

// Fault switchboard: the named call fails with the given result until cleared, or, set once,
// only the next time it is consulted. A name that is not in the switchboard's table stops the
// program at once (a misspelt fault would otherwise test nothing).
void SetFault(const std::string& call, long result);
void SetFaultOnce(const std::string& call, long result);
void ClearFault(const std::string& call);
void ClearFaults();
// Every fault name of the table, with what setting it makes fail.
struct FaultName {
    const char* call;
    const char* effect;
};
std::vector<FaultName> FaultNames();

// The next writer that is about to put a finished file of this name (the last component,
// without regard to case) in place stops the process with SIGSTOP instead, so that a test
// can kill it at that moment. The empty name turns the halt off.
void HaltBeforeRename(const std::string& fileName);

// Message boxes are recorded instead of shown while this is on.
void RecordMessageBoxes(bool on);
std::vector<std::pair<std::string, std::string>> TakeMessageBoxes();  // text, caption

// The folder of the single-instance locks (so tests can run side by side).
void SetLockFolder(const std::string& folder);

// ---- The mixed sound ----
// Sound goes to OpenAL's loopback device instead of a real one (call before the first
// sound object is made): stereo, float samples at the given rate, no HRTF, no limiter.
void UseLoopbackAudio(int rate = 44100);
// Mixes the next frames of the loopback device, servicing the streaming sources between
// chunks as the frame loop would, and answers them interleaved left, right. Without
// servicing, the mix is what a device plays while the program is blocked.
std::vector<float> RenderAudio(int frames, bool service = true);

}  // namespace host::test

// ---- Frames at Present ----
namespace host::test {
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;   // A8R8G8B8 words, top row first
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};
// While on, every Present keeps a copy of its back buffer (at the mode's size) and of the
// window image it shows (at the window's size, with the bars).
void CaptureFrames(bool on);
// The frames of the last Present since the last take; false when there was none.
bool TakePresentedFrame(Frame& backBuffer, Frame* window = nullptr);
}  // namespace host::test

// ---- Videos ----
namespace host::test {
// Bink frames decoded since the program started (every open counted together).
std::uint64_t BinkFramesDecoded();
}  // namespace host::test
