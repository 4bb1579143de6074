// Frame sources: random access to the frames of one video, and the copy of the current
// frame into a rectangle of a Direct3D surface. Every animation owns exactly one.
#pragma once
#include "platform/d3d8/d3d8.h"
#include "platform/win32/win_types.h"

// What a frame source is for its owner.
class QVideoStructInterface {
public:
    // Makes frame n (0-based) current: 1 when it is; 0 or -1 on failure, per family.
    virtual int SetCurrFrame(unsigned int n) = 0;
    // Copies the current frame into the surface at the rectangle: a Direct3D or D3DX result,
    // negative on failure.
    virtual HRESULT PutCurrFrame2Surface(IDirect3DSurface8* surface, unsigned int n, RECT rect) = 0;

protected:
    ~QVideoStructInterface() = default;
};

enum {
    VIDEO_TYPE_AVI = 0,
    VIDEO_TYPE_BINK = 1,
    VIDEO_TYPE_BINK_ALPHA = 2,
    VIDEO_TYPE_DSD = 3,
    VIDEO_TYPE_DDD = 4,
};

// What every source knows of its video. A constructor never fails outright: a video that
// did not open leaves isError 1 (with its log line), and the owner discards the object.
class QVideoStruct : public QVideoStructInterface {
public:
    QVideoStruct();
    virtual ~QVideoStruct();
    QVideoStruct(const QVideoStruct&) = delete;
    QVideoStruct& operator=(const QVideoStruct&) = delete;

    char FileName[260];
    int VideoType;
    int isError;
    unsigned int NumFrames;
    unsigned int LastFrame;
    unsigned int Width;
    unsigned int Height;
    RECT VideoRect;
    float FPS;

protected:
    // After an open: isError when the video has no frames or no usable rate, since every
    // owner divides by the one and multiplies by the other. True when the source is usable.
    bool CheckFramesAndRate(const char* who);
};
