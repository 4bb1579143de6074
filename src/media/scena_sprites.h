// The media side of a scene whole: its playing animations and its sprites. The scene
// reads its two sprite sections through it and empties both through it.
#pragma once
#include "media/sprite.h"
#include "media/video/scena_avis.h"

class QScenaSpritesClass : public QScenaAVIsClass {
public:
    int CreateSpritesFromFile(QScenaClass& scene, QTextHandle handle, QPackSceneFiles& video,
                              QPackSceneFiles& files) override;
    int CreateActiveSpritesFromFile(QScenaClass& scene, QTextHandle handle, QPackSceneFiles& video) override;
    // Destroys Sprites and ActiveSprites with their textures.
    void ClearSprites(QScenaClass& scene) override;

    QSpriteArrayClass Sprites;
    QSpriteArrayClass ActiveSprites;
};

// The looping animation of an alpha sprite: numbered with the negated sprite number, which
// for sprite 0 is the number a background record 0 has too; the kind tells them apart.
class QAlphaSpriteAVIClass : public QMemFon_BINK_External_Class {
public:
    using QMemFon_BINK_External_Class::QMemFon_BINK_External_Class;
};

// The first animation of the list with that number that is (or is not) a sprite's; its
// index or -1.
int QAVI_FindIndex(const QAVIArrayClass& list, int number, bool spriteAnimation);
