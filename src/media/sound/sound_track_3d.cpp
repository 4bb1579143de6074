/*
 * Plays a WAV as a DirectMusic segment on an audio path of its own and places it around the
 * listener. The constructor acquires path, 3-D buffer and segment in that order, and a null pDSB
 * afterwards marks the track as unusable. SetVolume and Set_Direction only store their values;
 * SetVolume_FromDirection turns them into a buffer position, and does so only while the track
 * counts as playing. It therefore has to be called again after a change of volume, direction or
 * yaw.
 */
#include "media/sound/sound_track_3d.h"

#include "core/globals.h"
#include "core/log.h"
#include "media/sound/wave.h"
#include "platform/win32/time.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Script units (960 a turn) become yaw units (1920 a turn), rounded to the nearest: 90.25 gives
// 181. The script's 1000 for no direction becomes 2000, the value SetVolume_FromDirection tests
// for.
int DirectionOf(double direction) { return int(std::floor(2.0 * direction + 0.5)); }

}  // namespace

Q3DSoundTrackClass::Q3DSoundTrackClass(QDXMusic* music, const char* fileName, double direction)
{
    pDXMusic = music;
    isFon = 1;
    if (!fileName) fileName = "";
    // A name of 260 characters is refused too, since the terminator needs the last place.
    if (std::strlen(fileName) >= sizeof TrackName) {
        WriteLog("QSoundTrackClass::QSoundTrackClass():Error the name is too long(%s)\n", fileName);
        return;
    }
    std::strcpy(TrackName, fileName);
    if (!music || !music->pPerformance || !music->pLoader) {
        WriteLog("QSoundTrackClass::QSoundTrackClass():Error no DirectMusic performance(%s)\n", fileName);
        return;
    }
    // Without an audio path the track stays unusable; the path is not touched then.
    if (FAILED(music->pPerformance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_3D, 64, TRUE, &p3DAudioPath)) ||
        !p3DAudioPath) {
        p3DAudioPath = nullptr;
        WriteLog("QSoundTrackClass::QSoundTrackClass():Error pPerformance->CreateStandardAudioPath()\n");
        return;
    }
    if (FAILED(p3DAudioPath->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, GUID_NULL, 0,
                                             IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&pDSB)))) {
        WriteLog("QSoundTrackClass::QSoundTrackClass():Error p3DAudioPath->GetObjectInPath(IID_IDirectSound3DBuffer)\n");
        pDSB = nullptr;
        return;
    }
    WCHAR wide[260];
    std::size_t n = 0;
    // The cast through unsigned char keeps bytes above 127 from being sign-extended: 0xE4 becomes
    // 0x00E4, not 0xFFE4.
    for (; fileName[n] && n < 259; ++n) wide[n] = WCHAR(static_cast<unsigned char>(fileName[n]));
    wide[n] = 0;
    // A data chunk without samples would be a segment that never plays; it is no sound.
    if (FAILED(music->pLoader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, wide,
                                                  reinterpret_cast<void**>(&pSegment))) ||
        QWave::DataChunkSize(fileName) == -1) {
        // The segment may have loaded and only the data chunk be empty, so it can be non-null
        // here.
        if (pSegment) pSegment->Release();
        pSegment = nullptr;
        WriteLog("QSoundTrackClass::QSoundTrackClass():Error LoadObjectFromFile(%s)\n", fileName);
        // Giving up pDSB makes isSoundOk answer 0; the audio path stays for the destructor to
        // release.
        pDSB->Release();
        pDSB = nullptr;
        return;
    }
    // The performance needs the segment's wave data downloaded before it can play it.
    pSegment->Download(music->pPerformance);
    pSegment->SetRepeats(0);
    Direction = DirectionOf(direction);
    Volume = 0;
    pDSB->SetPosition(1.0f, 0.0f, 0.0f, DS3D_IMMEDIATE);
}

Q3DSoundTrackClass::~Q3DSoundTrackClass()
{
    // The segment is stopped while it is still held; the path goes last, after the buffers
    // obtained from it.
    if (pSegment && isPlaing() && pDXMusic && pDXMusic->pPerformance) pDXMusic->pPerformance->StopEx(pSegment, 0, 0);
    if (pSegment) pSegment->Release();
    pSegment = nullptr;
    if (pPathBuffer) pPathBuffer->Release();
    pPathBuffer = nullptr;
    if (pDSB) pDSB->Release();
    pDSB = nullptr;
    if (p3DAudioPath) p3DAudioPath->Release();
    p3DAudioPath = nullptr;
}

int Q3DSoundTrackClass::isSoundOk() { return pDSB ? 1 : 0; }

