// The media side of a scene: its playing animations. The scene empties them through
// ClearPlaying; the sprite readers are the sprites' side's.
#pragma once
#include "media/video/avi_array.h"
#include "scene/scena_media.h"

class QScenaAVIsClass : public QScenaMediaClass {
public:
    // Destroys Fon_AVIs, Play_AVIs and Mooved_AVIs with their animations.
    void ClearPlaying(QScenaClass& scene) override;

    QAVIArrayClass Fon_AVIs;
    QAVIArrayClass Play_AVIs;
    QAVIArrayClass Mooved_AVIs;
};
