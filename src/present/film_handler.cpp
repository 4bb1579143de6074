// The full-screen film: its render handler, its subtitles, and its end after the frame
// that showed its last picture.
#include "core/globals.h"
#include "core/log.h"
#include "media/sound/sound_track.h"
#include "media/subtitles.h"
#include "media/video/avi_class.h"
#include "platform/d3dx8/d3dx8.h"
#include "present/cube.h"

// Remembers the current handler so that CloseEndedFullScrAnim can put it back. Installing twice
// without a close between would save the film handler itself and lose the scene's.
void QDX9_Cube::InstallFullScrAnimHandler()
{
    pOldOnRender = pOnRender;
    pOnRender = &QDX9_Cube::OnRenderFullScrAnim;
}

void QDX9_Cube::OnRenderFullScrAnim(int toTexture)
{
    IDirect3DDevice8* device = Glb::g_d3d_device;
    QFullAnim_AVIClass* film = FullScrAnim.AVI;
    if (!device || !film || !film->Video) return;
    if (!toTexture) CurrFrameTime = float(Get_Time());
    // A negative start time marks a film not yet started; its clock begins with the first frame
    // drawn, so loading time skips no pictures.
    if (film->StartTime < 0.0f) film->StartTime = CurrFrameTime;

    ClearBars(device);
    device->SetViewport(&pLayout->ViewportPicture);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);

    QVideoStruct* video = film->Video;
    IDirect3DTexture8* front = Env_Cube.textures[FRONT].Get_Texture();
    if (toTexture) {
        // A copy of the screen during a film shows the film's last frame.
        if (video->LastFrame < video->NumFrames && video->SetCurrFrame(video->LastFrame) > 0)
            film->PutCurrFrame2Tex(front, video->LastFrame, &FullScrAnim.Rect);
    } else if (!front) {
        WriteLog("QAVIClass(%s)::ShowNextFrame2Texture(...,Texture,...): Error! Texture==NULL\n", video->FileName);
    } else {
        film->pTargetTexture = front;
        // The texture is written only when the update reports a new frame; otherwise it still
        // holds the picture from before.
        if (film->UpdateCurrFrame(CurrFrameTime) == 1) {
            const RECT rect{0, 0, LONG(video->Width), LONG(video->Height)};
            film->PutCurrFrame2Tex(front, film->CurrFrame, &rect);
        }
    }

    // The screen width of the layout drawn into: a screen copy uses a layout of its own.
    const float width = float(pLayout->ViewportFull.Width);
    const D3DVIEWPORT8& band = pLayout->ViewportPicture;
    // The picture is stretched to the full width and to 0.625 of it in height. At a width of 1024
    // that is 640, so a 640x480 video gets sx = 1.6 and sy = 1.33. A zero size falls back to 1
    // instead of dividing by zero.
    const float sy = video->VideoRect.bottom ? width * 0.625f / float(video->VideoRect.bottom) : 1.0f;
    const float sx = video->VideoRect.right ? width / float(video->VideoRect.right) : 1.0f;
    if (Glb::Sprite && front) {
        Glb::Sprite->Begin();
        if (video->VideoType == VIDEO_TYPE_BINK || video->VideoType == VIDEO_TYPE_BINK_ALPHA) {
            const D3DXVECTOR2 scaling{sx, sy};
            const D3DXVECTOR2 origin{pLayout->PicturePos[0], pLayout->PicturePos[1]};
            Glb::Sprite->Draw(front, &FullScrAnim.Rect, &scaling, nullptr, 0.0f, &origin, 0xFFFFFFFF);
        } else if (video->VideoType == VIDEO_TYPE_AVI) {
            // AVI frames are stored bottom-up: mirrored into the band they stand upright.
            const D3DXVECTOR2 scaling{sx, -sy};
            // With a negative Y scale the sprite grows upwards, so its origin is the bottom edge
            // of the band.
            const D3DXVECTOR2 origin{float(band.X), float(band.Y + band.Height)};
            Glb::Sprite->Draw(front, &FullScrAnim.Rect, &scaling, nullptr, 0.0f, &origin, 0xFFFFFFFF);
        }
        Glb::Sprite->End();
    }

    if (isTransfuse) {
        if (StepTimer.Counter == 0x0fffffff) OnFadeStep();
        if (Glb::Sprite && TEMPTex.Get_Texture()) {
            const D3DXVECTOR2 scaling{FullScrAnim.ScaleX, FullScrAnim.ScaleY};
            const D3DXVECTOR2 origin{pLayout->PicturePos[0], pLayout->PicturePos[1]};
            Glb::Sprite->Begin();
            Glb::Sprite->Draw(TEMPTex.Get_Texture(), &FullScrAnim.Rect, &scaling, nullptr, 0.0f, &origin, 0xFFFFFFFF);
            Glb::Sprite->End();
        }
    }

    // The wait step above may have run a script that closed the film.
    if (FullScrAnim.AVI == film && Glb::isSubTitresOn && FullScrAnim.SubTitres && film->LoopCount == 0)
        DrawSubTitres(int(film->CurrFrame));
}

