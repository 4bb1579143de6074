#include "media/sound/mp3_player.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/util/random.h"
#include "core/util/str_utils.h"
#include "platform/win32/time.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

void WriteMP3DebugLog(const char* format, ...)
{
    if (!Glb::isDEBUG_MP3_SOUND) return;
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    WriteLog("%s", line);
}

namespace {

int OffsetOf(int volume) { return volume > 0 || volume < -100 ? 0 : volume; }

}  // namespace

bool QMP3_FitsFileName(const char* file) { return file && std::strlen(file) < sizeof(QMP3PlayerClass::theFileName); }

float QMP3PlayerClass::MusicTarget() const
{
    return float(Volume + 100) * (float(Glb::Sound_MP3Volume) * 0.0001f) * MusicFactor;
}

float QMP3PlayerClass::NoiseTarget() const
{
    return float(Volume + 100) * (float(Glb::Noise_MP3Volume) * 0.0001f) * NoiseFactor;
}

bool QMP3PlayerClass::LoadMusic(const char* file, const char* loadErrorFormat, std::int64_t position,
                                bool withPosition)
{
    if (g_psCurrent == 2) CloseClip();
    Audio = QMP3_FitsFileName(file) ? AIL_quick_load(file) : nullptr;
    if (!Audio) {
        if (withPosition)
            WriteLog(loadErrorFormat, file ? file : "", int(position));
        else
            WriteLog(loadErrorFormat, file ? file : "");
        return false;
    }
    dbVol = MusicTarget();
    if (Growing == 1) {
        if (dbVol > SilencedbVol) StartdbVol = SilencedbVol;
        currdbVol = StartdbVol;
    } else {
        Growing = 0;
        currdbVol = dbVol;
    }
    AIL_quick_set_volume(Audio, currdbVol, 0.5f);
    return true;
}

int QMP3PlayerClass::PlayClip(const char* file, std::int64_t position)
{
    if (!LoadMusic(file, "QMP3PlayerClass::PlayClip(%s,%d): Error AIL_quick_load();!\n", position, true)) return 0;
    if (position > 0 && position < AIL_quick_ms_length(Audio)) AIL_quick_set_ms_position(Audio, S32(position));
    if (!AIL_quick_play(Audio, 0)) {
        HAUDIO failed = Audio;
        CloseClip();
        WriteLog("QMP3PlayerClass::PlayClip(%s,%d): Error AIL_quick_play(%p);!\n", file, int(position),
                 static_cast<void*>(failed));
        return 0;
    }
    WriteMP3DebugLog("QMP3PlayerClass::PlayClip(%s,%d): currdbVol==%f\n", file, int(position), double(currdbVol));
    g_psCurrent = 2;
    std::strcpy(theFileName, file);
    return 1;
}

int QMP3PlayerClass::PlayClip_RandomPos(const char* file)
{
    if (!LoadMusic(file, "QMP3PlayerClass::PlayClip_RandomPos(%s): Error AIL_quick_load();!\n", 0, false)) return 0;
    // A clip whose length comes out below one millisecond has no range to pick from.
    const int bound = int(std::floor(double(float(AIL_quick_ms_length(Audio)) * 0.33f) + 0.5)) + 1;
    const int position = bound >= 1 ? rand_() % bound : 0;
    AIL_quick_set_ms_position(Audio, position);
    if (!AIL_quick_play(Audio, 0)) {
        HAUDIO failed = Audio;
        CloseClip();
        WriteLog("QMP3PlayerClass::PlayClip_RandomPos(%s,%d): Error AIL_quick_play(%p);!\n", file, 0,
                 static_cast<void*>(failed));
        return 0;
    }
    WriteMP3DebugLog("QMP3PlayerClass::PlayClip_RandomPos(%s): currdbVol==%f\n", file, double(currdbVol));
    g_psCurrent = 2;
    std::strcpy(theFileName, file);
    return 1;
}

int QMP3PlayerClass::PlayNoise(const char* file)
{
    if (g_psCurrent == 2) CloseClip();
    Audio = QMP3_FitsFileName(file) ? AIL_quick_load(file) : nullptr;
    if (!Audio) {
        WriteLog("QMP3PlayerClass::PlayNoise(%s): Error AIL_quick_load();!\n", file ? file : "");
        return 0;
    }
    dbVol = NoiseTarget();
    Growing = 0;
    currdbVol = dbVol;
    AIL_quick_set_volume(Audio, currdbVol, 0.5f);
    if (!AIL_quick_play(Audio, 1)) {
        HAUDIO failed = Audio;
        CloseClip();
        WriteLog("QMP3PlayerClass::PlayNoise(%s): Error AIL_quick_play(%p);!\n", file, static_cast<void*>(failed));
        return 0;
    }
    WriteMP3DebugLog("QMP3PlayerClass::PlayNoise(%s): currdbVol==%f\n", file, double(currdbVol));
    g_psCurrent = 2;
    std::strcpy(theFileName, file);
    return 1;
}

