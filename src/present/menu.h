// The resources the menu screens share: the frame's window picture, the vortex, the main
// menu's one-time start animation, the audio screen's slider, the confirmation dialog and
// the date of the selected save.
#pragma once
#include "core/texture.h"

#include <string>
#include <vector>

class QFon_AVIClass;
class QPlay_BINK_PRELOAD_Class;

class QMenuClass {
public:
    QMenuClass() = default;
    ~QMenuClass();
    QMenuClass(const QMenuClass&) = delete;
    QMenuClass& operator=(const QMenuClass&) = delete;

    // Animations first, then their textures; can be called again.
    void Release();
    // The vortex, the circle and (once per run) the start animation, from the game's base
    // directory.
    void CommonLoad(const char* baseDir);

    QTexture PreviewTex;
    QTexture VortexTex;
    QFon_AVIClass* VortexAnimWithAlpha = nullptr;  // owned
    float AnimScale[2] = {2.0f, 2.0f};
    QTexture StartMenuTex;
    QTexture CircleFullTex;
    QPlay_BINK_PRELOAD_Class* StartMenuDDD = nullptr;  // owned
    float StartMenuPos[2] = {248.0f, 100.5f};
    QTexture PolzunokTex;
    QFon_AVIClass* PolzunokDDD = nullptr;  // owned
    QTexture ConfrmDlgDDS;
    QFon_AVIClass* ConfrmDlgAnim = nullptr;  // owned
    char SaveDateText[52] = {};
    // The frame picture "MainMenu.dds", in a texture of its own so that a cross-fade, which
    // paints TEMPTex, leaves it alone.
    QTexture FrameTex;

    // CommonLoad calls of this run; the start animation is made on the first only.
    static int CommonLoadCount;
};

// The "Stored*.dds" names of the current directory in the save reader's order.
std::vector<std::string> QMenu_ListSaves();

// The file's last write time as "yyyy/mm/dd[hh:mm]" in local time: 1, or 0 with "".
int Get_FileTime(const char* path, char* out);
