// The commands of the video and audio menu screens: a pending display mode applied by
// rebuilding the display, and the three volumes moved in steps of 5 with test sounds, kept
// or put back when the screen is left.
#include "core/globals.h"
#include "core/log.h"
#include "media/sound/sound_track.h"
#include "platform/win32/window.h"
#include "script/cube_func.h"

namespace {

// A step of 5 down or up that keeps a volume within 0..100; a volume already within the
// last step keeps its remainder.
void StepDown(int& volume)
{
    if (volume > 4) volume -= 5;
    if (volume < 0) volume = 0;
}

void StepUp(int& volume)
{
    if (volume < 96) volume += 5;
    if (volume > 100) volume = 100;
}

}  // namespace

int QDX9_Cube_func::F_Pzl_Video_Col(char*, char*, char*, char*)
{
    Video_PendingBits = Video_PendingBits == 0 ? 1 : 0;
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Pzl_Video_ResLeft(char*, char*, char*, char*)
{
    if (Video_PendingRes != 0) --Video_PendingRes;
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Pzl_Video_ResRght(char*, char*, char*, char*)
{
    if (Video_PendingRes < 4) ++Video_PendingRes;
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_ChangeScreen(char*, char*, char*, char*)
{
    RunScript = nullptr;
    Glb::ResolutionNum = Video_PendingRes;
    Glb::ScreenBitsNum = Video_PendingBits;
    if (!RestoreScreen()) {
        // Whatever the rebuild left half made is not drawn while the window closes.
        pOnRender = nullptr;
        PostMessageA(Glb::hWnd, WM_CLOSE, 0, 0);
    }
    return FUNC_STOP;
}

void QDX9_Cube_func::ApplyMusicVolume()
{
    if (Glb::isOFF_MP3_SOUND) return;
    for (int i = 0; i < Sound.MP3Players.Size(); ++i)
        if (QMP3PlayerClass* mp3 = Sound.MP3Players[i]) mp3->SetVolume(mp3->Volume);
}

void QDX9_Cube_func::ApplySoundVolume()
{
    for (int i = 0; i < Sound.Sounds.Size(); ++i)
        if (QSoundTrackClass* track = Sound.Sounds[i]) track->SetVolume_FromDirection(2000);
}

void QDX9_Cube_func::ApplyEnvVolume()
{
    for (int i = 0; i < Sound.BkgndSounds.Size(); ++i)
        if (QSoundTrackClass* track = Sound.BkgndSounds[i]) track->SetVolume(track->Volume);
    Glb::Noise_MP3Volume = Glb::Env_Volume;
    if (!Glb::isOFF_MP3_SOUND && Noise.pNoiseMP3) Noise.pNoiseMP3->SetNoiseVolume(Noise.pNoiseMP3->Volume);
}

int QDX9_Cube_func::F_Pzl_Audio_MP3Left(char*, char*, char*, char*)
{
    StepDown(Glb::Sound_MP3Volume);
    ApplyMusicVolume();
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Pzl_Audio_MP3Rght(char*, char*, char*, char*)
{
    StepUp(Glb::Sound_MP3Volume);
    ApplyMusicVolume();
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Pzl_Audio_SndLeft(char*, char*, char*, char*)
{
    StepDown(Glb::Sound_Volume);
    ApplySoundVolume();
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Unnamed_SndVolumeUp(char*, char*, char*, char*)
{
    StepUp(Glb::Sound_Volume);
    ApplySoundVolume();
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Pzl_Audio_EnvSndLeft(char*, char*, char*, char*)
{
    StepDown(Glb::Env_Volume);
    ApplyEnvVolume();
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Pzl_Audio_EnvSndRght(char*, char*, char*, char*)
{
    StepUp(Glb::Env_Volume);
    ApplyEnvVolume();
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Pzl_Audio_Init(char*, char*, char*, char*)
{
    StartMP3("$\\Test.mp3", 0, 0, 1);
    StartSound("$\\Part1\\Step.wav", 1000.0, 0, 1);
    StartBackgroundSound("$\\Part3\\VeterNew.wav", 0);
    Saved_Sound_Volume = Glb::Sound_Volume;
    Saved_Sound_MP3Volume = Glb::Sound_MP3Volume;
    Saved_Env_Volume = Glb::Env_Volume;
    return FUNC_NEXT;
}

void QDX9_Cube_func::StopAudioTestSounds()
{
    Sound.Sounds.Clear();
    StopMP3("", 0);
    Sound.BkgndSounds.Clear();
}

int QDX9_Cube_func::F_Pzl_Audio_Apply(char*, char*, char*, char*)
{
    StopAudioTestSounds();
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Pzl_Audio_Cancel(char*, char*, char*, char*)
{
    StopAudioTestSounds();
    Glb::Sound_Volume = Saved_Sound_Volume;
    Glb::Sound_MP3Volume = Saved_Sound_MP3Volume;
    Glb::Env_Volume = Saved_Env_Volume;
    Glb::Noise_MP3Volume = Saved_Env_Volume;
    return FUNC_NEXT;
}