void QMP3PlayerClass::CloseClip()
{
    WriteMP3DebugLog("QMP3PlayerClass::CloseClip(): < theFileName==%s| Audio==%p\n", theFileName, static_cast<void*>(Audio));
    if (Audio) {
        if (g_psCurrent == 2) {
            AIL_quick_set_volume(Audio, 0.0f, 0.5f);
            AIL_quick_halt(Audio);
        }
        AIL_quick_unload(Audio);
        Audio = nullptr;
    }
    WriteMP3DebugLog("QMP3PlayerClass::CloseClip(): >\n");
    g_psCurrent = 0;
    theFileName[0] = '\0';
    Growing = 0;
    FadeStartTime = -1.0f;
    Volume = 0;
    dbVol = StartdbVol = currdbVol = 0.0f;
    FadeRate = 0.0f;
}

void QMP3PlayerClass::SetVolume(int volume)
{
    Volume = OffsetOf(volume);
    if (g_psCurrent != 2) return;
    dbVol = MusicTarget();
    if (Growing == 0) AIL_quick_set_volume(Audio, dbVol, 0.5f);
}

void QMP3PlayerClass::SetNoiseVolume(int volume)
{
    Volume = OffsetOf(volume);
    if (g_psCurrent != 2) return;
    dbVol = NoiseTarget();
    AIL_quick_set_volume(Audio, dbVol, 0.5f);
}

void QMP3PlayerClass::SetGrowing(int growing)
{
    WriteMP3DebugLog("SetGrowing(%i){%s}: Growing==%i\n", growing, theFileName, Growing);
    if (growing == 1) {
        StartdbVol = Growing != 0 ? currdbVol : dbVol;
        Growing = 1;
    } else if (growing == -1) {
        if (Growing == 1) WriteMP3DebugLog("SetGrowing(-1){%s}: pred Growing==1| StartdbVol== %f\n", theFileName, double(StartdbVol));
        StartdbVol = Growing != 0 ? currdbVol : dbVol;
        Growing = -1;
    } else {
        Growing = 0;
    }
    FadeStartTime = -1.0f;
    FadeRate = float(Growing) * 0.12f;
}

std::int64_t QMP3PlayerClass::GetPosition()
{
    if (g_psCurrent != 2) return 0;
    return std::int64_t(AIL_quick_ms_position(Audio));
}

int QMP3PlayerClass::HandleEventMP3()
{
    if (!Audio || g_psCurrent != 2) return 0;
    if (Growing == 0) return 1;
    const float t = float(Get_Time());
    if (FadeStartTime < 0.0f) FadeStartTime = t;
    currdbVol = (t - FadeStartTime) * FadeRate + StartdbVol;
    if (Growing == 1) {
        if (currdbVol > dbVol) {
            currdbVol = dbVol;
            Growing = 0;
            WriteMP3DebugLog("QMP3PlayerClass::HandleEventMP3(): currdbVol(%f) > dbVol(%f) => currdbVol = dbVol;\n",
                     double(currdbVol), double(dbVol));
        }
    } else if (currdbVol < SilencedbVol) {
        WriteMP3DebugLog("QMP3PlayerClass::HandleEventMP3(): currdbVol < SilencedbVol!\n");
        WriteMP3DebugLog("pred  CloseClip_Immediately(); <\n");
        CloseClip();
        WriteMP3DebugLog("after CloseClip_Immediately(); >\n");
        return 0;
    }
    AIL_quick_set_volume(Audio, currdbVol, 0.5f);
    return 1;
}

int QMP3PlayerClass::HandleEventMP3_4Stop()
{
    if (!Audio) return 0;
    if (AIL_quick_status(Audio) != QSTAT_DONE) return 1;
    WriteMP3DebugLog("QMP3PlayerClass::HandleEventMP3_4Stop(): QSTAT_DONE: pred  CloseClip() <\n");
    CloseClip();
    WriteMP3DebugLog("QMP3PlayerClass::HandleEventMP3_4Stop(): QSTAT_DONE: after CloseClip() >\n");
    return 0;
}

int QMP3PlayerArrayClass::GetIndexByName(const char* file) const
{
    for (int i = 0; i < MaxElm; ++i)
        if (PtrArray[i] && QStr_CmpNoCase(PtrArray[i]->theFileName, file) == 0) return i;
    return -1;
}

void QMP3PlayerArrayClass::Clear()
{
    WriteMP3DebugLog("QMP3PlayerArrayClass::Clear(): <\n");
    WriteMP3DebugLog(" MaxElm==%d\n", MaxElm);
    for (int pass = 0; pass < 5; ++pass)
        for (int i = 0; i < MaxElm; ++i) {
            QMP3PlayerClass* mp3 = PtrArray[i];
            if (!mp3) continue;
            mp3->SetVolume(int((mp3->Volume + 100) * 0.6) - 100);
            Sleep(20);
        }
    for (int i = 0; i < MaxElm; ++i) {
        QMP3PlayerClass* mp3 = PtrArray[i];
        WriteMP3DebugLog(" pred  delete PtrArray[%d]:\n", i);
        if (mp3) {
            WriteMP3DebugLog(" MP3->theFileName == %s\n", mp3->theFileName);
            WriteMP3DebugLog(" MP3->g_psCurrent == %d\n", mp3->g_psCurrent);
            delete mp3;  // the destructor closes the clip
        }
        PtrArray[i] = nullptr;
        WriteMP3DebugLog(" after delete PtrArray[%d]:\n", i);
    }
    MaxElm = 0;
    WriteMP3DebugLog("QMP3PlayerArrayClass::Clear(): >\n");
}
