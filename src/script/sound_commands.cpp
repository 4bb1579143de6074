// The command functions of the sounds: positional and background sounds, the music and the
// ambient noise. All act at once and let the script go on.
#include "core/globals.h"
#include "core/log.h"
#include "core/util/str_utils.h"
#include "media/sound/sound_track_3d.h"
#include "script/cube_func.h"

#include <cstdlib>

namespace {

constexpr const char* kSoundFolder = "\\Global\\Sound";
constexpr const char* kMusicFolder = "\\Music";

bool IsWord(const char* text, const char* word) { return QStr_CmpNoCase(text, word) == 0; }

}  // namespace

int QDX9_Cube_func::F_StartSound(char* parm0, char* parm1, char* parm2, char* parm3)
{
    StartSound(parm0, std::atof(parm1), std::atoi(parm2), IsWord(parm3, "SOUND_CYCLE") ? 1 : 0);
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_SetSoundVolume_And_Pan(char* parm0, char* parm1, char* parm2, char*)
{
    const int volume = std::atoi(parm2);
    const double direction = std::atof(parm1);
    const std::string full = QSound_ExpandName(parm0, ScriptManager.BaseDir, kSoundFolder);
    QSoundTrackClass* track = Sound.Sounds[Sound.Sounds.GetIndexByName(full.c_str())];
    if (!track) return FUNC_NEXT;
    // Only a positional track is restarted and placed; any other (the notebook's WAV page
    // turn) only takes the volume.
    auto* positional = dynamic_cast<Q3DSoundTrackClass*>(track);
    if (!positional) {
        track->SetVolume(volume);
        return FUNC_NEXT;
    }
    positional->SetVolume(volume);
    positional->Set_Direction(direction);
    if (!positional->isPlaing()) {
        IDirectMusicPerformance8* performance =
            positional->pDXMusic ? positional->pDXMusic->pPerformance : nullptr;
        if (!performance || FAILED(performance->StopEx(positional->pSegment, 0, 0)))
            WriteLog("SetSoundVolume_And_Pan(%s,%05.3f,%i): Track->isPlaing()==FALSE: Error pPerformance->StopEx!\n",
                     full.c_str(), direction, volume);
        positional->PlayTheSound(0, 1);
    }
    // Straight ahead until the next placement of the frame puts it for the view.
    positional->SetVolume_FromDirection(positional->Direction);
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_StopSound(char* parm0, char*, char*, char*)
{
    StopSound(parm0);
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_StartMP3(char* parm0, char* parm1, char* parm2, char*)
{
    StartMP3(parm0, std::atoi(parm1), IsWord(parm2, "GROWING") ? 1 : 0, 0);
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Unnamed_MP3Volume(char* parm0, char* parm1, char*, char*)
{
    const int volume = std::atoi(parm1);
    if (Glb::isOFF_MP3_SOUND) return FUNC_NEXT;
    const std::string full = QSound_ExpandName(parm0, ScriptManager.BaseDir, kMusicFolder);
    for (int i = 0; i < Sound.MP3Players.Size(); ++i) {
        QMP3PlayerClass* mp3 = Sound.MP3Players[i];
        if (!mp3 || QStr_CmpNoCase(mp3->theFileName, full.c_str()) != 0) continue;
        if (Glb::isDEBUG_MP3_SOUND) WriteLog("SetGrowing(%i){%s}: Growing==%i\n", 0, full.c_str(), mp3->Growing);
        // A running fade stops where it is.
        mp3->Growing = 0;
        mp3->FadeStartTime = -1.0f;
        mp3->FadeRate = 0.0f;
        mp3->SetVolume(volume);
    }
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_Unnamed_StopMP3(char* parm0, char* parm1, char*, char*)
{
    StopMP3(parm0, IsWord(parm1, "DOWNING") ? 1 : 0);
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_StartNoise(char* parm0, char* parm1, char*, char*)
{
    Noise.Start(parm0, std::atoi(parm1), Glb::hWnd);
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_StopNoise(char*, char*, char*, char*)
{
    Noise.Stop();
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_StartBackgroundSound(char* parm0, char* parm1, char*, char*)
{
    StartBackgroundSound(parm0, std::atoi(parm1));
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_SetBackgroundSoundVolume(char* parm0, char* parm1, char*, char*)
{
    const std::string full = QSound_ExpandName(parm0, ScriptManager.BaseDir, kSoundFolder);
    if (QSoundTrackClass* track = Sound.BkgndSounds[Sound.BkgndSounds.GetIndexByName(full.c_str())])
        track->SetVolume(std::atoi(parm1));
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_StopBackgroundSound(char* parm0, char*, char*, char*)
{
    StopBackgroundSound(parm0);
    return FUNC_NEXT;
}
