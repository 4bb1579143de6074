/*
 * Keeps the owning track lists and the start queues that borrow their pointers in step. Deleting
 * by index, by Clear or by DeleteNoFonFinished first goes through LeaveQueues, which tells the
 * OnTrackDeleted listener and takes the track out of the queues. QSoundStruct ties each queue to
 * its owner and empties them in a fixed order.
 */
#include "media/sound/sound_lists.h"

#include "core/log.h"
#include "core/util/str_utils.h"

#include <string>

void QSoundTrackArrayClass::LeaveQueues(const QSoundTrackClass* track)
{
    if (OnTrackDeleted) OnTrackDeleted(OnTrackDeletedOwner, track);
    for (QSoundTrackArrayClass* queue : Queues) {
        // Going from the end, a removal moves only entries that were already checked.
        for (int i = queue->MaxElm - 1; i >= 0; --i)
            if (queue->PtrArray[i] == track) queue->RemoveElem(i);
    }
}

void QSoundTrackArrayClass::Clear()
{
    // The base Clear deletes the tracks, so they leave the queues while the pointers are still
    // good.
    for (int i = 0; i < MaxElm; ++i)
        if (PtrArray[i]) LeaveQueues(PtrArray[i]);
    QPtrArrayClass<QSoundTrackClass>::Clear();
}

void QSoundTrackArrayClass::DeleteElem(int index)
{
    if (index < 0 || index >= MaxElm) return;
    LeaveQueues(PtrArray[index]);
    QPtrArrayClass<QSoundTrackClass>::DeleteElem(index);
}

void QSoundTrackArrayClass::DeleteNoFonFinished()
{
    // kept never passes i, so no unread slot is overwritten: with A looping, B finished and C
    // playing, A stays at 0, C moves to 1 and MaxElm becomes 2.
    int kept = 0;
    const int count = MaxElm;
    for (int i = 0; i < count; ++i) {
        QSoundTrackClass* track = PtrArray[i];
        PtrArray[i] = nullptr;
        if (track && (track->isFon || track->isPlaing())) {
            PtrArray[kept++] = track;
        } else if (track) {
            LeaveQueues(track);
            delete track;
        }
    }
    MaxElm = kept;
}

int QSoundTrackArrayClass::GetIndexByName(const char* name) const
{
    for (int i = 0; i < MaxElm; ++i)
        if (PtrArray[i] && QStr_CmpNoCase(PtrArray[i]->TrackName, name) == 0) return i;
    return -1;
}

QSoundStruct::QSoundStruct()
{
    Sounds.Queues = {&StartSounds, &StartSoundsLoop};
    BkgndSounds.Queues = {&StartSoundsBkgnd};
}

void QSoundStruct::Release()
{
    WriteLog("  QSoundStruct::Release(): <\n");
    MP3Players.Clear();
    WriteLog("    QSoundStruct::Release(): MP3Players.Clear();\n");
    StartSoundAVIs.UnSize();
    WriteLog("    QSoundStruct::Release(): StartSoundAVIs. UnSize();\n");
    // Both start queues point into Sounds, so they are emptied before Sounds deletes the tracks.
    StartSoundsLoop.UnSize();
    WriteLog("    QSoundStruct::Release(): StartSoundsLoop.UnSize();\n");
    StartSounds.UnSize();
    WriteLog("    QSoundStruct::Release(): StartSounds.    UnSize();\n");
    Sounds.Clear();
    WriteLog("    QSoundStruct::Release(): Sounds.Clear();\n");
    StartSoundsBkgnd.UnSize();
    WriteLog("    QSoundStruct::Release(): StartSoundsBkgnd.UnSize();\n");
    BkgndSounds.Clear();
    WriteLog("    QSoundStruct::Release(): BkgndSounds.Clear();\n");
    WriteLog("  QSoundStruct::Release(): >\n");
}

std::string QSound_ExpandName(const char* name, const std::string& baseDir, const char* folder)
{
    if (!name) return std::string();
    if (name[0] != '$') return name;
    // Only the "$" is dropped and no separator is added: "$\a.wav" with "D:\Game" and
    // "\Global\Sound" gives "D:\Game\Global\Sound\a.wav".
    return baseDir + folder + (name + 1);
}
