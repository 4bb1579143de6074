// Any bytes as a save game's text: the reader answers without fault, and what it hands on
// keeps to its rules: a scene name that passes the scene-name check, sound and picture
// names that stay inside the game directory, volumes in their ranges, each listed sound
// with its values.
#include "fuzz_support.h"

#include "core/util/scene_name.h"
#include "scene/save_game.h"
#include "scene/script_manager.h"
#include "scene/store_load_info.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

bool StaysInside(const std::string& base, const std::string& name)
{
    if (name.size() >= 2 && name[1] == ':') return false;
    std::string component;
    for (char c : name + "/") {
        if (c == '/' || c == '\\') {
            if (component == "..") return false;
            component.clear();
        } else {
            component += c;
        }
    }
    return name.empty() || name[0] != '/' || name.compare(0, base.size(), base) == 0;
}

using Map = std::map<std::string, int>;

void CheckSounds(const std::string& base, const std::vector<std::string>& names, const Map& a, const Map* b,
                 int low, int high)
{
    for (const std::string& name : names) {
        fuzz::Check(StaysInside(base, name));
        auto it = a.find(name);
        fuzz::Check(it != a.end());
        fuzz::Check(it->second >= low && it->second <= high);
        if (b) fuzz::Check(b->count(name) == 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Prepare();
    ::mkdir("Saved", 0777);
    fuzz::WriteInput("Saved/Stored001.dds", reinterpret_cast<const std::uint8_t*>("DDS "), 4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::WriteInput("Saved/Stored001.str", data, size);
    QScriptManagerClass manager;
    QStoreLoadInfoStruct info;
    info.StoredNum = 1;
    fuzz::Check(manager.Load(info) == 1);
    const std::string& base = manager.BaseDir;
    fuzz::Check(info.SceneToLoad.empty() || QScene_IsValidPath("fuzz", info.SceneToLoad.c_str()));
    fuzz::Check(StaysInside(base, info.Fon));
    CheckSounds(base, info.Fon_Loop_Sounds, info.Fon_Loop_SoundsVolume, &info.Fon_Loop_SoundsDirection, -100, 0);
    CheckSounds(base, info.BackgroundSounds, info.BackgroundSoundsVolume, nullptr, -100, 0);
    CheckSounds(base, info.MP3_Sounds, info.MP3_SoundsVolume, &info.MP3_SoundsPosition, -100, 0);
    for (const auto& [name, position] : info.MP3_SoundsPosition) fuzz::Check(position >= 0);
    fuzz::Check(info.NoiseBlock_MP3Volume >= -100 && info.NoiseBlock_MP3Volume <= 0);
    for (int volume : {Glb::Sound_Volume, Glb::Sound_MP3Volume, Glb::Noise_MP3Volume})
        fuzz::Check(volume >= 0 && volume <= 100);
    fuzz::Check(std::isfinite(info.X_x) && std::isfinite(info.Y_y));
    fuzz::Check(manager.ScenasCellsConditions.size() == manager.ScenasCellsConditionsNames.Lines.size());
    return 0;
}
