#include "media/sound/noise.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/util/random.h"
#include "platform/win32/crt_files.h"
#include "platform/win32/file_api.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

std::string UpperCased(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Whether the name ends in ".mp3", in any case.
bool IsMp3Name(const char* name)
{
    const size_t n = std::strlen(name);
    return n >= 4 && UpperCased(name + n - 4) == ".MP3";
}

}  // namespace

QNoiseStruct::QNoiseStruct()
{
    char cwd[257] = {};
    if (crt::_getcwd(cwd, 256)) NoiseDir = cwd;
}

int QNoiseStruct::Start(const char* block, int volume, HWND)
{
    if (Glb::isOFF_MP3_SOUND) return 1;
    NoiseFiles.clear();
    NoiseBlockName[0] = '\0';
    OldNoiseMP3Namestr.clear();
    Noise_MP3Volume = 0;
    if (!block || !*block) return 0;
    if (std::strlen(block) >= sizeof NoiseBlockName) {
        WriteLog("QNoiseStruct::Start(%s,%d): Error - the block name is too long!\n", block, volume);
        return 0;
    }
    const std::string dir = NoiseDir + "\\Music\\Noises\\" + block;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(dir.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        WriteLog("QNoiseStruct::Start(%s,%d): Error - Dir %s Not Exist!!!\n", block, volume, dir.c_str());
        return 0;
    }
    // The block's files in the order of their upper-cased names, so that the same random
    // numbers pick the same files on every system.
    std::vector<std::string> names;
    search = FindFirstFileA((dir + "\\*.mp3").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsMp3Name(found.cFileName))
                names.push_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    if (names.empty()) {
        WriteLog("QNoiseStruct::Start(%s,%d): Error - No *.mp3 files in Dir %s\n", block, volume, dir.c_str());
        return 0;
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return UpperCased(a) < UpperCased(b); });
    for (const std::string& name : names) NoiseFiles.push_back(dir + "\\" + name);
    std::strcpy(NoiseBlockName, block);
    Noise_MP3Volume = volume;
    NextNoiseTime = float(Get_Time()) + float(rand_() % 47 + 4);
    isOn = 1;
    isSuspended = 0;
    SuspendedBlockName[0] = '\0';
    SuspendedMP3Volume = 0;
    return 1;
}

void QNoiseStruct::OnHandleEventMP3(HWND window)
{
    if (!isOn) return;
    if (pNoiseMP3) {
        if (pNoiseMP3->HandleEventMP3_4Stop()) return;
        WriteMP3DebugLog("QNoiseStruct::OnHandleEventMP3(): pNoiseMP3==%p: pNoiseMP3->HandleEventMP3_4Stop()==0:\n",
                         static_cast<void*>(pNoiseMP3));
        WriteMP3DebugLog("pred  SAFE_DELETE(pNoiseMP3): <\n");
        delete pNoiseMP3;
        pNoiseMP3 = nullptr;
        WriteMP3DebugLog("after SAFE_DELETE(pNoiseMP3): >\n");
        NextNoiseTime = float(Get_Time()) + float(rand_() % 41 + 10);
        return;
    }
    if (isSuspended || std::fabs(NextNoiseTime) < 0.2f || !(float(Get_Time()) > NextNoiseTime)) return;
    PlayNextRandomNoise(Noise_MP3Volume, window);
    if (!pNoiseMP3) {
        WriteLog("QNoiseStruct::OnHandleEventMP3(): Error PlayNextRandomNoise(%s,%d) - After PlayNextRandomNoise(): "
                 "pNoiseMP3 == NULL!\n",
                 OldNoiseMP3Namestr.c_str(), Noise_MP3Volume);
        const int attempts = int(NoiseFiles.size());
        for (int i = 0; i < attempts && !pNoiseMP3; ++i) {
            PlayNextRandomNoise(Noise_MP3Volume, window);
            if (!pNoiseMP3)
                WriteLog("QNoiseStruct::OnHandleEventMP3(): Error For[%d]- After PlayNextRandomNoise(%s,%d): "
                         "pNoiseMP3 == NULL!\n",
                         i, OldNoiseMP3Namestr.c_str(), Noise_MP3Volume);
        }
        if (!pNoiseMP3) {
            Stop();
            WriteLog("QNoiseStruct::OnHandleEventMP3(): Error Start PlayNextRandomNoise(%s,%d)!!!\n",
                     OldNoiseMP3Namestr.c_str(), Noise_MP3Volume);
        }
    }
    NextNoiseTime = 0.0f;
}

