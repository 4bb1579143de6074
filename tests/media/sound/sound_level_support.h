// The sound tests' game: a game directory with WAVs under "Global\Sound", MP3 tones under
// "Music" and noise blocks under "Music\Noises", and the main object started there with its
// sound devices on the loopback device and the manual clock.
#pragma once
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "script/cube_func.h"
#include "../../support/sound_test_support.h"
#include "../../support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

extern QDX9_Cube_func Quest_3D;

namespace soundlevel {

using Lines = std::vector<std::string>;

// Tones of 441 Hz: "tone.wav" 1 s mono 22050 Hz at amplitude 1/2, "short.wav" 0.2 s,
// "stereo.wav" 1 s stereo; "empty_data.wav" with an empty data chunk; "adpcm.wav" not PCM.
// MP3s (440 Hz, amplitude 1/8): "Music\tone_3s.mp3" (3 s stereo), "Music\tone_2s.mp3"
// (2 s mono), "Music\Broken.mp3" (no MP3). Noise blocks: "One" (one file), "Two" (two
// files, "B.MP3" and "a.mp3"), "Empty" (no MP3), "AFile" (a file, not a directory).
class SoundLevelTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The full path of a file of the game directory, with the game's backslashes.
    static std::string Game(const std::string& relative);
    // The log lines written since the last call.
    Lines NewLog();
    // Mixes that many seconds of the loopback device.
    static std::vector<float> Mix(double seconds, bool service = true);
    // The clock moves on and the music's poll and the noise see it.
    static void Advance(double seconds) { host::test::AdvanceClock(seconds); }

public:
    static inline std::unique_ptr<TempDir> game_;  // removed at exit

private:
    size_t logLines_ = 0;
};

// Whether any line contains the text.
bool HasLine(const Lines& lines, const std::string& text);

}  // namespace soundlevel
