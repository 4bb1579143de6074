// "Settings.ini": the display mode, the volumes and the subtitle switch, read at start-up
// and written at shut-down.
#include "core/cube_core.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/pack/pack_script_lines.h"
#include "core/util/str_utils.h"
#include "platform/win32/crt_files.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// atoi as the Windows runtime answers it: leading digits, 0 when there are none, and
// INT_MAX or INT_MIN for a number beyond int.
int ReadInt(const char* text)
{
    errno = 0;
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

// A volume is taken only when the whole rest of the line is digits and 0..100.
bool ReadVolume(const char* rest, int& volume)
{
    if (!QStr_IsNumber(rest)) return false;
    int value = ReadInt(rest);
    if (value < 0 || value > 100) return false;
    volume = value;
    return true;
}

const char* const kResolutionLines[5] = {"Resolution=640;\n", "Resolution=800;\n", "Resolution=1024;\n",
                                         "Resolution=1280;\n", "Resolution=1600;\n"};

}  // namespace

void QDX9_Cube_Core::LoadSettins()
{
    FILE* file = crt::fopen("Settings.ini", "rt");
    if (!file) {
        WriteLog("QDX9_Cube_Core::LoadSettins(): Error Load Game settings from Settings.ini!!\n");
        return;
    }
    char line[500];
    while (QPackScriptLinesArrrayClass::fgets_(line, 500, file)) {
        QStr_DelNewLines(line);
        QStr_CutComment(line);
        QStr_DelSpaces(line);
        size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == ';') line[length - 1] = 0;

        int pos = QStr_Find(line, "Resolution=");
        if (pos != -1) {
            int value = ReadInt(line + pos);
            if (value != 0) {
                WriteLog("  QDX9_Cube_Core::LoadSettins(): TheResolution==%d\n", value);
                for (int i = 0; i < 5; ++i)
                    if (Glb::ScreenWidths[i] == value) Glb::ResolutionNum = i;
            }
        }
        pos = QStr_Find(line, "ScreenBits=");
        if (pos != -1) {
            int value = ReadInt(line + pos);
            if (value == 16) Glb::ScreenBitsNum = 0;
            if (value == 32) Glb::ScreenBitsNum = 1;
            WriteLog("  QDX9_Cube_Core::LoadSettins(): TheScreenBits==%d\n", value);
        }
        pos = QStr_Find(line, "AudioVolum=");
        if (pos != -1) {
            ReadVolume(line + pos, Glb::Sound_Volume);
            WriteLog("  QDX9_Cube_Core::LoadSettins(): Glb::Sound_Volume==%d\n", Glb::Sound_Volume);
        }
        pos = QStr_Find(line, "MPEG3Volum=");
        if (pos != -1) {
            ReadVolume(line + pos, Glb::Sound_MP3Volume);
            WriteLog("  QDX9_Cube_Core::LoadSettins(): Glb::Sound_MP3Volume==%d\n", Glb::Sound_MP3Volume);
        }
        pos = QStr_Find(line, "EnvVolum=");
        if (pos != -1) {
            if (ReadVolume(line + pos, Glb::Env_Volume))
                Glb::Noise_MP3Volume = int(std::floor(Glb::Env_Volume / 2.5 + 0.5)) + 60;
            WriteLog("  QDX9_Cube_Core::LoadSettins(): Glb::Env_Volume==%d\n", Glb::Env_Volume);
        }
        pos = QStr_Find(line, "SubTitres=");
        if (pos != -1) {
            if (QStr_IsNumber(line + pos)) Glb::isSubTitresOn = ReadInt(line + pos) != 0 ? 1 : 0;
            WriteLog("  QDX9_Cube_Core::LoadSettins(): Glb::isSubTitresOn==%d\n", Glb::isSubTitresOn);
        }
    }
    std::fclose(file);
}

namespace {
// A read-only game directory keeps no settings; the player hears of it once.
void WarnSettingsNotWritten(const char* gameDir)
{
    static bool warned = false;
    if (warned) return;
    warned = true;
    std::fprintf(stderr, "velm: warning: cannot write Settings.ini in %s; this run's settings are not kept\n",
                 gameDir[0] ? gameDir : "the game directory");
}
}  // namespace

void QDX9_Cube_Core::StoreSettins()
{
    if (GameDir[0]) crt::_chdir(GameDir);
    // Written beside the old file and put in its place when complete (crt::fopen "w").
    FILE* file = crt::fopen("Settings.ini", "wt");
    if (!file) {
        WriteLog("QDX9_Cube_Core::StoreSettins(): Error Create Game settings file Settings.ini!!\n");
        WarnSettingsNotWritten(GameDir);
        return;
    }
    if (Glb::ResolutionNum >= 0 && Glb::ResolutionNum <= 4) std::fputs(kResolutionLines[Glb::ResolutionNum], file);
    if (Glb::ScreenBitsNum == 0) std::fputs("ScreenBits=16;\n", file);
    if (Glb::ScreenBitsNum == 1) std::fputs("ScreenBits=32;\n", file);
    std::fprintf(file, "AudioVolum=%d;\n", Glb::Sound_Volume);
    std::fprintf(file, "MPEG3Volum=%d;\n", Glb::Sound_MP3Volume);
    std::fprintf(file, "EnvVolum=%d;\n", Glb::Env_Volume);
    std::fprintf(file, "SubTitres=%d;\n", Glb::isSubTitresOn);
    // A write that failed (a full disk) leaves the old file in place.
    if (std::fclose(file) != 0) {
        WriteLog("QDX9_Cube_Core::StoreSettins(): Error Create Game settings file Settings.ini!!\n");
        WarnSettingsNotWritten(GameDir);
    }
}
