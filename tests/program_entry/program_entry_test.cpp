#include "program_entry.h"
#include "platform/host/test_controls.h"
#include "../support/game_fixture.h"
#include "../support/main_object_support.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

struct Outcome {
    int exitCode = -1;       // the process's, chosen from how WinMain ended
    int winMainAnswer = -1;  // -1: WinMain never returned
    std::string stderrText;
    std::vector<std::string> log;
    std::vector<std::string> boxes;  // "caption|text"
};

// Runs the program entry in a child process started in a game directory (or an empty one),
// with the named platform calls failing, and collects what it leaves behind. A child that
// does not end by itself is stopped by an alarm, so a loop that should never have started
// shows as a killed child instead of a hang.
Outcome RunProgram(const std::vector<std::string>& failing, bool closeWindow, bool withGame = true,
                   const std::function<void(const TempDir&)>& prepare = {}, bool* settingsWritten = nullptr)
{
    TempDir dir;
    if (withGame) CopyGameFixtureTo(dir.path());
    if (prepare) prepare(dir);
    pid_t child = fork();
    if (child == 0) {
        alarm(20);
        RebuildMainObjectIn(dir.path());
        for (const std::string& call : failing) host::test::SetFault(call, -1);
        if (closeWindow) host::test::PushClose();
        std::FILE* err = std::freopen((dir / "stderr.txt").c_str(), "w", stderr);
        int code = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOWNORMAL);
        std::ofstream(dir / "winmain.txt") << code;
        std::ofstream boxes(dir / "boxes.txt");
        for (auto& [text, caption] : host::test::TakeMessageBoxes()) boxes << caption << "|" << text << "\n";
        boxes.close();
        int status = ReportProgramEnd();
        if (err) std::fflush(err);
        std::exit(status);
    }
    Outcome out;
    int status = 0;
    waitpid(child, &status, 0);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!std::filesystem::is_directory(dir / "dump.log")) out.log = LinesOf(ReadWholeFile(dir / "dump.log"));
    out.boxes = LinesOf(ReadWholeFile(dir / "boxes.txt"));
    out.stderrText = ReadWholeFile(dir / "stderr.txt");
    if (PathExists(dir / "winmain.txt")) out.winMainAnswer = std::stoi(ReadWholeFile(dir / "winmain.txt"));
    if (settingsWritten) *settingsWritten = PathExists(dir / "Settings.ini");
    return out;
}

// Whether lines beginning with each of the prefixes follow each other in this order (other
// lines may come between).
bool PrefixesInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& prefixes,
                     std::string* missing)
{
    size_t at = 0;
    for (const std::string& prefix : prefixes) {
        while (at < lines.size() && lines[at].rfind(prefix, 0) != 0) ++at;
        if (at == lines.size()) {
            *missing = prefix;
            return false;
        }
        ++at;
    }
    return true;
}

const std::vector<std::string> kShutDown = {
    "WinMain(): __finally Start",
    "QDX9_Cube_Core::Release(): <",
    "QDX9_Cube_Core::Release(): >",
    "WinMain(): __finally : after Release();",
    "WinMain(): __finally End",
};

bool RanShutDown(const Outcome& out) { return ContainsInOrder(out.log, kShutDown); }

// The main object's construction logs first (the script manager reads the game it starts
// in); the program entry's own lines begin with the banner.
size_t Banner(const std::vector<std::string>& log)
{
    auto at = std::find(log.begin(), log.end(), "WinMain(): VELM French ver 1.04 DBG 2.00 [04/11/11]");
    return size_t(at - log.begin());
}

}  // namespace

