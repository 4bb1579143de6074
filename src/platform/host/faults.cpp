#include "platform/host/host.h"
#include "platform/host/test_controls.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <cstdlib>
#include <map>

namespace host {
namespace {

// Every call the platform lets a test make fail. A result of 0 given to SetFault means the
// call's own usual failure (the second column says which); any other value is returned as is.
const test::FaultName kFaults[] = {
    // win32
    {"CoInitialize", "CoInitialize answers the result (E_FAIL for 0)"},
    {"CreateWindowExA", "CreateWindowExA makes no window"},
    {"SetWindowsHookExA", "SetWindowsHookExA installs no hook"},
    {"GetVersionExA", "GetVersionExA fills nothing and answers FALSE"},
    {"LoadLibraryA", "LoadLibraryA finds no library (the DirectX probe fails)"},
    {"QueryPerformanceFrequency", "QueryPerformanceFrequency answers FALSE and no frequency"},
    {"CreateFileA", "CreateFileA opens nothing (INVALID_HANDLE_VALUE)"},
    {"GetFileSize", "GetFileSize answers INVALID_FILE_SIZE"},
    {"CreateFileMappingA", "CreateFileMappingA makes no mapping"},
    {"MapViewOfFile", "MapViewOfFile maps no view"},
    {"crt::fwrite", "a write to a file crt::fopen opened with \"w\" fails as on a full disk (ENOSPC)"},
    // d3d8
    {"Direct3DCreate8", "Direct3DCreate8 answers no object"},
    {"CreateDevice", "IDirect3D8::CreateDevice answers the result at every mode"},
    {"CreateDevice>640x480", "IDirect3D8::CreateDevice answers the result above 640x480 only"},
    {"DeviceLost", "the next TestCooperativeLevel of a device loses it for good"},
    {"GetDeviceCaps.MaxTextureWidth", "GetDeviceCaps reports the result as the largest texture side"},
    // dinput8
    {"DirectInput8Create", "DirectInput8Create (DIERR_GENERIC)"},
    {"IDirectInput8::CreateDevice", "IDirectInput8::CreateDevice (DIERR_DEVICENOTREG)"},
    {"IDirectInputDevice8::SetDataFormat", "IDirectInputDevice8::SetDataFormat (DIERR_INVALIDPARAM)"},
    {"IDirectInputDevice8::SetCooperativeLevel", "IDirectInputDevice8::SetCooperativeLevel (DIERR_INVALIDPARAM)"},
    {"IDirectInputDevice8::Acquire", "IDirectInputDevice8::Acquire (DIERR_OTHERAPPHASPRIO)"},
    {"IDirectInputDevice8::GetDeviceState", "IDirectInputDevice8::GetDeviceState (DIERR_INPUTLOST)"},
    // dsound8
    {"DirectSoundCreate8", "DirectSoundCreate8 (DSERR_NODRIVER)"},
    {"IDirectSound8::SetCooperativeLevel", "IDirectSound8::SetCooperativeLevel (DSERR_INVALIDPARAM)"},
    {"IDirectSound8::CreateSoundBuffer", "IDirectSound8::CreateSoundBuffer (DSERR_INVALIDPARAM)"},
    {"IDirectSoundBuffer::GetStatus", "IDirectSoundBuffer::GetStatus (DSERR_INVALIDPARAM)"},
    {"IDirectSoundBuffer::Lock", "IDirectSoundBuffer::Lock (DSERR_INVALIDPARAM)"},
    {"IDirectSoundBuffer::Play", "IDirectSoundBuffer::Play (DSERR_INVALIDCALL)"},
    {"IDirectSoundBuffer::SetFormat", "IDirectSoundBuffer::SetFormat (DSERR_BADFORMAT)"},
    {"IDirectSoundBuffer::Stop", "IDirectSoundBuffer::Stop (DSERR_INVALIDCALL)"},
    // dmusic
    {"CoCreateInstance(CLSID_DirectMusicLoader)", "the loader is not created (REGDB_E_CLASSNOTREG)"},
    {"CoCreateInstance(CLSID_DirectMusicPerformance)", "the performance is not created (REGDB_E_CLASSNOTREG)"},
    {"IDirectMusicPerformance8::InitAudio", "IDirectMusicPerformance8::InitAudio (DSERR_NODRIVER)"},
    {"IDirectMusicPerformance8::CreateStandardAudioPath",
     "IDirectMusicPerformance8::CreateStandardAudioPath (E_OUTOFMEMORY)"},
    {"IDirectMusicPerformance8::PlaySegmentEx", "IDirectMusicPerformance8::PlaySegmentEx (E_OUTOFMEMORY)"},
    {"IDirectMusicPerformance8::StopEx", "IDirectMusicPerformance8::StopEx (E_INVALIDARG)"},
    {"IDirectMusicAudioPath8::GetObjectInPath", "IDirectMusicAudioPath8::GetObjectInPath (DMUS_E_NOT_FOUND)"},
    {"IDirectMusicLoader8::LoadObjectFromFile", "IDirectMusicLoader8::LoadObjectFromFile (DMUS_E_LOADER_FAILEDOPEN)"},
    {"IDirectSound3DBuffer::SetPosition", "IDirectSound3DBuffer::SetPosition (DSERR_INVALIDPARAM)"},
    // miles
    {"AIL_quick_startup", "AIL_quick_startup answers 0"},
    {"AIL_quick_load", "AIL_quick_load loads nothing"},
    {"AIL_quick_play", "AIL_quick_play answers 0"},
};

bool IsKnown(std::string_view call)
{
    for (const test::FaultName& f : kFaults)
        if (call == f.call) return true;
    return false;
}

struct Setting {
    long result = 0;
    bool once = false;
};

std::map<std::string, Setting, std::less<>>& Faults()
{
    static std::map<std::string, Setting, std::less<>> faults;
    return faults;
}

void RequireKnown(std::string_view call, const char* who)
{
    if (IsKnown(call)) return;
    std::fprintf(stderr, "%s: \"%.*s\" is not in the fault switchboard's table\n", who, int(call.size()),
                 call.data());
    std::abort();
}

}  // namespace

bool Fault(const char* call, long* result)
{
    auto& faults = Faults();
    if (faults.empty()) return false;
    RequireKnown(call, "host::Fault");
    auto it = faults.find(std::string_view(call));
    if (it == faults.end()) return false;
    if (result) *result = it->second.result;
    if (it->second.once) faults.erase(it);
    return true;
}

namespace {
std::string& HaltName()
{
    static std::string name;
    return name;
}
}  // namespace

void HaltBeforeRename(const char* path)
{
    const std::string& halt = HaltName();
    if (halt.empty() || !path) return;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    if (halt.size() != std::strlen(name)) return;
    for (size_t i = 0; i < halt.size(); ++i)
        if (std::tolower((unsigned char)halt[i]) != std::tolower((unsigned char)name[i])) return;
    std::raise(SIGSTOP);
}

namespace test {
void HaltBeforeRename(const std::string& fileName) { HaltName() = fileName; }
void SetFault(const std::string& call, long result)
{
    RequireKnown(call, "host::test::SetFault");
    Faults()[call] = {result, false};
}
void SetFaultOnce(const std::string& call, long result)
{
    RequireKnown(call, "host::test::SetFaultOnce");
    Faults()[call] = {result, true};
}
void ClearFault(const std::string& call) { Faults().erase(call); }
void ClearFaults() { Faults().clear(); }
std::vector<FaultName> FaultNames() { return {std::begin(kFaults), std::end(kFaults)}; }
}  // namespace test
}  // namespace host
