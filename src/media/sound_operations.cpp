// The sound operations of the main object: starting and stopping positional, background
// and music sounds by name, the poll of the music players, and the restore of a stored
// scene's sounds after it was loaded again.
#include "core/globals.h"
#include "core/log.h"
#include "core/util/str_utils.h"
#include "media/cube_anim_sound.h"
#include "media/sound/sound_track_3d.h"
#include "media/sound/wav_sound_track.h"

#include <cstring>
#include <string>

namespace {

// Neither folder ends in a separator: the part of the name after "$" has to begin with one.
constexpr const char* kSoundFolder = "\\Global\\Sound";
constexpr const char* kMusicFolder = "\\Music";

// The first track of that name is deleted; an empty name deletes them all.
void StopTrack(QSoundTrackArrayClass& tracks, const char* name, const std::string& baseDir)
{
    // A null name counts as empty and so deletes the whole list.
    if (!name || !*name) {
        tracks.Clear();
        return;
    }
    const std::string full = QSound_ExpandName(name, baseDir, kSoundFolder);
    // An unknown name gives -1, which DeleteElem ignores. A track deleted here also leaves its
    // start queue, so stopping a sound that has not started yet is enough to cancel it.
    tracks.DeleteElem(tracks.GetIndexByName(full.c_str()));
}

}  // namespace

void QDX9_Cube_AnimSound::StartSound(const char* name, double direction, int volume, int loop)
{
    const std::string full = QSound_ExpandName(name, ScriptManager.BaseDir, kSoundFolder);
    // Tracks are stored under their expanded name, so the lookup needs the expanded form too.
    const int index = Sound.Sounds.GetIndexByName(full.c_str());
    if (index >= 0) {
        QSoundTrackClass* track = Sound.Sounds[index];
        // A sound already in the list is only adjusted: it is not restarted, and loop is ignored.
        track->SetVolume(volume);
        track->Set_Direction(direction);
        return;
    }
    QSoundTrackClass* track = new Q3DSoundTrackClass(Glb::pDXMusic, full.c_str(), direction);
    if (!track->isSoundOk()) {
        WriteLog("StartSound(): Error Create new Q3DSoundTrackClass(%s)!!!\n", full.c_str());
        // The track is in no list yet, so a plain delete is enough.
        delete track;
        return;
    }
    track->SetVolume(volume);
    // Nothing is played here. The track waits in the queue that fits its kind, while Sounds owns
    // it.
    if (loop) {
        Sound.StartSoundsLoop.Add(track);
    } else {
        Sound.StartSounds.Add(track);
        // The constructor sets isFon to 1; a single-play track needs 0, or DeleteNoFonFinished
        // would keep it after its end.
        track->isFon = 0;
    }
    Sound.Sounds.Add(track);
}

void QDX9_Cube_AnimSound::StartBackgroundSound(const char* name, int volume)
{
    const std::string full = QSound_ExpandName(name, ScriptManager.BaseDir, kSoundFolder);
    const int index = Sound.BkgndSounds.GetIndexByName(full.c_str());
    if (index >= 0) {
        // As with StartSound, a track that is already listed gets the new volume and plays on.
        Sound.BkgndSounds[index]->SetVolume(volume);
        return;
    }
    QSoundTrackClass* track = new QWavSoundTrackClass(full.c_str());
    if (!track->isSoundOk()) {
        WriteLog("StartBackgroundSound(): Error Create new QWavSoundTrackClass(%s)!!!\n", full.c_str());
        delete track;
        return;
    }
    track->SetVolume(volume);
    // The queue only borrows the track; BkgndSounds owns it and takes it out of the queue on
    // deletion.
    Sound.StartSoundsBkgnd.Add(track);
    Sound.BkgndSounds.Add(track);
}

