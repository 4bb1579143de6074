// What the sound stand-ins share about wave format records: the plain PCM record a format
// stands for, so that an extensible record of integer samples plays as the PCM it is.
#pragma once
#include "platform/winmm/mmsystem.h"

#include <cstddef>

namespace winmm {

// True when the record of `size` bytes describes integer PCM: tag WAVE_FORMAT_PCM, or tag
// WAVE_FORMAT_EXTENSIBLE with the whole extensible block present (cbSize at least 22),
// sub-format KSDATAFORMAT_SUBTYPE_PCM and no more valid bits than stored ones. `plain` then gets the
// record with tag WAVE_FORMAT_PCM and cbSize 0. Channel counts, rates and sizes are the
// caller's to check.
bool PlainPcm(const void* format, std::size_t size, WAVEFORMATEX* plain);

}  // namespace winmm
