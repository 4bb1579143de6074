// The lists of animations: the scene's playing lists own theirs; the start queues only refer.
#pragma once
#include "core/util/ptr_array.h"
#include "media/video/avi_class.h"

#include <map>
#include <vector>

class QAVIArrayClass : public QPtrArrayClass<QAVIClass> {
public:
    // The first animation with that number, or null; its index, or -1.
    QAVIClass* GetAVIByNum(int number) const;
    int GetIndexByNum(int number) const;
    // Deletes every animation that has ended (isLooped), keeping the others in order.
    // 1 when one or more went.
    int DeleteFinished();
    // As DeleteFinished; for each animation deleted whose number is a key of the map, the
    // mapped sprite number is appended to spriteNums and the key erased. count := the
    // numbers appended.
    int DeleteFinishedSinhro(std::map<int, int>& mapAVI2Sprite, std::vector<int>& spriteNums, int& count);
};
