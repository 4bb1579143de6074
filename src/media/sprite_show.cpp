// Showing the scene's sprites: a picture is copied once into its face texture or the
// puzzle picture (or waits for the alpha puzzle layer); a video sprite plays as an
// animation.
#include "media/cube_anim_sound.h"

#include "core/log.h"
#include "platform/d3dx8/d3dx8.h"

void QDX9_Cube_AnimSound::ShowSprite(int n)
{
    QSpriteClass* sprite = SceneMedia.Sprites[n];
    if (!sprite) return;
    if (!QSprite_NameHas(sprite->FileName, ".bik")) {
        sprite->isHide = 0;
        StartedSpritesNums.Add(WORD(n));
        if (!isPuzzleScreen) {
            const int face = sprite->Face >= 0 && sprite->Face < 6 ? sprite->Face : 0;
            sprite->Draw(Env_Cube.textures[face].Get_Texture(), D3DX_FILTER_NONE);
        } else if (isAlphaPuzzle) {
            StartSprites.Add(sprite);
        } else {
            sprite->Draw(Env_Cube.textures[FRONT].Get_Texture(), D3DX_FILTER_NONE);
        }
        return;
    }
    if (!isPuzzleScreen) return;
    sprite->isHide = 0;
    if (PlaySpriteAlphaBINK(sprite->FileName, sprite->X, sprite->Y)) StartedSpritesNums.Add(WORD(n));
}

int QDX9_Cube_AnimSound::PlaySpriteAlphaBINK(const char* fileName, int x, int y)
{
    const BYTE* data = ScriptManager.Scene.ScenePackVideo.GetMemPtr4File(fileName);
    if (!data) {
        WriteLog("PlaySpriteAlphaBINK(): Error GetMemPtr4File(%s)==NULL\n", fileName);
        return 0;
    }
    auto* avi = new QMemPlay_BINK_External_Class(-1, data, "", x, y, 0, nullptr, 0, 0, fileName);
    if (avi->OpenError) {
        WriteLog("PlaySpriteAlphaBINK(%s): Error: AVI->OpenError!\n", fileName);
        delete avi;
        return 0;
    }
    SceneMedia.Play_AVIs.Add(avi);
    StartAVIs.Add(avi);
    return 1;
}

void QDX9_Cube_AnimSound::ShowAlphaSprite(int n)
{
    QSpriteClass* sprite = SceneMedia.Sprites[n];
    if (!sprite || !QSprite_NameHas(sprite->FileName, ".bik")) return;
    sprite->isHide = 0;
    if (PlayAlphaSpriteAlphaBINK(-n, sprite)) StartedSpritesNums.Add(WORD(n));
}

int QDX9_Cube_AnimSound::PlayAlphaSpriteAlphaBINK(int number, QSpriteClass* sprite)
{
    // Only another sprite's animation counts: a background record may have the number 0.
    if (QAVI_FindIndex(SceneMedia.Fon_AVIs, number, true) >= 0) {
        WriteLog("PlayAlphaSpriteAlphaBINK(%i): Error! This Number is Exist!!!\n", -number);
        return 0;
    }
    const BYTE* data = ScriptManager.Scene.ScenePackVideo.GetMemPtr4File(sprite->FileName);
    if (!data) {
        WriteLog("PlayAlphaSpriteAlphaBINK(): Error GetMemPtr4File(%s)==NULL\n", sprite->FileName);
        return 0;
    }
    auto* avi = new QAlphaSpriteAVIClass(number, data, "", sprite->X, sprite->Y, sprite->Face, nullptr, 0, 0,
                                         sprite->FileName);
    if (avi->OpenError) {
        WriteLog("PlayAlphaSpriteAlphaBINK(%s): Error: AVI->OpenError!\n", sprite->FileName);
        delete avi;
        return 0;
    }
    SceneMedia.Fon_AVIs.Add(avi);
    StartAVIs.Add(avi);
    return 1;
}
