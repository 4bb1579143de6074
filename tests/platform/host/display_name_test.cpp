#include "platform/host/host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets the three variables for the lifetime of the object and puts the test's own back.
class DisplayEnvironment {
public:
    DisplayEnvironment(std::optional<std::string> driver, std::optional<std::string> x11,
                       std::optional<std::string> wayland)
    {
        Set("SDL_VIDEODRIVER", driver);
        Set("DISPLAY", x11);
        Set("WAYLAND_DISPLAY", wayland);
    }
    ~DisplayEnvironment()
    {
        for (auto& [name, value] : saved_) Put(name, value);
    }

private:
    void Set(const char* name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        Put(name, value);
    }
    static void Put(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

// The single-instance lock is keyed on the display SDL will open, chosen as SDL chooses it.
TEST(DisplayName, NamesTheDisplaySdlWillOpen)
{
    struct Case {
        std::optional<std::string> driver, x11, wayland;
        const char* expected;
    };
    const Case cases[] = {
        {"offscreen", ":0", "wayland-0", "offscreen"},      // the driver asked for by name wins
        {"dummy", std::nullopt, std::nullopt, "dummy"},
        {std::nullopt, ":0", "wayland-0", ":0"},            // SDL prefers X11 when both are set
        {std::nullopt, ":0.0", std::nullopt, ":0"},         // the screen number names no other display
        {std::nullopt, "host:10.1", std::nullopt, "host:10"},
        {std::nullopt, std::nullopt, "wayland-1", "wayland-wayland-1"},
        {"wayland", ":0", "wayland-1", "wayland-wayland-1"},
        {"x11", ":3", "wayland-1", ":3"},
        {std::nullopt, "", std::nullopt, "none"},
        {std::nullopt, std::nullopt, std::nullopt, "none"},
    };
    for (const Case& c : cases) {
        DisplayEnvironment env(c.driver, c.x11, c.wayland);
        EXPECT_EQ(host::DisplayName(), c.expected)
            << "SDL_VIDEODRIVER=" << c.driver.value_or("-") << " DISPLAY=" << c.x11.value_or("-")
            << " WAYLAND_DISPLAY=" << c.wayland.value_or("-");
    }
}
