// The two records through which a scene is resumed: the scene left with Escape (or for the
// notebook) with its view, and everything needed to rebuild that scene's running state,
// which save games also carry.
#pragma once
#include "core/util/nums_array.h"
#include "platform/d3d8/d3d8.h"
#include "core/view_restriction.h"

#include <map>
#include <string>
#include <vector>

struct QESCInfoStruct {
    std::string StrESC_Stored_Scena;  // ".\" and the scene name; empty: nothing stored
    double ESC_X_x = 0.0;  // script units: half of Glb::X_x
    double ESC_Y_y = 0.0;
};

struct QStoreLoadInfoStruct {
    QStoreLoadInfoStruct();
    ~QStoreLoadInfoStruct();
    QStoreLoadInfoStruct(const QStoreLoadInfoStruct&) = delete;

    // Everything emptied but the screenshot.
    void Clear();
    // Clear, then the screenshot released. Can be called again.
    void Release();
    // Appends the other record's lists to this one's and copies its other fields; the
    // screenshot stays. Meant for an empty target.
    QStoreLoadInfoStruct& operator=(const QStoreLoadInfoStruct& other);

    std::string StoredScene;
    std::string SceneToLoad;
    double X_x = 0.0;
    double Y_y = 0.0;
    int StoredNum = 0;  // 1-based position in the list of saves; 0 none
    std::string Fon;
    QViewRestrictionStruct ViewRestriction;
    std::vector<int> FonAnims;
    std::vector<int> FonSuspendAnims;
    std::vector<int> ShownSprites;
    std::vector<std::string> Fon_Loop_Sounds;
    std::map<std::string, int> Fon_Loop_SoundsVolume;
    std::map<std::string, int> Fon_Loop_SoundsDirection;
    std::vector<std::string> BackgroundSounds;
    std::map<std::string, int> BackgroundSoundsVolume;
    std::vector<std::string> MP3_Sounds;
    std::map<std::string, int> MP3_SoundsVolume;
    std::map<std::string, int> MP3_SoundsPosition;
    std::string NoiseBlockName;
    int NoiseBlock_MP3Volume = 0;
    QNumsArrayClass NoteBookScreenNums;
    IDirect3DTexture8* StoredTex = nullptr;  // owned
};
