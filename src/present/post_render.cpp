#include "core/globals.h"
#include "core/log.h"
#include "media/sound/sound_track.h"
#include "present/cube.h"
#include "scene/animate.h"

#include <cmath>

void QDX9_Cube::PostRender()
{
    if (FullScrAnim.AVI) {
        // While a film plays: the music's fades, the ambient noise, the wait, and the end
        // of the film once it showed its last frame.
        OnHandleEventMP3();
        NoiseStep();
        if (StepTimer.Counter != 0) OnFadeStep();
        StartSeparateFilmSound();
        CloseEndedFullScrAnim();
        return;
    }
    const bool cubeScene = pOnRender == &QDX9_Cube::OnRenderCubeScene;
    // The view for the sounds: flat screens play positional sounds without direction.
    const double view = std::floor(Glb::X_x + 0.5);
    const int yaw = cubeScene && std::fabs(view) < 1e9 ? int(view) : 2000;

    // The sounds of animations started since the last frame.
    for (int i = 0; i < Sound.StartSoundAVIs.Size(); ++i) {
        QAVIClass* avi = Sound.StartSoundAVIs[i];
        if (!avi || !avi->SoundTrack) continue;
        avi->SoundTrack->SetVolume_FromDirection(yaw);
        avi->PlaySound();
        if (avi->SoundTrack) avi->SoundTrack->SetVolume_FromDirection(yaw);
    }
    Sound.StartSoundAVIs.UnSize();

    // Sounds started once.
    for (int i = 0; i < Sound.StartSounds.Size(); ++i) {
        QSoundTrackClass* track = Sound.StartSounds[i];
        track->SetVolume_FromDirection(yaw);
        track->PlayTheSound(0, 0);
        track->SetVolume_FromDirection(yaw);
        track->isFon = 0;
    }
    Sound.StartSounds.UnSize();

    // Looping sounds.
    for (int i = 0; i < Sound.StartSoundsLoop.Size(); ++i) {
        QSoundTrackClass* track = Sound.StartSoundsLoop[i];
        track->SetVolume_FromDirection(yaw);
        if (!track->PlayTheSound(0, 1))
            WriteLog("PostRender(): Error StartSoundsLoop: TrackStartLoop{%s}->PlayTheSound(0,1)\n", track->TrackName);
        track->SetVolume_FromDirection(yaw);
    }
    Sound.StartSoundsLoop.UnSize();

    // Single-play sounds that have ended.
    Sound.Sounds.DeleteNoFonFinished();

    // Background sounds.
    for (int i = 0; i < Sound.StartSoundsBkgnd.Size(); ++i) {
        QSoundTrackClass* track = Sound.StartSoundsBkgnd[i];
        if (!track->PlayTheSound(0, 1))
            WriteLog("PostRender(): Error StartSoundsBkgnd: TrackStart{%s}->PlayTheSound(0,1)\n", track->TrackName);
    }
    Sound.StartSoundsBkgnd.UnSize();

    // Every fourth frame of a cube scene the positional sounds follow the view, and the
    // sounds of moving animations follow their paths.
    if (cubeScene && PositionCounter++ % 4 == 0) {
        for (int i = 0; i < SceneMedia.Mooved_AVIs.Size(); ++i) {
            auto* avi = dynamic_cast<QMemPlayMooved_BINK_External_Class*>(SceneMedia.Mooved_AVIs[i]);
            if (!avi || !avi->SoundTrack || !avi->pMoovedPoints) continue;
            if (QMoovedPointStruct* point = avi->pMoovedPoints->GetPointByCadr(int(avi->CurrFrame)))
                avi->SoundTrack->Set_Direction(point->Yaw);
        }
        for (int i = 0; i < Sound.Sounds.Size(); ++i) Sound.Sounds[i]->SetVolume_FromDirection(yaw);
        for (int i = 0; i < SceneMedia.Fon_AVIs.Size(); ++i) {
            QAVIClass* avi = SceneMedia.Fon_AVIs[i];
            if (avi && avi->SoundTrack) avi->SoundTrack->SetVolume_FromDirection(yaw);
        }
    }

    // The music's fades and the ambient noise.
    if (!Glb::isOFF_MP3_SOUND) {
        OnHandleEventMP3();
        NoiseStep();
    }

    // The alpha layer took its sprites in this frame.
    StartSprites.UnSize();
    // A script that played animations goes on once the last of them has ended.
    if (SceneMedia.Play_AVIs.Size() == 0 && isPlay_AVIs && RunScript) {
        Run_Script();
        return;
    }
    if (StepTimer.Counter != 0) OnFadeStep();
}