void QNoiseStruct::PlayNextRandomNoise(int volume, HWND)
{
    if (Glb::isOFF_MP3_SOUND || NoiseFiles.empty()) return;
    WriteMP3DebugLog("QNoiseStruct::PlayNextRandomNoise(MP3Volume=%d): <\n", volume);
    const std::string* file = nullptr;
    for (int pick = 0; pick < 11 && !file; ++pick) {
        const std::string& candidate = NoiseFiles[size_t(rand_()) % NoiseFiles.size()];
        if (candidate != OldNoiseMP3Namestr) file = &candidate;
    }
    if (!file) {
        WriteLog("QNoiseStruct::PlayNextRandomNoise(): Error Get next random NoiseFile from NoiseFiles[]!\n");
        return;
    }
    if (pNoiseMP3) {
        WriteMP3DebugLog("QNoiseStruct::PlayNextRandomNoise(%d): pNoiseMP3==%p => before new start - stoped and delete\n",
                         volume, static_cast<void*>(pNoiseMP3));
        WriteMP3DebugLog("pred  stop and delete <\n");
        delete pNoiseMP3;  // the destructor closes the clip
        pNoiseMP3 = nullptr;
        WriteMP3DebugLog("after stop and delete >\n");
    }
    pNoiseMP3 = new QMP3PlayerClass;
    pNoiseMP3->SetVolume(volume);
    if (pNoiseMP3->PlayNoise(file->c_str())) {
        WriteMP3DebugLog("QNoiseStruct::PlayNextRandomNoise(MP3Volume=%d): pred return after pNoiseMP3->PlayNoise(%s);\n",
                         volume, file->c_str());
        OldNoiseMP3Namestr = *file;
        WriteMP3DebugLog("QNoiseStruct::PlayNextRandomNoise(MP3Volume=%d): >\n", volume);
        return;
    }
    WriteLog("QNoiseStruct::PlayNextRandomNoise(%d): FAILED(pNoiseMP3->PlayNoise(%s));!!!\n", volume, file->c_str());
    WriteMP3DebugLog("QNoiseStruct::Dump():\n");
    WriteMP3DebugLog("  isOn=%d\n", isOn);
    WriteMP3DebugLog("  NoiseBlockName=%s\n", NoiseBlockName);
    for (size_t i = 0; i < NoiseFiles.size(); ++i) WriteMP3DebugLog("  NoiseFiles[%i]=%s\n", int(i), NoiseFiles[i].c_str());
    WriteMP3DebugLog("  OldNoiseMP3Namestr=%s\n", OldNoiseMP3Namestr.c_str());
    WriteMP3DebugLog("  pNoiseMP3=%p\n", static_cast<void*>(pNoiseMP3));
    WriteMP3DebugLog("  Noise_MP3Volume=%d\n", Noise_MP3Volume);
    delete pNoiseMP3;
    pNoiseMP3 = nullptr;
    WriteLog("QNoiseStruct::PlayNextRandomNoise(%d): pred return after FAILED(pNoiseMP3->PlayNoise();\n", volume);
}

void QNoiseStruct::Stop()
{
    WriteMP3DebugLog("QNoiseStruct::Stop(): <\n");
    if (pNoiseMP3) {
        WriteMP3DebugLog("QNoiseStruct::Stop(): pNoiseMP3 == %p;\n", static_cast<void*>(pNoiseMP3));
        WriteMP3DebugLog("QNoiseStruct::Stop(): pred  pNoiseMP3->CloseClip();\n");
        pNoiseMP3->CloseClip();
        WriteMP3DebugLog("QNoiseStruct::Stop(): after pNoiseMP3->CloseClip();\n");
        WriteMP3DebugLog("QNoiseStruct::Stop(): pred  SAFE_DELETE(pNoiseMP3);\n");
        delete pNoiseMP3;
        pNoiseMP3 = nullptr;
        WriteMP3DebugLog("QNoiseStruct::Stop(): after SAFE_DELETE(pNoiseMP3);\n");
    }
    NoiseFiles.clear();
    NoiseBlockName[0] = '\0';
    OldNoiseMP3Namestr.clear();
    Noise_MP3Volume = 0;
    isOn = 0;
    isSuspended = 0;
    WriteMP3DebugLog("QNoiseStruct::Stop(): >\n");
}

void QNoiseStruct::Suspend()
{
    if (!isOn) return;
    isSuspended = 1;
    std::strcpy(SuspendedBlockName, NoiseBlockName);
    SuspendedMP3Volume = Noise_MP3Volume;
    NoiseFiles.clear();
    NoiseBlockName[0] = '\0';
    OldNoiseMP3Namestr.clear();
    Noise_MP3Volume = 0;
    if (pNoiseMP3) pNoiseMP3->SetGrowing(-1);
}

void QNoiseStruct::Resume()
{
    if (!isOn) return;
    isSuspended = 0;
    if (SuspendedBlockName[0]) {
        char block[sizeof SuspendedBlockName];
        std::strcpy(block, SuspendedBlockName);
        Start(block, SuspendedMP3Volume, Glb::hWnd);
    }
}