int Q3DSoundTrackClass::PlayTheSound(int, int loop)
{
    if (!pSegment || !pDXMusic || !pDXMusic->pPerformance) return 0;
    pSegment->SetRepeats(loop ? DMUS_SEG_REPEAT_INFINITE : 0);
    // As a secondary segment it sounds along with the others instead of replacing the primary one.
    if (FAILED(pDXMusic->pPerformance->PlaySegmentEx(pSegment, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr,
                                                     nullptr, p3DAudioPath))) {
        WriteLog("QSoundTrackClass[%s]::PlayTheSound(): Error pDXMusic->pPerformance->PlaySegmentEx()!\n", TrackName);
        // Taken as seen and over: a single-play track that never started may then leave its
        // list, and its name is free for the next start.
        isStarted = 1;
        return 0;
    }
    // Each successful start holds the calling thread for 25 ms.
    Sleep(25);
    return 1;
}

int Q3DSoundTrackClass::StopTheSound()
{
    // A track that is not playing counts as stopped. Past this line isPlaing has proved the
    // segment and the performance non-null.
    if (!isPlaing()) return 1;
    return SUCCEEDED(pDXMusic->pPerformance->StopEx(pSegment, 0, 0)) ? 1 : 0;
}

int Q3DSoundTrackClass::isPlaing()
{
    if (!pSegment || !pDXMusic || !pDXMusic->pPerformance) return 0;
    // A segment begins some time after PlaySegmentEx, so until it is first seen playing the answer
    // is 1; otherwise DeleteNoFonFinished could delete a single-play track that is still queued.
    // Once isStarted is set, the performance's own answer counts.
    if (!isStarted) {
        if (pDXMusic->pPerformance->IsPlaying(pSegment, nullptr) != S_OK) return 1;
        isStarted = 1;
    }
    return pDXMusic->pPerformance->IsPlaying(pSegment, nullptr) == S_OK ? 1 : 0;
}

void Q3DSoundTrackClass::SetVolume(int volume) { Volume = volume > 0 ? 0 : volume < -100 ? -100 : volume; }

void Q3DSoundTrackClass::Set_Direction(double direction) { Direction = DirectionOf(direction); }

void Q3DSoundTrackClass::SetVolume_FromDirection(int yaw)
{
    if (!isPlaing()) {
        WriteLog("QSoundTrackClass::SetVolume_FromDirection{%s}(%i): !!!isPlaing()==FALSE!!!\n", TrackName, yaw);
        return;
    }
    // Volumes read back from a save are not checked where they are read.
    const int global = Glb::Sound_Volume < 0 ? 0 : Glb::Sound_Volume > 100 ? 100 : Glb::Sound_Volume;
    // Volume is a public field, so it is limited again before it becomes a table index: -30 with a
    // global volume of 80 reads VolumeTable[70][80].
    const int offset = Volume < -100 ? -100 : Volume > 0 ? 0 : Volume;
    const float f = 1.0f + pDXMusic->VolumeTable[offset + 100][global];
    // The subtraction is done in long long, so extreme values cannot overflow an int.
    long long diff = (long long)yaw - Direction;
    int i = 0;
    // With 2000 on either side i stays 0, and the track uses the same table entries as one whose
    // direction equals the yaw.
    if (Direction != 2000 && yaw != 2000) {
        // A yaw or direction outside one turn (a yaw of 1920, the back face's centre 1920)
        // is the same place a whole number of turns on.
        if (std::llabs(diff) >= 1920) diff %= 1920;
        i = int(std::llabs(diff));
    }
    float x = pDXMusic->SinTable[i];
    // The tables are read with the absolute difference, so the side is put back here: yaw 480
    // against direction 0 negates x, yaw 0 against direction 480 leaves it as read.
    if (diff > 0) x = -x;
    float z = pDXMusic->CosTable[i];
    x *= f;
    z *= f;
    if (FAILED(pDSB->SetPosition(x, 0.0f, z, DS3D_IMMEDIATE)))
        WriteLog("SetVolume_FromDirection(%i):[%s] Error pDSB->SetPosition(%f,0,%f)\n", yaw, TrackName, double(x),
                 double(z));
    SetSilenced(offset == -100 || global == 0);
}

void Q3DSoundTrackClass::SetSilenced(bool silenced)
{
    // The last state that was set is remembered, so repeated calls do not touch the buffer.
    if (int(silenced) == isSilenced) return;
    if (!pPathBuffer && p3DAudioPath &&
        FAILED(p3DAudioPath->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, GUID_NULL, 0,
                                             IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&pPathBuffer))))
        pPathBuffer = nullptr;
    if (!pPathBuffer) return;
    // The state changes only on success, so after a failure the next call tries again.
    if (SUCCEEDED(pPathBuffer->SetVolume(silenced ? DSBVOLUME_MIN : DSBVOLUME_MAX))) isSilenced = silenced ? 1 : 0;
}
