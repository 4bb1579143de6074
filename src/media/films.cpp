// Full-screen films: started from the "Fullanim" directory or the scene's video pack,
// drawn by the film handler through the FRONT face texture, closed after their last frame.
#include "media/cube_anim_sound.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/util/str_utils.h"
#include "media/subtitles.h"
#include "platform/d3dx8/d3dx8.h"

#include <string>

int QDX9_Cube_AnimSound::StartFullScreenAnimate(const char* file, const char* text, const char* loopWord,
                                                const char* subTitresFile)
{
    file = file ? file : "";
    loopWord = loopWord ? loopWord : "";
    WriteLog("  StartFullScreenAnimate(%s,%s,%s)\n", file, text ? text : "", loopWord);
    if (!*file) {
        WriteLog("StartFullScreenAnimate(): Error! parm0 is empty!\n");
        return 0;
    }
    FullScrAnim.Release();

    std::string name;
    if (file[0] == '$') {
        name = ScriptManager.BaseDir + "\\Fullanim" + (file + 1);
        WriteLog("  AVIFileName=%s\n", name.c_str());
        FullScrAnim.AVI = new QFullAnim_AVIClass(0, name.c_str(), "", 0, 0, 0, nullptr, 0, 0);
    } else {
        name = file;
        const BYTE* data = ScriptManager.Scene.ScenePackVideo.GetMemPtr4File(file);
        if (!data) {
            WriteLog("StartFullScreenAnimate(): Error GetMemPtr4File(%s)==NULL\n", file);
            return 0;
        }
        FullScrAnim.AVI = new QMemFullAnim_AVIClass(0, data, "", 0, 0, 0, nullptr, 0, 0, file);
    }
    if (FullScrAnim.AVI->OpenError || !FullScrAnim.AVI->Video) {
        WriteLog("StartFullScreenAnimate(): Error! FullScrAnim.AVI(%s)->OpenError!\n", name.c_str());
        delete FullScrAnim.AVI;
        FullScrAnim.AVI = nullptr;
        return 0;
    }

    PrepareFilmPicture();
    FullScrAnim.isSoundStart = 1;
    FullScrAnim.isLoop = *loopWord && QStr_CmpNoCase(loopWord, "SOUND_CYCLE") == 0 ? 1 : 0;
    if (subTitresFile && *subTitresFile) FullScrAnim.SubTitres = new QSubTitres(subTitresFile);
    InstallFullScrAnimHandler();
    Noise.Suspend();
    return 2;
}

void QDX9_Cube_AnimSound::CopyLastFrameFullScreenAnim2TEMPTex4Transfuse()
{
    IDirect3DTexture8* front = Env_Cube.textures[FRONT].Get_Texture();
    IDirect3DSurface8* frontSurf = nullptr;
    IDirect3DSurface8* tempSurf = nullptr;
    if (!front || FAILED(front->GetSurfaceLevel(0, &frontSurf))) {
        WriteLog("QDX9_Cube_AnimSound::CopyLastFrameFullScreenAnim2TEMPTex4Transfuse: Error "
                 "Env_Cube.textures[FRONT].Get_Texture()->GetSurfaceLevel(0,&ScreenDumpTex)!!\n");
        return;
    }
    if (!TEMPTex.Get_Texture() || FAILED(TEMPTex.Get_Texture()->GetSurfaceLevel(0, &tempSurf))) {
        WriteLog("QDX9_Cube_AnimSound::CopyLastFrameFullScreenAnim2TEMPTex4Transfuse: Error "
                 "TEMPTex..Get_Texture()->GetSurfaceLevel(0,&TEMPTexSurf)!!\n");
        frontSurf->Release();
        return;
    }
    if (D3DXLoadSurfaceFromSurface(tempSurf, nullptr, &FullScrAnim.Rect, frontSurf, nullptr, &FullScrAnim.Rect,
                                   D3DX_FILTER_NONE, 0) != 0)
        WriteLog("QDX9_Cube_AnimSound::CopyLastFrameFullScreenAnim2TEMPTex4Transfuse: Error "
                 "D3DXLoadSurfaceFromSurface()!!\n");
    tempSurf->Release();
    frontSurf->Release();
}

void QDX9_Cube_AnimSound::PrepareFilmPicture()
{
    // The two strips beside the film's 640 x 400 area, so that the linear filter of the
    // scaled picture blends in black at its edges.
    IDirect3DTexture8* front = Env_Cube.textures[FRONT].Get_Texture();
    ClearTextureRect(front, RECT{0, 392, 648, 408});
    ClearTextureRect(front, RECT{632, 0, 648, 408});

    const int index = Glb::ResolutionNum >= 0 && Glb::ResolutionNum <= 4 ? Glb::ResolutionNum : 2;
    FullScrAnim.ScaleX = FullScrAnim.ScaleY = float(Glb::ScreenWidths[index]) / float(FullScrAnim.AVI->Video->Width);
}
