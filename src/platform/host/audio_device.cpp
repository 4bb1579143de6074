#include "platform/host/host.h"
#include "platform/host/test_controls.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace host {
namespace {

ALCdevice* g_device = nullptr;
ALCcontext* g_context = nullptr;
int g_references = 0;
int g_rate = 0;
bool g_loopback = false;
int g_loopbackRate = 44100;
bool g_directChannels = false;
// Without a sound device the game plays on silently: a loopback device stands in, rendered
// on the clock into nothing, so that sounds still start, run and end on time.
bool g_silentOutput = false;
std::int64_t g_silentRenderedUntil = 0;

struct Service {
    int id;
    void (*run)(void*);
    void* owner;
};
constinit std::vector<Service> g_services;
int g_nextServiceId = 1;

bool OpenLoopback()
{
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!openLoopback) return false;
    g_device = openLoopback(nullptr);
    if (!g_device) return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, g_loopbackRate,
                                 ALC_HRTF_SOFT, ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                                 0};
    g_context = alcCreateContext(g_device, attributes);
    return true;
}

bool OpenDevice()
{
    g_silentOutput = false;
    if (g_loopback) {
        if (!OpenLoopback()) return false;
    } else {
        g_device = alcOpenDevice(nullptr);
        if (g_device) {
            g_context = alcCreateContext(g_device, nullptr);
        } else {
            std::fprintf(stderr, "OpenAL: no sound device could be opened; playing without sound\n");
            if (!OpenLoopback()) return false;
            g_silentOutput = true;
            g_silentRenderedUntil = ClockNanoseconds();
        }
    }
    if (!g_context || !alcMakeContextCurrent(g_context)) {
        if (g_context) alcDestroyContext(g_context);
        alcCloseDevice(g_device);
        g_context = nullptr;
        g_device = nullptr;
        return false;
    }
    ALCint rate = 0;
    alcGetIntegerv(g_device, ALC_FREQUENCY, 1, &rate);
    g_rate = rate > 0 ? rate : (g_loopback ? g_loopbackRate : 44100);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    g_directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    return true;
}

void CloseDevice()
{
    alcMakeContextCurrent(nullptr);
    if (g_context) alcDestroyContext(g_context);
    if (g_device) alcCloseDevice(g_device);
    g_context = nullptr;
    g_device = nullptr;
    g_rate = 0;
}

}  // namespace

bool AcquireAudio()
{
    if (g_references == 0 && !OpenDevice()) return false;
    ++g_references;
    return true;
}

void ReleaseAudio()
{
    if (g_references <= 0) return;
    if (--g_references == 0) CloseDevice();
}

int AudioRate() { return g_rate; }

void SetUpFlatSource(unsigned source)
{
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    if (g_directChannels) alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
}

void SetUpPositionalSource(unsigned source)
{
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    alSourcef(source, AL_MAX_DISTANCE, 1.0e9f);
}

int AddAudioService(void (*service)(void* owner), void* owner)
{
    int id = g_nextServiceId++;
    g_services.push_back({id, service, owner});
    return id;
}

void RemoveAudioService(int id)
{
    for (Service& s : g_services)
        if (s.id == id) s.run = nullptr;
}

namespace {

// Renders the silent stand-in device up to now, in bounded steps, into a scratch buffer.
void RenderSilently()
{
    static auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(g_device, "alcRenderSamplesSOFT"));
    if (!render || g_rate <= 0) return;
    std::int64_t now = ClockNanoseconds();
    std::int64_t frames = (now - g_silentRenderedUntil) * g_rate / 1000000000LL;
    if (frames <= 0) return;
    // A long stall (a debugger, a suspended machine) is not caught up sample by sample.
    frames = std::min<std::int64_t>(frames, g_rate / 2);
    g_silentRenderedUntil = now;
    static std::vector<float> scratch(512 * 2);
    for (std::int64_t done = 0; done < frames; done += 512)
        render(g_device, scratch.data(), ALCsizei(std::min<std::int64_t>(512, frames - done)));
}

}  // namespace

void ServiceAudio()
{
    if (g_silentOutput && g_device) RenderSilently();
    // A service may add or remove services while it runs: removed ones are only marked
    // here and swept afterwards, added ones wait for the next turn.
    size_t count = g_services.size();
    for (size_t i = 0; i < count; ++i) {
        Service s = g_services[i];
        if (s.run) s.run(s.owner);
    }
    std::erase_if(g_services, [](const Service& s) { return !s.run; });
}

namespace test {

void UseLoopbackAudio(int rate)
{
    g_loopback = true;
    g_loopbackRate = rate;
}

std::vector<float> RenderAudio(int frames, bool service)
{
    std::vector<float> out;
    if (!g_device || !g_loopback || frames <= 0) return out;
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(g_device, "alcRenderSamplesSOFT"));
    if (!render) return out;
    out.resize(size_t(frames) * 2);
    const int chunk = 256;
    for (int done = 0; done < frames; done += chunk) {
        if (service) ServiceAudio();
        render(g_device, out.data() + size_t(done) * 2, std::min(chunk, frames - done));
    }
    return out;
}

}  // namespace test
}  // namespace host
