// Any bytes as a WAV file read by the engine's WAV reader over the RIFF walk: what it loads
// comes from the file and is no larger than the file, and what it does not load leaves
// nothing behind.
#include "fuzz_support.h"

#include "media/sound/wave.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::WriteInput("fuzz.wav", data, size);
    QWave wave("fuzz.wav");
    if (wave.isLoaded()) {
        // Header, form type and two chunk headers come before the samples.
        fuzz::Check(wave.GetSize() > 0 && wave.GetSize() + 28 <= size && wave.GetData() != nullptr);
        // The samples are the bytes of the file at some place after the headers.
        bool found = false;
        for (std::size_t at = 20; !found && at + wave.GetSize() <= size; ++at)
            found = std::memcmp(data + at, wave.GetData(), wave.GetSize()) == 0;
        fuzz::Check(found);
    } else {
        fuzz::Check(wave.GetSize() == 0 && wave.GetData() == nullptr);
    }
    const long chunk = QWave::DataChunkSize("fuzz.wav");
    fuzz::Check(chunk >= -1);
    return 0;
}
