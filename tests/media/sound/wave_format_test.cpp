#include "media/sound/wave.h"

#include "platform/dsound8/dsound_objects.h"
#include "../../support/sound_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<unsigned char> ExtensibleFmt(WORD channels, WORD bits, const GUID& sub)
{
    const WORD align = WORD(channels * bits / 8);
    WAVEFORMATEXTENSIBLE ext{{WAVE_FORMAT_EXTENSIBLE, channels, 22050, DWORD(22050 * align), align, bits, 22},
                             {bits}, channels == 1 ? 4u : 3u, sub};
    const auto* p = reinterpret_cast<const unsigned char*>(&ext);
    return {p, p + sizeof ext};
}

// The format record a WAV track hands DirectSound: an extensible file of integer samples
// gives the plain PCM record it stands for; one of another kind keeps its tag and claims no
// extensible block, so DirectSound refuses it without reading past the record.
TEST(WaveFormat, ExtensibleFilesGiveARecordDirectSoundCanRead)
{
    const GUID kFloat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    const auto pcm = soundtest::PcmBytes(soundtest::Sine(100, 22050, 0.5));
    struct Case { const char* name; std::vector<unsigned char> fmt; WORD tag, channels, bits, cbSize; HRESULT check; };
    const Case cases[] = {
        {"ext_pcm16.wav", ExtensibleFmt(2, 16, KSDATAFORMAT_SUBTYPE_PCM), WAVE_FORMAT_PCM, 2, 16, 0, DS_OK},
        {"ext_pcm8.wav", ExtensibleFmt(1, 8, KSDATAFORMAT_SUBTYPE_PCM), WAVE_FORMAT_PCM, 1, 8, 0, DS_OK},
        {"ext_float.wav", ExtensibleFmt(1, 32, kFloat), WAVE_FORMAT_EXTENSIBLE, 1, 32, 0, DSERR_BADFORMAT},
        // A plain 16-byte chunk: the two bytes after it are read as cbSize, as ever.
        {"plain.wav", soundtest::FmtBytes(WAVE_FORMAT_PCM, 1, 22050, 16), WAVE_FORMAT_PCM, 1, 16, 0x6164, DS_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = soundtest::Riff("WAVE", {{"fmt ", std::uint32_t(c.fmt.size()), c.fmt},
                                                   {"data", std::uint32_t(pcm.size()), pcm}});
        QWave wave(soundtest::WriteFile(c.name, bytes).c_str());
        ASSERT_EQ(wave.isLoaded(), 1);
        EXPECT_EQ(wave.GetSize(), pcm.size());
        const WAVEFORMATEX* f = wave.GetFormat();
        EXPECT_EQ(f->wFormatTag, c.tag);
        EXPECT_EQ(f->nChannels, c.channels);
        EXPECT_EQ(f->wBitsPerSample, c.bits);
        EXPECT_EQ(f->nSamplesPerSec, 22050u);
        EXPECT_EQ(f->cbSize, c.cbSize);
        EXPECT_EQ(dsound::CheckPcmFormat(f), c.check);
    }
}

}  // namespace
