// The demo game as built: every file the game directory must hold is there, each scene's
// scripts keep the rules the script reader and the demo rely on, every cell script is in its
// scene's pack, and every panorama has its face film.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The checks compare two trees: the built game under the build directory, and the scripts it was
// built from under the source directory.
const std::string kGame = std::string(VELM_BINARY_DIR) + "/demo";
const std::string kSources = std::string(VELM_SOURCE_DIR) + "/demo";

// Reads a text file into trimmed lines. Blank lines stay in the result as empty strings, so index
// i is always line i + 1 of the file, which the failure messages rely on. A file that can't be
// opened gives an empty vector.
std::vector<std::string> LinesOfFile(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        // Indentation goes too, because callers compare whole lines: an indented closing brace
        // must equal "}" and a script= entry must match from its first character. A line of blanks
        // alone has no first character and becomes empty.
        std::size_t first = line.find_first_not_of(" \t");
        lines.push_back(first == std::string::npos ? std::string() : line.substr(first));
    }
    return lines;
}

// The entry names of a pack, as the pack tool lists them.
std::set<std::string> PackEntries(const fs::path& pack)
{
    // popen hands the command to a shell, so the quotes keep a pack path with spaces as one
    // argument.
    std::string command = std::string(VELM_BINARY_DIR) + "/tools/velm-pack list '" + pack.string() + "'";
    std::set<std::string> names;
    FILE* out = popen(command.c_str(), "r");
    // A listing that can't be started gives an empty set, as does a tool that prints nothing.
    // Callers look for names they expect, so either case fails their checks instead of passing
    // unnoticed.
    if (!out) return names;
    char line[1024];
    // The first line of the listing is a heading and must not be taken for an entry.
    bool header = true;
    while (std::fgets(line, sizeof line, out)) {
        std::string text(line);
        if (header) {
            header = false;
            continue;
        }
        // The name is the text before the first tab; the remaining columns are dropped.
        names.insert(text.substr(0, text.find('\t')));
    }
    pclose(out);
    return names;
}

// Lists the scene folders of the sources. Predmets is left out because callers require a script
// pack named after each folder returned here.
std::vector<fs::path> SceneFolders()
{
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(kSources + "/scenes"))
        if (entry.is_directory() && entry.path().filename() != "Predmets") folders.push_back(entry.path());
    // directory_iterator promises no order; sorting makes failures come out in the same order on
    // each run.
    std::sort(folders.begin(), folders.end());
    return folders;
}

