/*
 * Clears a scene's three animation arrays; the scene argument is unused.
 */
#include "media/video/scena_avis.h"

void QScenaAVIsClass::ClearPlaying(QScenaClass&)
{
    Fon_AVIs.Clear();
    Play_AVIs.Clear();
    Mooved_AVIs.Clear();
}
