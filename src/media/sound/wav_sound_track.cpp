/*
 * Holds a whole WAV in a DirectSound buffer, filled once by the constructor. SoundTrack is
 * non-null only when that succeeded, and the operations test it first, so a failed track can still
 * be called and deleted. Whether it plays is asked of the buffer each time, not remembered. isFon
 * starts at 1 and takes its real value when PlayTheSound succeeds.
 */
#include "media/sound/wav_sound_track.h"

#include "core/globals.h"
#include "core/log.h"
#include "media/sound/wave.h"

#include <cstring>

namespace {

const char* CreateSoundBufferErrorLine(HRESULT hr)
{
    switch (hr) {
    case DSERR_ALLOCATED: return "DSERR_ALLOCATED:     \n";
    case DSERR_CONTROLUNAVAIL: return "DSERR_CONTROLUNAVAIL:\n";
    case DSERR_BADFORMAT: return "DSERR_BADFORMAT:     \n";
    case DSERR_BUFFERTOOSMALL: return "DSERR_BUFFERTOOSMALL:\n";
    case DSERR_DS8_REQUIRED: return "DSERR_DS8_REQUIRED:  \n";
    case DSERR_INVALIDCALL: return "DSERR_INVALIDCALL:   \n";
    case DSERR_INVALIDPARAM: return "DSERR_INVALIDPARAM:  \n";
    case DSERR_NOAGGREGATION: return "DSERR_NOAGGREGATION: \n";
    case DSERR_OUTOFMEMORY: return "DSERR_OUTOFMEMORY:   \n";
    case DSERR_UNINITIALIZED: return "DSERR_UNINITIALIZED: \n";
    case DSERR_UNSUPPORTED: return "DSERR_UNSUPPORTED:   \n";
    default: return "default: Unknown error!\n";
    }
}

}  // namespace

QWavSoundTrackClass::QWavSoundTrackClass(const char* fileName)
{
    SoundTrack = nullptr;
    isFon = 1;
    TrackName[0] = '\0';
    if (!Glb::DirectSound || !fileName || !*fileName) return;
    if (std::strlen(fileName) >= sizeof TrackName) {
        WriteLog("QWavSoundTrackClass(): Error the name is too long(%s)\n", fileName);
        return;
    }
    // The wave is needed only until its samples are copied, so each way out below deletes it.
    QWave* wave = new QWave(fileName);
    if (!wave->isLoaded()) {
        delete wave;
        return;
    }
    DSBUFFERDESC desc{};
    desc.dwSize = 36;
    // DirectSound accepts SetVolume only on a buffer created with DSBCAPS_CTRLVOLUME.
    desc.dwFlags = DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY;
    desc.dwBufferBytes = wave->GetSize();
    desc.lpwfxFormat = wave->GetFormat();
    const HRESULT hr = Glb::DirectSound->CreateSoundBuffer(&desc, &SoundTrack, nullptr);
    if (FAILED(hr)) {
        WriteLog("QWavSoundTrackClass(): Glb::DirectSound->CreateSoundBuffer() Error:\n");
        WriteLog("%s", CreateSoundBufferErrorLine(hr));
        SoundTrack = nullptr;
        delete wave;
        return;
    }
    DataSize = wave->GetSize();
    LPVOID part1 = nullptr, part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    // Locking from offset 0 for the buffer's full size cannot wrap, so the samples all go into the
    // first part.
    if (FAILED(SoundTrack->Lock(0, DataSize, &part1, &bytes1, &part2, &bytes2, 0))) {
        WriteLog("QWavSoundTrackClass(): SoundTrack->Lock() Error!\n");
        SoundTrack->Release();
        SoundTrack = nullptr;
        delete wave;
        return;
    }
    std::memcpy(part1, wave->GetData(), bytes1 < DataSize ? bytes1 : DataSize);
    SoundTrack->Unlock(part1, bytes1, part2, bytes2);
    // The name is stored only on success; a track that failed keeps an empty one.
    std::strcpy(TrackName, fileName);
    delete wave;
    // Needs SoundTrack, and brings the new buffer to the environment volume.
    SetVolume(0);
    Direction = 2000;
}

QWavSoundTrackClass::~QWavSoundTrackClass()
{
    if (!SoundTrack) return;
    if (isPlaing_OR_Looping() && FAILED(SoundTrack->Stop()))
        WriteLog("QWavSoundTrackClass::StopTheSound(): SoundTrack->Stop() Error!\n");
    SoundTrack->Release();
    SoundTrack = nullptr;
}

int QWavSoundTrackClass::isSoundOk() { return SoundTrack ? 1 : 0; }

int QWavSoundTrackClass::PlayTheSound(int position, int loop)
{
    if (!SoundTrack) return 0;
    // Play on a buffer that already runs would not restart it, so it is stopped and moved to the
    // byte offset first.
    SoundTrack->Stop();
    SoundTrack->SetCurrentPosition(DWORD(position));
    if (FAILED(SoundTrack->Play(0, 0, loop ? DSBPLAY_LOOPING : 0))) {
        if (loop)
            WriteLog("QWavSoundTrackClass::PlayTheSound(%d,%d): SoundTrack->Play(0, 0, DSBPLAY_LOOPING) Error!\n",
                     position, loop);
        else
            WriteLog("QWavSoundTrackClass::PlayTheSound(%d,%d): SoundTrack->Play(0, 0, 0) Error!\n", position, loop);
        return 0;
    }
    // Until the first successful start isFon stays 1, so DeleteNoFonFinished keeps a track that
    // still waits in its queue. After a start without loop it becomes 0, and the track may go once
    // it ends.
    isFon = loop ? 1 : 0;
    return 1;
}

int QWavSoundTrackClass::StopTheSound()
{
    if (!SoundTrack) return 0;
    // A buffer that is already silent counts as a successful stop.
    if (!isPlaing_OR_Looping()) return 1;
    if (FAILED(SoundTrack->Stop())) {
        WriteLog("QWavSoundTrackClass::StopTheSound(): SoundTrack->Stop() Error!\n");
        return 0;
    }
    return 1;
}

int QWavSoundTrackClass::isPlaing_OR_Looping()
{
    if (!SoundTrack) return 0;
    DWORD status = 0;
    if (FAILED(SoundTrack->GetStatus(&status))) {
        WriteLog("QWavSoundTrackClass::isPlaing_OR_Looping(): Error SoundTrack->GetStatus()!\n");
        return 0;
    }
    // The status must match exactly; with a further flag set, such as a lost buffer, the track
    // counts as not playing.
    return status == DSBSTATUS_PLAYING || status == (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING) ? 1 : 0;
}

void QWavSoundTrackClass::SetVolume(int volume)
{
    if (!SoundTrack) return;
    // A volume outside -100 to 0 is taken as 0, full volume.
    Volume = volume > 0 || volume < -100 ? 0 : volume;
    // DirectSound counts in hundredths of a decibel, from -10000 to 0. Volume -20 at Env_Volume 50
    // gives (80 * 0.5 - 100) * 100 = -6000, and Volume -100 gives -10000 at any Env_Volume.
    // Env_Volume is read only here, so a change reaches the track at the next SetVolume.
    SoundTrack->SetVolume(LONG(((Volume + 100) * (Glb::Env_Volume / 100.0) - 100) * 100));
}
