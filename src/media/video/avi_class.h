// Animations: one video placed on a cube face (face-texture pixels) or on a flat screen
// (screen pixels). An animation owns its frame source, turns the time since its start into
// a frame (forwards or backwards, once or looping), copies new frames into a target texture,
// and may carry a positional sound whose direction follows its place in the panorama.
#pragma once
#include "core/util/nums_array.h"
#include "media/video/video_struct.h"

class QSoundTrackClass;
class QMoovedPointArrayClass;

// Results of the frame operations besides 1 (a new frame) and 0 (ended or failed).
constexpr int AVI_SAME_FRAME = int(0xFFFF0045u);    // -65467: nothing new to copy
constexpr int AVI_NULL_TEXTURE = int(0xFFFF0046u);  // -65466: no target texture given

// The sound direction (960 units a turn, 1000 none) of the centre of a rectangle on a face
// of a 1024-pixel cube face texture.
double GetSoundDirection4FacePoint(int face, int x, int y, int width, int height);

// The loop behaviour: the panel's scrolling animation and the base of every other class.
class QAVIClass {
public:
    QAVIClass();
    QAVIClass(int number, const char* fileName, const char* soundFileName, int x, int y, int face,
              const QNumsArrayClass* frameList, int transparent, int reverse);
    virtual ~QAVIClass();
    QAVIClass(const QAVIClass&) = delete;
    QAVIClass& operator=(const QAVIClass&) = delete;

    // Builds the frame source: a file name for the file classes, the Bink data inside a
    // mapped pack for the memory classes. Null when none could be chosen.
    virtual QVideoStruct* InitAnimateData(const void* source);
    // 1: a new frame is current; AVI_SAME_FRAME: unchanged; 0: ended or the decode failed;
    // else the source's failure value.
    virtual int UpdateCurrFrame(float t);
    virtual void PlaySound();

    void InitParams(int number, int x, int y, int face, const QNumsArrayClass* frameList, int transparent,
                    int reverse);
    void InitRectAndSound(const char* soundFileName);
    // Copies the current frame into level 0 of the texture at the rectangle (null: ScreenRect).
    bool PutCurrFrame2Tex(IDirect3DTexture8* texture, unsigned int n, const RECT* rect);
    // Makes frame n current and copies it; nothing for n of NumFrames or more.
    void PutFrame2Tex(IDirect3DTexture8* texture, unsigned int n, const RECT* rect);
    // One update and, on a new frame, its copy into the texture at (x, y).
    int ShowNextFrame2Texture(int x, int y, IDirect3DTexture8* texture, float t);
    // The frame for the time, as UpdateCurrFrame, without making it current in the source:
    // 1 when it changed, else AVI_SAME_FRAME.
    int CalcCurrFrame(float t);

    int numAVI;
    unsigned int CurrFrame;
    unsigned int ShownFrame;
    unsigned int LoopCount;
    int isLooped;
    QVideoStruct* Video;
    int OpenError;
    int X;
    int Y;
    int X2;
    int Y2;
    RECT ScreenRect;
    int Face;
    QSoundTrackClass* SoundTrack;
    int isTransparent;
    float StartTime;
    int isRevers;
    IDirect3DTexture8* pTargetTexture;

protected:
    struct NoInit {};
    // For the classes whose constructors choose their own source.
    explicit QAVIClass(NoInit);
    // The construction of the memory classes: the source from the Bink data (a null
    // source logs failFormat with the entry name), the rectangle and the sound, and the
    // source named by its pack entry. False without a source.
    bool InitFromMemory(const void* data, const char* soundFileName, const char* packFileName, const char* failFormat);
    // The source by the file name's extension: ".avi", ".bik", then ".dsd"/".ddd".
    QVideoStruct* InitAnimateDataByExtension(const char* fileName);
    // The four steps of the loop update; the played-once and background updates build on it.
    int StepCurrFrame(float t);
    // The rest frame of a played-once animation into pTargetTexture.
    void PutRestFrame();
};

