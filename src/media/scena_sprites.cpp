#include "media/scena_sprites.h"

int QScenaSpritesClass::CreateSpritesFromFile(QScenaClass&, QTextHandle handle, QPackSceneFiles& video,
                                              QPackSceneFiles& files)
{
    return Sprites.CreateFromFile(handle, &video, &files);
}

int QScenaSpritesClass::CreateActiveSpritesFromFile(QScenaClass&, QTextHandle handle, QPackSceneFiles& video)
{
    return ActiveSprites.CreateActiveFromFile(handle, &video);
}

void QScenaSpritesClass::ClearSprites(QScenaClass&)
{
    Sprites.Clear();
    ActiveSprites.Clear();
}

int QAVI_FindIndex(const QAVIArrayClass& list, int number, bool spriteAnimation)
{
    for (int i = 0; i < list.Size(); ++i) {
        QAVIClass* avi = list[i];
        if (avi && avi->numAVI == number && (dynamic_cast<QAlphaSpriteAVIClass*>(avi) != nullptr) == spriteAnimation)
            return i;
    }
    return -1;
}
