// What the DirectSound stand-in shares with its neighbours and lets tests see.
#pragma once
#include "platform/dsound8/dsound.h"

#include <cstddef>

namespace dsound {

// The gain of a volume in hundredths of a decibel: 10^(volume / 2000); DSBVOLUME_MIN and
// below are silence.
float GainOfVolume(LONG volume);

// DS_OK for a PCM format DirectSound plays (1 or 2 channels, 8 or 16 bits, 100 to 200000
// samples a second), plain or extensible with an integer PCM sub-format; DSERR_BADFORMAT
// for another kind; DSERR_INVALIDPARAM when the block alignment does not follow from the rest.
HRESULT CheckPcmFormat(const WAVEFORMATEX* format);

// The bytes DirectSound reads of a format record: the whole WAVEFORMATEXTENSIBLE for that
// tag with the block's size (cbSize 22 or more), else the 18 bytes of WAVEFORMATEX.
std::size_t FormatRecordSize(const WAVEFORMATEX* format);

// Objects alive now, for tests that check that everything made was released once.
int LiveDirectSoundObjects();
int LiveSoundBuffers();

}  // namespace dsound
