#include "game_fixture.h"

#include <filesystem>

void CopyGameFixtureTo(const std::string& dir)
{
    namespace fs = std::filesystem;
    fs::copy(std::string(VELM_SOURCE_DIR) + "/tests/fixtures/game", dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(dir + "/Scenes");
    fs::copy(std::string(VELM_BINARY_DIR) + "/game/Scenes", dir + "/Scenes",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}