// Draws up to four lines below the picture, each centred by its own width. An empty line is
// skipped but keeps its place, as the row comes from the index.
void QDX9_Cube::DrawSubTitres(int frame)
{
    const int width = int(pLayout->ViewportFull.Width);
    const int margin = width == 640 ? 2 : width == 800 ? 3 : 4;
    const int gap = width == 640 ? 2 : 3;
    QSubTitreStruct* entry = FullScrAnim.SubTitres ? FullScrAnim.SubTitres->GetSubTitre4Frame(frame) : nullptr;
    if (!entry || !Glb::g_d3d_device) return;
    // The text lies below the picture band, where the picture's viewport would clip it.
    Glb::g_d3d_device->SetViewport(&pLayout->ViewportFull);
    for (int i = 0; i < 4; ++i) {
        const char* line = entry->Lines[i];
        if (!line || !*line) continue;
        SIZE extent{};
        Font.GetTextExtent(line, &extent);
        // A line wider than the screen starts at its left edge.
        int x = (width - int(extent.cx)) / 2;
        if (x < 0) x = 0;
        const int y = int(float(i * (extent.cy + gap) + margin) + pLayout->PicturePos[1] + float(width) * 0.625f);
        Font.DrawText(float(x), float(y), 0xFFC8C8C8, line, 0);
    }
}

void QDX9_Cube::StartSeparateFilmSound()
{
    if (!FullScrAnim.isSoundStart) return;
    // Cleared at once, so later frames do not start the sound again, even when there is no track.
    FullScrAnim.isSoundStart = 0;
    if (FullScrAnim.SoundTrack) FullScrAnim.SoundTrack->PlayTheSound(0, FullScrAnim.isLoop ? 1 : 0);
}

// Ends the film once isLooped is set, by playing out or by a key press, and returns 1 if it closed
// one.
int QDX9_Cube::CloseEndedFullScrAnim()
{
    if (!FullScrAnim.AVI || !FullScrAnim.AVI->isLooped) return 0;
    WriteLog("  PostPresent_4FullAnim(): Close FullScrAnim\n");
    if (FullScrAnim.SoundTrack) FullScrAnim.SoundTrack->StopTheSound();
    FullScrAnim.Release();
    if (isTransfuse) {
        Cursor.isCursorHidden = 0;
        isTransfuse = 0;
    }
    MouseState.ButtonState = 0;
    Noise.Resume();
    // The old handler must be back before the script runs: a script that opens another film saves
    // the handler it finds here and may install its own.
    pOnRender = pOldOnRender;
    WriteLog("  PostPresent_4FullAnim(): pred  Run_Script()==%p;\n", static_cast<void*>(RunScript));
    if (RunScript) Run_Script();
    return 1;
}

// Does the work between film frames: music events and noise, a pending fade step, the start of the
// sound, then the close. The close comes last, so a track started on the same call is stopped
// again when the film has ended.
void QDX9_Cube::PostPresent_4FullAnim()
{
    if (!Glb::isOFF_MP3_SOUND) {
        OnHandleEventMP3();
        NoiseStep();
    }
    if (StepTimer.Counter != 0) OnFadeStep();
    StartSeparateFilmSound();
    CloseEndedFullScrAnim();
}
