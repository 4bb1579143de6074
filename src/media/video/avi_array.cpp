#include "media/video/avi_array.h"

QAVIClass* QAVIArrayClass::GetAVIByNum(int number) const
{
    int index = GetIndexByNum(number);
    return index >= 0 ? PtrArray[index] : nullptr;
}

int QAVIArrayClass::GetIndexByNum(int number) const
{
    for (int i = 0; i < MaxElm; ++i)
        if (PtrArray[i] && PtrArray[i]->numAVI == number) return i;
    return -1;
}

int QAVIArrayClass::DeleteFinished()
{
    std::map<int, int> none;
    std::vector<int> spriteNums;
    int count = 0;
    return DeleteFinishedSinhro(none, spriteNums, count);
}

int QAVIArrayClass::DeleteFinishedSinhro(std::map<int, int>& mapAVI2Sprite, std::vector<int>& spriteNums, int& count)
{
    count = 0;
    int deleted = 0;
    for (int i = 0; i < MaxElm; ++i) {
        QAVIClass* avi = PtrArray[i];
        if (avi && avi->isLooped) {
            if (!mapAVI2Sprite.empty()) {
                auto it = mapAVI2Sprite.find(avi->numAVI);
                if (it != mapAVI2Sprite.end()) {
                    spriteNums.push_back(it->second);
                    ++count;
                    mapAVI2Sprite.erase(avi->numAVI);
                }
            }
            PtrArray[i] = nullptr;
            delete avi;
            ++deleted;
        } else if (deleted) {
            PtrArray[i - deleted] = avi;
            PtrArray[i] = nullptr;
        }
    }
    if (deleted == 0) return 0;
    MaxElm -= deleted;
    return 1;
}
