// The sound lists of the main object: the positional and background tracks, the music
// players, and the start queues through which new sounds reach the next frame.
#pragma once
#include "core/util/ptr_array.h"
#include "media/sound/mp3_player.h"
#include "media/sound/sound_track.h"
#include "media/video/avi_array.h"

#include <string>
#include <vector>

class QSoundTrackArrayClass : public QPtrArrayClass<QSoundTrackClass> {
public:
    // Deletes every track; a track deleted here also leaves the Queues.
    void Clear() override;
    void DeleteElem(int index);
    // Keeps the tracks that loop (isFon) or still play, in order; deletes the rest.
    void DeleteNoFonFinished();
    // The first track of that name (without regard to case), or -1.
    int GetIndexByName(const char* name) const;

    // The start queues that point into this list; they do not own.
    std::vector<QSoundTrackArrayClass*> Queues;
    // Told of every track this list deletes, before it goes (the animations that hold it).
    void (*OnTrackDeleted)(void* owner, const QSoundTrackClass* track) = nullptr;
    void* OnTrackDeletedOwner = nullptr;

private:
    void LeaveQueues(const QSoundTrackClass* track);
};

struct QSoundStruct {
    QSoundStruct();
    ~QSoundStruct() { Release(); }
    QSoundStruct(const QSoundStruct&) = delete;
    QSoundStruct& operator=(const QSoundStruct&) = delete;

    // Every queue emptied and every track and player deleted, each step logged.
    void Release();

    QSoundTrackArrayClass Sounds;
    QSoundTrackArrayClass StartSounds;
    QSoundTrackArrayClass StartSoundsLoop;
    QAVIArrayClass StartSoundAVIs;
    QSoundTrackArrayClass BkgndSounds;
    QSoundTrackArrayClass StartSoundsBkgnd;
    QMP3PlayerArrayClass MP3Players;
};

// "$\name" of a sound: the game directory + folder + the rest of the name; any other name
// as it is.
std::string QSound_ExpandName(const char* name, const std::string& baseDir, const char* folder);