int QDX9_Cube_AnimSound::StartMP3(const char* name, int volume, int growing, std::int64_t position)
{
    // With music switched off the call reports success, so the caller does not see a failed start.
    if (Glb::isOFF_MP3_SOUND) return 1;
    if (!name) name = "";
    const std::string full = QSound_ExpandName(name, ScriptManager.BaseDir, kMusicFolder);
    WriteMP3DebugLog("QDX9_Cube_AnimSound::StartMP3(%s,%d,%d,%d): <\n", name, volume, growing, int(position));
    // The index is -1 when no player has this name; the code counts on operator[] giving null for
    // it.
    if (QMP3PlayerClass* mp3 = Sound.MP3Players[Sound.MP3Players.GetIndexByName(full.c_str())]) {
        if (growing) {
            WriteMP3DebugLog("SetGrowing(%i){%s}: Growing==%i\n", 1, mp3->theFileName, mp3->Growing);
            // If a fade is under way, the new one starts from the level reached so far instead of
            // jumping to dbVol.
            mp3->StartdbVol = mp3->Growing != 0 ? mp3->currdbVol : mp3->dbVol;
            mp3->Growing = 1;
        } else {
            WriteMP3DebugLog("SetGrowing(%i){%s}: Growing==%i\n", 0, mp3->theFileName, mp3->Growing);
            // Ends any fade, including the fade-out that StopMP3 began, so the player stays.
            mp3->Growing = 0;
        }
        mp3->FadeStartTime = -1.0f;
        mp3->FadeRate = float(mp3->Growing) * 0.12f;
        mp3->SetVolume(volume);
        // An existing player keeps its place in the music; position is not applied to it.
        return 1;
    }
    if (!QMP3_FitsFileName(full.c_str())) {
        WriteLog("QDX9_Cube_AnimSound::StartMP3(%s,%d,%d,%d): Error the name is too long!\n", name, volume, growing,
                 int(position));
        return 0;
    }
    auto* mp3 = new QMP3PlayerClass;
    mp3->SetVolume(volume);
    if (growing) mp3->SetGrowing(1);
    // Position 0 does not mean the beginning: it asks for a random place in the clip.
    if (position != 0) {
        if (!mp3->PlayClip(full.c_str(), position)) {
            WriteLog("QDX9_Cube_AnimSound::StartMP3(%s,%d,%d,%d): Error pMP3->PlayClip();!\n", name, volume, growing,
                     int(position));
            delete mp3;
            return 0;
        }
    } else if (!mp3->PlayClip_RandomPos(full.c_str())) {
        WriteLog("QDX9_Cube_AnimSound::StartMP3(%s,%d,%d,%d): Error pMP3->PlayClip_RandomPos();!\n", name, volume,
                 growing, int(position));
        delete mp3;
        return 0;
    }
    // From here on the list owns the player; the failure paths above had to delete it themselves.
    Sound.MP3Players.Add(mp3);
    WriteMP3DebugLog("QDX9_Cube_AnimSound::StartMP3(): >\n");
    return 1;
}

void QDX9_Cube_AnimSound::StopSound(const char* name) { StopTrack(Sound.Sounds, name, ScriptManager.BaseDir); }

void QDX9_Cube_AnimSound::StopBackgroundSound(const char* name)
{
    StopTrack(Sound.BkgndSounds, name, ScriptManager.BaseDir);
}

void QDX9_Cube_AnimSound::StopMP3(const char* name, int fade)
{
    if (Glb::isOFF_MP3_SOUND) return;
    if (!name) name = "";
    WriteMP3DebugLog("QDX9_Cube_AnimSound::StopMP3(%s,%d): <\n", name, fade);
    // An empty or null name removes the players at once, whatever fade says.
    if (!*name) {
        Sound.MP3Players.Clear();
        return;
    }
    const std::string full = QSound_ExpandName(name, ScriptManager.BaseDir, kMusicFolder);
    WriteMP3DebugLog(" FName == %s\n", full.c_str());
    // i advances only past players that stay, since after DeleteElem the next one stands at the
    // same index. Unlike StopTrack, this handles every player of that name.
    for (int i = 0; i < Sound.MP3Players.Size();) {
        QMP3PlayerClass* mp3 = Sound.MP3Players[i];
        if (!mp3 || QStr_CmpNoCase(mp3->theFileName, full.c_str()) != 0) {
            ++i;
            continue;
        }
        if (fade) {
            // The player stays in the list while it fades out; OnHandleEventMP3 deletes it once
            // HandleEventMP3 answers 0.
            mp3->SetGrowing(-1);
            ++i;
            continue;
        }
        WriteMP3DebugLog("pred  Sound.MP3Players.DeleteElem(%d); <\n", i);
        WriteMP3DebugLog(" MP3->theFileName == %s\n", mp3->theFileName);
        WriteMP3DebugLog(" MP3->g_psCurrent == %d\n", mp3->g_psCurrent);
        Sound.MP3Players.DeleteElem(i);
        WriteMP3DebugLog("after Sound.MP3Players.DeleteElem(%d); >\n", i);
    }
    WriteMP3DebugLog("QDX9_Cube_AnimSound::StopMP3(%s,%d): >\n", name, fade);
}