// Which start-up step fails decides the log line, the message box, whether the shut-down
// sequence runs, and what the shell hears: WinMain answers 0 on every path it returns from,
// the process ends with 1 and one line on stderr that names the step and the log.
TEST(WinMain, EachFailingStepEndsTheProgramAsTheFailureTableSays)
{
    struct Case {
        const char* failing;
        const char* logLine;
        const char* box;  // "caption|text", or null for none
        bool shutDown;
        const char* stderrLine;  // null: nothing on stderr
    };
    const Case cases[] = {
        {"LoadLibraryA", "This version of DirectX < 8.1!!!",
         "Versionsfehler DirectX|Erfordert DirectX 8.1 oder h\xC3\xB6her.", false,
         "velm: the start-up failed: the DirectX probe failed (log: "},
        {"CoInitialize", nullptr, nullptr, false, nullptr},
        {"CreateWindowExA", "WinMain(): Quest_3D.CreateAppWindow() == FALSE", nullptr, true,
         "velm: the start-up failed: the window could not be created (log: "},
        {"DirectSoundCreate8", "WinMain(): Error initializing DirectSound",
         "DirectSound-Fehler|Fehler bei Initialisierung von DirectSound.", true,
         "velm: the start-up failed: the sound (DirectSound) could not be started (log: "},
        {"DirectInput8Create", "WinMain(): Error initializing DirectInput",
         "DirectInput-Fehler|Fehler bei Initialisierung von DirectInput.", true,
         "velm: the start-up failed: the mouse input (DirectInput) could not be started (log: "},
        {"Direct3DCreate8", "WinMain(): Error creating Direct3D",
         "Erstellungsfehler Direct3D|Fehler bei Erstellung von Direct3D.", true,
         "velm: the start-up failed: Direct3D could not be created (log: "},
        {"CreateDevice", "WinMain(): Error initializing Direct3D Device", nullptr, true,
         "velm: the start-up failed: no display mode could be set up (Direct3D device) (log: "},
        {"QDX9_Cube_func::InitScriptManager", "InitScriptManager(): Error in ScriptManager!", nullptr, true,
         "velm: the start-up failed: the game could not be started (InitScriptManager); is this a game "
         "directory? (log: "},
    };
    for (const Case& c : cases) {
        // The close is queued too, so a step that does not fail ends in a failed check, not a
        // hang. (A frame fails only when a lost device cannot be rebuilt: the frame's own
        // tests cover it.)
        // The script manager's start fails where the game's globals and items are missing.
        // No close is queued for it: a message loop that ran after that failure would not
        // end, and the alarm would stop the child.
        bool noGame = std::string(c.failing) == "QDX9_Cube_func::InitScriptManager";
        Outcome out = noGame ? RunProgram({}, false, false) : RunProgram({c.failing}, true);
        SCOPED_TRACE(c.failing);
        EXPECT_EQ(out.exitCode, 1);
        // CoInitialize ends the process from inside WinMain, as the standard exit does.
        EXPECT_EQ(out.winMainAnswer, c.stderrLine ? 0 : -1);
        if (c.stderrLine) {
            EXPECT_EQ(out.stderrText.rfind(c.stderrLine, 0), 0u) << out.stderrText;
            EXPECT_NE(out.stderrText.find("/dump.log)\n"), std::string::npos) << out.stderrText;
            EXPECT_EQ(std::count(out.stderrText.begin(), out.stderrText.end(), '\n'), 1) << out.stderrText;
        } else {
            EXPECT_EQ(out.stderrText, "");
        }
        size_t banner = Banner(out.log);
        ASSERT_LT(banner + 1, out.log.size());
        EXPECT_EQ(out.log[banner + 1].rfind("Start Date&Time: ", 0), 0u);
        if (c.logLine) {
            std::string missing;
            EXPECT_TRUE(ContainsInOrder(out.log, {c.logLine})) << c.logLine;
        }
        if (c.box) {
            ASSERT_EQ(out.boxes.size(), 1u);
            EXPECT_EQ(out.boxes[0], c.box);
        } else {
            EXPECT_TRUE(out.boxes.empty());
        }
        EXPECT_EQ(RanShutDown(out), c.shutDown);
        if (c.shutDown) {
            // The log line of the failing step comes before the shut-down.
            std::vector<std::string> order;
            if (c.logLine) order.push_back(c.logLine);
            order.push_back("WinMain(): __finally Start");
            EXPECT_TRUE(ContainsInOrder(out.log, order));
        }
        if (noGame) {
            // Nothing runs between the script manager's failure and the shut-down: no frame,
            // no message handling.
            auto failed = std::find(out.log.begin(), out.log.end(), c.logLine);
            auto finally = std::find(failed, out.log.end(), "WinMain(): __finally Start");
            ASSERT_NE(finally, out.log.end());
            for (auto it = failed + 1; it != finally; ++it) EXPECT_EQ(*it, "") << "ran after the failure";
        }
    }
}