class QPlay_AVIClass : public QAVIClass {
public:
    QPlay_AVIClass(int number, const char* fileName, const char* soundFileName, int x, int y, int face,
                   const QNumsArrayClass* frameList, int transparent, int reverse);
    ~QPlay_AVIClass() override;
    QVideoStruct* InitAnimateData(const void* source) override;
    int UpdateCurrFrame(float t) override;
    void PlaySound() override;

protected:
    explicit QPlay_AVIClass(NoInit n) : QAVIClass(n) {}
};

// The whole Bink file read at open: the menu's start animation.
class QPlay_BINK_PRELOAD_Class : public QPlay_AVIClass {
public:
    QPlay_BINK_PRELOAD_Class(int number, const char* fileName, const char* soundFileName, int x, int y,
                             int face, const QNumsArrayClass* frameList, int transparent, int reverse);
    QVideoStruct* InitAnimateData(const void* source) override;
};

class QMemPlay_BINK_External_Class : public QPlay_AVIClass {
public:
    QMemPlay_BINK_External_Class(int number, const void* data, const char* soundFileName, int x, int y,
                                 int face, const QNumsArrayClass* frameList, int transparent, int reverse,
                                 const char* packFileName);
    QVideoStruct* InitAnimateData(const void* source) override;

    char PackFileName[256];
};

class QMemPlayMooved_BINK_External_Class : public QMemPlay_BINK_External_Class {
public:
    QMemPlayMooved_BINK_External_Class(int number, const void* data, const char* soundFileName, int x, int y,
                                       int face, const QNumsArrayClass* frameList, int transparent,
                                       int reverse, const char* packFileName);

    QMoovedPointArrayClass* pMoovedPoints = nullptr;  // the record's path; not owned
};

class QFon_AVIClass : public QAVIClass {
public:
    QFon_AVIClass(int number, const char* fileName, const char* soundFileName, int x, int y, int face,
                  const QNumsArrayClass* frameList, int transparent, int reverse);
    ~QFon_AVIClass() override;
    QVideoStruct* InitAnimateData(const void* source) override;
    int UpdateCurrFrame(float t) override;
    void PlaySound() override;
    // Ends the animation at once.
    void Suspend();

    int isEnded = 0;
    int isSuspendQuery = 0;

protected:
    explicit QFon_AVIClass(NoInit n) : QAVIClass(n) {}
};

class QMemFon_BINK_External_Class : public QFon_AVIClass {
public:
    QMemFon_BINK_External_Class(int number, const void* data, const char* soundFileName, int x, int y, int face,
                                const QNumsArrayClass* frameList, int transparent, int reverse,
                                const char* packFileName);
    QVideoStruct* InitAnimateData(const void* source) override;

    char PackFileName[256];
};

class QMemFon_BINK_PRELOAD_External_Class : public QFon_AVIClass {
public:
    QMemFon_BINK_PRELOAD_External_Class(int number, const void* data, const char* soundFileName, int x, int y,
                                        int face, const QNumsArrayClass* frameList, int transparent,
                                        int reverse, const char* packFileName);
    QVideoStruct* InitAnimateData(const void* source) override;

    char PackFileName[256];
};

// Full-screen films, stepped by the Bink library's own pacing; the time is not used.
class QFullAnim_AVIClass : public QAVIClass {
public:
    QFullAnim_AVIClass(int number, const char* fileName, const char* soundFileName, int x, int y, int face,
                       const QNumsArrayClass* frameList, int transparent, int reverse);
    QVideoStruct* InitAnimateData(const void* source) override;
    int UpdateCurrFrame(float t) override;
    void PlaySound() override {}

protected:
    explicit QFullAnim_AVIClass(NoInit n) : QAVIClass(n) {}
};

class QMemFullAnim_AVIClass : public QFullAnim_AVIClass {
public:
    QMemFullAnim_AVIClass(int number, const void* data, const char* soundFileName, int x, int y, int face,
                          const QNumsArrayClass* frameList, int transparent, int reverse,
                          const char* packFileName);
    QVideoStruct* InitAnimateData(const void* source) override;

    char PackFileName[256];
};