void QDX9_Cube_AnimSound::OnHandleEventMP3()
{
    if (Glb::isOFF_MP3_SOUND) return;
    bool fading = false;
    for (int i = 0; i < Sound.MP3Players.Size() && !fading; ++i)
        fading = Sound.MP3Players[i] && Sound.MP3Players[i]->Growing != 0;
    // While any player fades, each call polls. Otherwise one call in 60 does: the counter polls at
    // 0, 60, 120 and so on. The reset to 0 makes the first call after a fade poll as well.
    if (fading) {
        MP3PollCounter = 0;
    } else if (MP3PollCounter++ % 60 != 0) {
        return;
    }
    for (int i = 0; i < Sound.MP3Players.Size();) {
        QMP3PlayerClass* mp3 = Sound.MP3Players[i];
        if (!mp3 || mp3->HandleEventMP3()) {
            ++i;
            continue;
        }
        WriteMP3DebugLog("QDX9_Cube_AnimSound::OnHandleEventMP3(): pMP3->HandleEventMP3()==0!\n");
        WriteMP3DebugLog("  Sound.MP3Players.Size()==%d\n", Sound.MP3Players.Size());
        WriteMP3DebugLog("pred  Sound.MP3Players.DeleteElem(%d); <\n", i);
        Sound.MP3Players.DeleteElem(i);
        WriteMP3DebugLog("after Sound.MP3Players.DeleteElem(%d); >\n", i);
        WriteMP3DebugLog("  Sound.MP3Players.Size()==%d\n", Sound.MP3Players.Size());
        // The scan starts over after a deletion, so earlier players are polled again in the same
        // call. It still ends, because each restart leaves one player fewer.
        i = 0;
    }
}

void QDX9_Cube_AnimSound::NoiseStep()
{
    if (Glb::isOFF_MP3_SOUND) return;
    // The first call and then every 85th one reach Noise.
    if (NoiseCounter++ % 85 == 0) Noise.OnHandleEventMP3(Glb::hWnd);
}

void QDX9_Cube_AnimSound::RestoreStoredAfterLoad()
{
    // Cleared first, so that a restriction from before the load does not survive when the stored
    // one is off.
    Glb::ViewRestriction.Clear();
    if (StoreLoadInfo.ViewRestriction.isOn) Glb::ViewRestriction = StoreLoadInfo.ViewRestriction;
    // A looping sound the load scripts started already is left as they made it; the others
    // start as StartSound starts them.
    for (const std::string& name : StoreLoadInfo.Fon_Loop_Sounds) {
        if (Sound.Sounds.GetIndexByName(name.c_str()) >= 0) continue;
        const auto volume = StoreLoadInfo.Fon_Loop_SoundsVolume.find(name);
        const auto direction = StoreLoadInfo.Fon_Loop_SoundsDirection.find(name);
        // A name without a stored direction gets 0.0, and one without a stored volume gets 0,
        // which is full volume.
        StartSound(name.c_str(),
                   direction != StoreLoadInfo.Fon_Loop_SoundsDirection.end() ? double(direction->second) : 0.0,
                   volume != StoreLoadInfo.Fon_Loop_SoundsVolume.end() ? volume->second : 0, 1);
    }
    for (const std::string& name : StoreLoadInfo.MP3_Sounds) {
        const std::string full = QSound_ExpandName(name.c_str(), ScriptManager.BaseDir, kMusicFolder);
        // Music that is already there is skipped, since StartMP3 would end its fade and set its
        // volume.
        if (Sound.MP3Players.GetIndexByName(full.c_str()) >= 0) continue;
        const auto volume = StoreLoadInfo.MP3_SoundsVolume.find(name);
        const auto position = StoreLoadInfo.MP3_SoundsPosition.find(name);
        // Without a stored position 0 is passed, and StartMP3 then picks a random place.
        StartMP3(name.c_str(), volume != StoreLoadInfo.MP3_SoundsVolume.end() ? volume->second : 0, 0,
                 position != StoreLoadInfo.MP3_SoundsPosition.end() ? position->second : 0);
    }
    if (!StoreLoadInfo.NoiseBlockName.empty())
        Noise.Start(StoreLoadInfo.NoiseBlockName.c_str(), StoreLoadInfo.NoiseBlock_MP3Volume, Glb::hWnd);
    if (StoreLoadInfo.NoteBookScreenNums.MaxElm > 0) SetEnabledNoteBookScreens(StoreLoadInfo.NoteBookScreenNums);
    ScriptManager.LoadScenaCellsCondition();
}
