#include "platform/winmm/wave_format.h"

#include <cstring>

namespace winmm {

bool PlainPcm(const void* format, std::size_t size, WAVEFORMATEX* plain)
{
    if (!format || size < 16) return false;
    WAVEFORMATEX head{};
    std::memcpy(&head, format, size < sizeof head ? size : sizeof head);
    if (head.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        if (size < sizeof(WAVEFORMATEXTENSIBLE) || head.cbSize < 22) return false;
        WAVEFORMATEXTENSIBLE ext;
        std::memcpy(&ext, format, sizeof ext);
        if (!(ext.SubFormat == KSDATAFORMAT_SUBTYPE_PCM)) return false;
        // Fewer valid bits than stored ones are the low bits left zero: the samples play as
        // they are stored. Some writers leave the count at 0.
        if (ext.Samples.wValidBitsPerSample > head.wBitsPerSample) return false;
    } else if (head.wFormatTag != WAVE_FORMAT_PCM) {
        return false;
    }
    head.wFormatTag = WAVE_FORMAT_PCM;
    head.cbSize = 0;
    if (plain) *plain = head;
    return true;
}

}  // namespace winmm
