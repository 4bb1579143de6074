// The fixture of the media tests: a game directory with the generated Global files, the
// fixture game's globals and items, and scenes built from text with videos written by the
// Bink writer; the main object started there with its display on the manual clock.
#pragma once
#include "core/globals.h"
#include "platform/host/test_controls.h"
#include "script/cube_func.h"
#include "../../scene/scene_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mediatest {

using Files = std::vector<std::pair<std::string, std::string>>;

// A Bink file of flat frames: each frame one luma value (chroma neutral), with an alpha
// plane of one value when alpha is not negative; a silent track of 48 kHz stereo when asked.
std::string Bink(int width, int height, const std::vector<int>& lumas, int alpha = -1, bool sound = false,
                 const std::string& fps = "25");
// A binary PPM of that size in one colour, with the given pixels changed.
struct PixelAt {
    int x, y;
    std::uint32_t rgb;
};
std::string Ppm(int width, int height, std::uint32_t rgb, const std::vector<PixelAt>& pixels = {});

// A running script of one line that sets Global.isLoadListEmpty to FALSE: made the running
// script (from its first line, not run), it tells whether the script went on.
class ScriptProbe {
public:
    ScriptProbe();
    ~ScriptProbe();
    bool Resumed() const;

private:
    QScriptBlockClass block_;
    QVariableClass* variable_ = nullptr;
};

class MediaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Builds the scene Scenes/<name> from these files (description included).
    static void AddScene(const std::string& name, const Files& files);
    // Loads it into the script manager, as the scene switch would. 1 on success.
    static int Load(const std::string& name);
    // One frame through Render after the clock moved on; the picture it presented.
    static host::test::Frame FrameAfter(double seconds);
    static std::uint32_t Pixel(IDirect3DTexture8* texture, int x, int y);
    static void Fill(IDirect3DTexture8* texture, std::uint32_t argb);
    static bool Near(std::uint32_t got, std::uint32_t want, int tolerance = 4);
    static std::vector<std::string> Log();
    static bool LogHas(const std::string& line);
    static void ClearLog();
    static std::string GamePath();

    static inline scenetest::GameDir* game_ = nullptr;
};

}  // namespace mediatest
