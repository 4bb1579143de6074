// The scene's animation records turned into playing animations: played once, in the
// background, or moving along a path. Each starts with the next frame drawn.
#include "media/cube_anim_sound.h"

#include "core/log.h"
#include "media/sound/sound_track.h"
#include "media/subtitles.h"

namespace {

// The log lines of a failed start: no record, no pack entry, the video did not open.
const char* const kPlayAVI[3]{"PlayAVI(%d): Error!: GetAnimateByNum()==NULL!\n",
                        "PlayAVI(%d): Error!: GetMemPtr4File(%s)==NULL!\n",
                        "PlayAVI(%d=%s): Error!: AVI->OpenError==TRUE!\n"};
const char* const kPlayAVIRevers[3]{"PlayAVI_Revers(%d): Error!: GetAnimateByNum()==NULL!\n",
                              "PlayAVI_Revers(%d): Error GetMemPtr4File(%s)==NULL\n",
                              "PlayAVI_Revers(%d=%s): Error: AVI->OpenError==TRUE\n"};

}  // namespace

double QDX9_Cube_AnimSound::SoundDirectionOf(QAVIClass* avi)
{
    if (isPuzzleScreen || !avi->Video) return 1000.0;
    return GetSoundDirection4FacePoint(avi->Face, avi->X, avi->Y, int(avi->Video->Width), int(avi->Video->Height));
}

bool QDX9_Cube_AnimSound::TakeUsableSoundTrack(QAVIClass* avi)
{
    if (!avi->SoundTrack) return false;
    if (avi->SoundTrack->isSoundOk()) return true;
    // A track that cannot sound is given up at once rather than left with nobody owning it.
    delete avi->SoundTrack;
    avi->SoundTrack = nullptr;
    return false;
}

int QDX9_Cube_AnimSound::StartPlayedAnimation(int n, bool inverseReverse, const char* const* logs)
{
    QAnimateStruct* record = ScriptManager.Scene.Animates.GetAnimateByNum(n);
    if (!record) {
        WriteLog(logs[0], n);
        return 0;
    }
    const char* file = record->FileName.c_str();
    const BYTE* data = ScriptManager.Scene.ScenePackVideo.GetMemPtr4File(file);
    if (!data) {
        WriteLog(logs[1], n, file);
        return 0;
    }
    const int reverse = inverseReverse ? !record->isRevers : record->isRevers;
    auto* avi = new QMemPlay_BINK_External_Class(n, data, record->SoundName.c_str(), record->X, record->Y, record->Face,
                                                 nullptr, record->isTransparent, reverse, file);
    if (avi->SoundTrack) avi->SoundTrack->isFon = 0;
    if (avi->OpenError) {
        WriteLog(logs[2], n, file);
        delete avi;
        return 0;
    }
    SceneMedia.Play_AVIs.Add(avi);
    StartAVIs.Add(avi);
    if (TakeUsableSoundTrack(avi)) {
        Sound.StartSoundAVIs.Add(avi);
        Sound.Sounds.Add(avi->SoundTrack);
        avi->SoundTrack->Set_Direction(SoundDirectionOf(avi));
    }
    return 1;
}

int QDX9_Cube_AnimSound::PlayAVI(int n) { return StartPlayedAnimation(n, false, kPlayAVI); }

int QDX9_Cube_AnimSound::PlayAVI_Revers(int n, QNumsArrayClass*) { return StartPlayedAnimation(n, true, kPlayAVIRevers); }

int QDX9_Cube_AnimSound::PlayAVI_WithSubTitres(int n, const char* subTitresFile)
{
    if (!PlayAVI(n)) return 0;
    if (subTitresFile && *subTitresFile) {
        FullScrAnim.ReleaseSubTitres();
        FullScrAnim.SubTitres = new QSubTitres(subTitresFile);
    }
    return 1;
}

QFon_AVIClass* QDX9_Cube_AnimSound::OpenFonAVI(int n, const char* caller)
{
    QAnimateStruct* record = ScriptManager.Scene.Fon_Animates.GetAnimateByNum(n);
    if (!record) {
        WriteLog("%s(%d): Error!: GetAnimateByNum()==NULL!\n", caller, n);
        return nullptr;
    }
    const char* file = record->FileName.c_str();
    const BYTE* data = ScriptManager.Scene.ScenePackVideo.GetMemPtr4File(file);
    if (!data) {
        WriteLog("%s(%d): Error GetMemPtr4File(%s)==NULL\n", caller, n, file);
        return nullptr;
    }
    QFon_AVIClass* avi;
    if (record->isPreload)
        avi = new QMemFon_BINK_PRELOAD_External_Class(n, data, record->SoundName.c_str(), record->X, record->Y,
                                                      record->Face, nullptr, record->isTransparent, record->isRevers,
                                                      file);
    else
        avi = new QMemFon_BINK_External_Class(n, data, record->SoundName.c_str(), record->X, record->Y, record->Face,
                                              nullptr, record->isTransparent, record->isRevers, file);
    if (avi->OpenError) {
        WriteLog("%s(%d=%s): Error: AVI->OpenError==TRUE\n", caller, n, file);
        delete avi;
        return nullptr;
    }
    return avi;
}