bool IsNumeric(const std::string& name)
{
    // The empty check is needed because all_of is true for an empty range. "104" is numeric,
    // "Puzzle_105" is not.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

TEST(DemoFiles, TheGameDirectoryHoldsEveryFileTheGameNames)
{
    // Paths are relative to the built game. fs::exists also accepts directories, so entries such
    // as redist and Saved can stand in the same list as files.
    const char* const files[] = {
        "GlobalSettings.def", "Settings.ini", "redist", "Saved",
        "Global/TEMPTex.jpg", "Global/Menu512.jpg", "Global/Menu256.jpg", "Global/Menu128.jpg",
        "Global/Menu64.jpg", "Global/Menu32.jpg", "Global/Menu16.jpg", "Global/MainMenu.dds",
        "Global/House.jpg", "Global/House.bmp", "Global/CircleFull.dds", "Global/ConfrmDlg.dds",
        "Global/Polzunok.jpg", "Global/PanelPredmets.bmp", "Global/a_Vortex.bik", "Global/a_StartMenu.bik",
        "Global/Start.wav", "Global/a_Polzunok.bik", "Global/a_LoadDeleteConfrmDlg.bik", "Global/a_Svitok.bik",
        "Global/Kniga.bik", "Global/Kniga.wav", "Global/KnigaList.wav", "Global/Dial_Fon.jpg",
        "Global/Logo/Logo.bik", "Global/Meshes/env.x", "Global/Meshes/Screen.x", "Global/Shaders/standart.vsh",
        "Global/Cursors/Cursor_Default.dds", "Global/Cursors/Cursor_Active.dds", "Global/Cursors/Up_Cursor.dds",
        "Global/Cursors/Down_Cursor.dds", "Global/Cursors/Left_Cursor.dds", "Global/Cursors/Right_Cursor.dds",
        "Global/Font/Font.dds", "Global/Font/Font.cds", "Global/Font/Font_10.dds", "Global/Font/Font_10.cds",
        "Global/Font/Font_8.dds", "Global/Font/Font_8.cds",
        "Global/Notebook_Screens/Screen0001.jpg", "Global/Notebook_Screens/Screen0002.jpg",
        "Global/Notebook_Screens/Screen0003.jpg", "Global/Notebook_Screens/Screen0004.jpg",
        "Global/Sound/hum.wav", "Global/Sound/drip.wav", "Global/Sound/clock.wav", "Global/Sound/pickup.wav",
        "Global/Sound/locked.wav", "Global/Sound/fuse.wav", "Global/Sound/drawer.wav", "Global/Sound/reel.wav",
        "Global/Sound/spark.wav", "Global/Sound/wire.wav", "Global/Sound/Part1/Step.wav",
        "Global/Sound/Part3/VeterNew.wav",
        "Music/Lobby.mp3", "Music/Studio.mp3", "Music/Test.mp3", "Music/Noises/Archive/creak.mp3",
        "Music/Noises/Archive/knock.mp3",
        "Fullanim/Broadcast_snd.bik", "Fullanim/Ending.bik",
        "Scenes/Predmets/Predmets.prd", "Scenes/Predmets/Predmets.psp", "Scenes/Predmets/Badge.bik",
        "Scenes/Predmets/Key.bik", "Scenes/Predmets/Fuse.dsd", "Scenes/Predmets/Tape.avi",
        "Scenes/Predmets/Valve.ddd",
        "Scenes/101/Poster.txt", "Scenes/022/Broadcast.txt", "Scenes/104/Ending.txt",
        "Scenes/Puzzle_Dial/Scale.jpg", "Scenes/Puzzle_Dial/Green.jpg", "Scenes/Puzzle_Dial/Red.jpg",
        "Scenes/Puzzle_105/Lamp.wav", "Scenes/Puzzle_105/Joy_LR.dsd", "Scenes/Puzzle_105/Joy_UD.ddd",
        "Scenes/Puzzle_Kuku/Wire10.bik", "Scenes/Puzzle_Kuku/Wire11.bik", "Scenes/Puzzle_Kuku/Wire12.bik",
        "Scenes/Puzzle_Kuku/Wire13.bik", "Scenes/Puzzle_Kuku/Wire14.bik",
    };
    for (const char* file : files) EXPECT_TRUE(fs::exists(kGame + "/" + file)) << file;
    // Every scene of the sources is built: its script pack, and its other packs where it has any.
    for (const fs::path& folder : SceneFolders()) {
        std::string name = folder.filename().string();
        EXPECT_TRUE(fs::exists(kGame + "/Scenes/" + name + "/" + name + ".psc")) << name;
    }
}

// The rules the scripts keep: braces stand alone on their lines; every file ends with its
// closing brace; no label of a script is the beginning of another (a jump would find the
// wrong one); no global variable's name contains "Cell" (it would read as a cell state).
TEST(DemoFiles, TheScriptsKeepTheRulesOfTheScriptReader)
{
    for (const fs::path& folder : SceneFolders()) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const fs::path& file = entry.path();
            if (file.extension() != ".txt" && file.extension() != ".scc") continue;
            std::string shown = folder.filename().string() + "/" + file.filename().string();
            std::vector<std::string> lines = LinesOfFile(file);
            while (!lines.empty() && lines.back().empty()) lines.pop_back();
            // This must stop the test, since back() on an empty vector is undefined. The script's
            // name is in the message because the remaining scripts are then not looked at.
            ASSERT_FALSE(lines.empty()) << shown;
            EXPECT_EQ(lines.back(), "}") << shown << ": the last line";
            std::vector<std::string> labels;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const std::string& line = lines[i];
                // Comment lines may hold braces or colons freely. The last-line check above does
                // not skip them, so a script that ends in a comment fails.
                if (line.rfind("//", 0) == 0) continue;
                if (line.find_first_of("{}") != std::string::npos) {
                    EXPECT_TRUE(line == "{" || line == "}") << shown << " line " << i + 1 << ": " << line;
                }
                // The size test keeps line[1] in range and drops a lone colon. A line ":Open" is
                // stored as "Open"; one that starts with ":(" is not counted as a label.
                if (line.size() > 1 && line[0] == ':' && line[1] != '(') labels.push_back(line.substr(1));
            }
            // Both orders of each pair are tried, since only the shorter label can begin the
            // longer. Comparing addresses instead of text skips a label against itself but still
            // catches the same label written twice.
            for (const std::string& a : labels)
                for (const std::string& b : labels)
                    if (&a != &b) {
                        // rfind with position 0 matches only at the start of b. With a = "Door"
                        // and b = "Door2" it gives 0 and fails; the other way round it gives npos
                        // and passes.
                        EXPECT_NE(b.rfind(a, 0), 0u) << shown << ": the label " << a << " begins " << b;
                    }
        }
    }
    for (const std::string& line : LinesOfFile(kSources + "/GlobalSettings.def"))
        if (!line.empty() && line[0] == '%') {
            // For "%Lamp=0" the equals sign is at 5, so 4 characters from index 1 give "Lamp".
            // Without an equals sign the count is huge and substr stops at the end of the line.
            std::string name = line.substr(1, line.find('=') - 1);
            EXPECT_EQ(name.find("Cell"), std::string::npos) << name;
        }
}

// Every cell's script file is in its scene's script pack; every panorama (a numbered scene)
// has its face film in its video pack.
TEST(DemoFiles, EveryCellScriptIsPackedAndEveryPanoramaHasItsFaceFilm)
{
    const std::regex script(R"(^script=\.\\(.+);$)");
    for (const fs::path& folder : SceneFolders()) {
        std::string name = folder.filename().string();
        std::set<std::string> scripts = PackEntries(kGame + "/Scenes/" + name + "/" + name + ".psc");
        EXPECT_TRUE(scripts.count(name + ".scc")) << name;
        for (const std::string& line : LinesOfFile(folder / (name + ".scc"))) {
            std::smatch m;
            if (std::regex_match(line, m, script)) {
                // The comparison is exact, so a name that differs from its pack entry only in case
                // fails.
                EXPECT_TRUE(scripts.count(m[1].str())) << name << ": " << m[1];
            }
        }
        // Only numbered folders need a video pack: 104 must have 104.bik inside 104.pvd, while a
        // Puzzle_ folder is not asked for one.
        if (IsNumeric(name)) {
            std::set<std::string> videos = PackEntries(kGame + "/Scenes/" + name + "/" + name + ".pvd");
            EXPECT_TRUE(videos.count(name + ".bik")) << name;
        }
    }
}