TEST(WinMain, StartsInOrderAndClosingTheWindowRunsTheShutDownOnce)
{
    Outcome out = RunProgram({}, true);
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.winMainAnswer, 0);
    EXPECT_EQ(out.stderrText, "");
    // Each step of the start leaves its line, in the order of the start: settings, window,
    // sound, input, Direct3D, the device, the system probe, the presentation level, the
    // script manager; then the shut-down.
    const std::vector<std::string> steps = {
        "WinMain(): VELM French ver 1.04 DBG 2.00 [04/11/11]",
        "Start Date&Time: ",
        "Log file         :[",
        "QDX9_Cube_Core::LoadSettins(): ",
        "QDX9_Cube_Core::CreateAppWindow(): pred FindWindow(): time = ",
        "QDX9_Cube_Core::CreateAppWindow():    Success",
        "MilesSoundInit(): <",
        "QDX9_Cube_Core::InitDirectSound():    Success",
        "QDX9_Cube_Core::InitDirectInput():    Success",
        "QDX9_Cube_Core::CreateDirect3D():     Success",
        "QDX9_Cube_Core::InitDirect3DDevice(): Success",
        "GetOSVersion(): Microsoft Windows NT product family",
        "QDX9_Cube::Init(): <",
        "InitScriptManager(): <",
        "InitScriptManager(): >",
        "WinMain(): __finally Start",
        "WinMain(): __finally : after Release();",
        "WinMain(): __finally End",
    };
    std::string missing;
    EXPECT_TRUE(PrefixesInOrder(out.log, steps, &missing)) << "missing or out of order: " << missing;
    for (const std::string& step : steps) {
        auto count = std::count_if(out.log.begin(), out.log.end(),
                                   [&](const std::string& line) { return line.rfind(step, 0) == 0; });
        EXPECT_EQ(count, 1) << step;
    }
    size_t banner = Banner(out.log);
    ASSERT_LT(banner + 2, out.log.size());
    EXPECT_EQ(out.log[banner + 2].rfind("Log file         :[", 0), 0u);
}

// A log that cannot be written loses its lines, nothing more: the start runs on to the end
// and the shut-down still writes the settings.
TEST(WinMain, AnUnwritableLogDoesNotStopTheStart)
{
    bool settingsWritten = false;
    Outcome out = RunProgram(
        {}, true, true,
        [](const TempDir& dir) {
            // A folder in the log's place (with a file in it, so it cannot be deleted).
            std::filesystem::create_directories(dir / "dump.log");
            WriteWholeFile(dir / "dump.log/keep", "");
        },
        &settingsWritten);
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_TRUE(out.boxes.empty());
    EXPECT_TRUE(settingsWritten);
}

// The low-level hook swallows the system keys and passes everything else on.
TEST(KeyboardHookProc, SwallowsTheSystemKeysOnly)
{
    struct Case {
        int code;
        DWORD vk;
        DWORD flags;
        bool ctrlDown;
        LRESULT expected;
    };
    const Case cases[] = {
        {HC_ACTION, VK_ESCAPE, 0, true, 1},             // Ctrl+Esc
        {HC_ACTION, VK_TAB, LLKHF_ALTDOWN, false, 1},   // Alt+Tab
        {HC_ACTION, VK_ESCAPE, LLKHF_ALTDOWN, false, 1},// Alt+Esc
        {HC_ACTION, VK_LWIN, 0, false, 1},
        {HC_ACTION, VK_RWIN, 0, false, 1},
        {HC_ACTION, VK_ESCAPE, 0, false, 0},            // Escape alone reaches the game
        {HC_ACTION, VK_TAB, 0, true, 0},                // Ctrl+Tab is no system key
        {HC_ACTION, 'A', LLKHF_ALTDOWN, false, 0},
        {1, VK_LWIN, 0, false, 0},                      // other codes are never swallowed
    };
    for (const Case& c : cases) {
        host::test::ClearInput();
        if (c.ctrlDown) {
            host::test::PushKey(VK_CONTROL, true);
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            }
        }
        KBDLLHOOKSTRUCT key{};
        key.vkCode = c.vk;
        key.flags = c.flags;
        EXPECT_EQ(KeyboardHookProc(c.code, WM_KEYDOWN, reinterpret_cast<LPARAM>(&key)), c.expected)
            << "vk " << c.vk << " flags " << c.flags << " ctrl " << c.ctrlDown;
    }
    host::test::ClearInput();
}

TEST(GetOSVersion, AnswersTheNtFamilyHereAndZeroWhenTheVersionCannotBeRead)
{
    EXPECT_EQ(GetOSVersion(), 6);
    host::test::SetFault("GetVersionExA", 0);
    EXPECT_EQ(GetOSVersion(), 0);
    host::test::ClearFaults();
}