void QDX9_Cube_AnimSound::LoadFonAVI(int n)
{
    // Only a background record's animation counts: an alpha sprite's may share the number.
    if (QAVI_FindIndex(SceneMedia.Fon_AVIs, n, false) >= 0) return;
    QFon_AVIClass* avi = OpenFonAVI(n, "LoadFonAVI");
    if (!avi) return;
    SceneMedia.Fon_AVIs.Add(avi);
    StartAVIs.Add(avi);
    if (TakeUsableSoundTrack(avi)) {
        Sound.StartSoundAVIs.Add(avi);
        avi->SoundTrack->Set_Direction(SoundDirectionOf(avi));
    }
}

int QDX9_Cube_AnimSound::PlayMoovedAVI(int n, QNumsArrayClass*)
{
    QMoovedAnimateStruct* record = ScriptManager.Scene.Mooved_Animates.GetAnimateByNum(n);
    if (!record) {
        WriteLog("PlayMoovedAVI(%d): Error Mooved_Animates.GetAnimateByNum()\n", n);
        return 0;
    }
    const char* file = record->FileName.c_str();
    const BYTE* data = ScriptManager.Scene.ScenePackVideo.GetMemPtr4File(file);
    if (!data) {
        WriteLog("PlayMoovedAVI(%d): Error GetMemPtr4File(%s)==NULL\n", n, file);
        return 0;
    }
    auto* avi = new QMemPlayMooved_BINK_External_Class(n, data, record->SoundName.c_str(), record->X, record->Y,
                                                       record->Face, nullptr, record->isTransparent, record->isRevers,
                                                       file);
    avi->pMoovedPoints = nullptr;
    if (avi->SoundTrack) avi->SoundTrack->isFon = 0;
    if (avi->OpenError) {
        WriteLog("PlayMoovedAVI(%d=%s): Error: AVI->OpenError==TRUE\n", n, file);
        delete avi;
        return 0;
    }
    avi->pMoovedPoints = &record->MoovedPoints;
    SceneMedia.Mooved_AVIs.Add(avi);
    StartAVIs.Add(avi);
    if (TakeUsableSoundTrack(avi)) {
        Sound.StartSoundAVIs.Add(avi);
        Sound.Sounds.Add(avi->SoundTrack);
    }
    if (avi->pMoovedPoints && avi->Video) {
        avi->pMoovedPoints->CalcPointsYaw(int(avi->Video->Width), int(avi->Video->Height));
        if (avi->SoundTrack) avi->SoundTrack->Set_Direction(0.0);
    }
    return 1;
}

// ---- Nobody keeps a pointer to what is deleted ----

void QDX9_Cube_AnimSound::ForgetAnimation(QAVIClass* avi)
{
    for (int i; (i = StartAVIs.GetIndex(avi)) >= 0;) StartAVIs.RemoveElem(i);
    for (int i; (i = Sound.StartSoundAVIs.GetIndex(avi)) >= 0;) Sound.StartSoundAVIs.RemoveElem(i);
}

void QDX9_Cube_AnimSound::ForgetSprite(QSpriteClass* sprite)
{
    for (int i; (i = StartSprites.GetIndex(sprite)) >= 0;) StartSprites.RemoveElem(i);
}

void QDX9_Cube_AnimSound::ForgetSoundTrack(const QSoundTrackClass* track)
{
    if (!track) return;
    auto forget = [track](const QAVIArrayClass& list) {
        for (int i = 0; i < list.Size(); ++i)
            if (list[i] && list[i]->SoundTrack == track) list[i]->SoundTrack = nullptr;
    };
    forget(SceneMedia.Play_AVIs);
    forget(SceneMedia.Mooved_AVIs);
    forget(Sound.StartSoundAVIs);
}

void QDX9_Cube_AnimSound::ForgetFinishedAnimations(const QAVIArrayClass& list)
{
    for (int i = 0; i < list.Size(); ++i)
        if (list[i] && list[i]->isLooped) ForgetAnimation(list[i]);
}

void QDX9_Cube_AnimSound::ForgetScenaMedia()
{
    for (const QAVIArrayClass* list : {&SceneMedia.Play_AVIs, &SceneMedia.Fon_AVIs, &SceneMedia.Mooved_AVIs})
        for (int i = 0; i < list->Size(); ++i) ForgetAnimation((*list)[i]);
    for (int i = 0; i < SceneMedia.Sprites.Size(); ++i) ForgetSprite(SceneMedia.Sprites[i]);
}
