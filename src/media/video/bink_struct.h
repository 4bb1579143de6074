// Bink videos through the Bink library: from a file or from a Bink file inside a mapped
// pack (which must stay mapped while the source lives), with or without alpha, decoded as
// needed or preloaded, and the film variants that the film code steps itself.
#pragma once
#include "media/video/video_struct.h"
#include "platform/bink/bink.h"

class QBINKStruct : public QVideoStruct {
public:
    // Opened from the file; BINKALPHA when the name below the game directory holds "a_".
    explicit QBINKStruct(const char* fileName);
    ~QBINKStruct() override;

    int SetCurrFrame(unsigned int n) override;
    HRESULT PutCurrFrame2Surface(IDirect3DSurface8* surface, unsigned int n, RECT rect) override;

    HBINK hBink = nullptr;

protected:
    // For the variants: nothing opened yet.
    QBINKStruct() = default;
    // The members from the open film's header; false (isError set) without a handle.
    bool TakeHeader();
    // The open of a file variant: the film's header, or the failure line with BinkGetError's text.
    void OpenFile(const char* fileName, U32 flags, int videoType, const char* failFormat);
    // The open of a memory variant: as OpenFile, with the data address in the failure line.
    void OpenMemory(const void* data, U32 flags, int videoType, const char* failFormat);
};

class QBINKPRELOADStruct : public QBINKStruct {
public:
    explicit QBINKPRELOADStruct(const char* fileName);
};

class QBINKALPHAPRELOADStruct : public QBINKStruct {
public:
    explicit QBINKALPHAPRELOADStruct(const char* fileName);
};

class QMemBINKStruct : public QBINKStruct {
public:
    explicit QMemBINKStruct(const void* data);
};

class QMemBINKALPHAStruct : public QBINKStruct {
public:
    explicit QMemBINKALPHAStruct(const void* data);
};

class QMemBINKPRELOADStruct : public QBINKStruct {
public:
    explicit QMemBINKPRELOADStruct(const void* data);
};

class QMemBINKALPHAPRELOADStruct : public QBINKStruct {
public:
    explicit QMemBINKALPHAPRELOADStruct(const void* data);
};

// Films: stepped by their animation with BinkWait, BinkDoFrame and BinkNextFrame, so
// SetCurrFrame does nothing.
class QBINKCINEMAStruct : public QBINKStruct {
public:
    explicit QBINKCINEMAStruct(const char* fileName);
    int SetCurrFrame(unsigned int n) override;

protected:
    QBINKCINEMAStruct() = default;
};

// The film with its own sound track, whose volume follows the sound setting.
class QBINKCINEMASNDStruct : public QBINKCINEMAStruct {
public:
    explicit QBINKCINEMASNDStruct(const char* fileName);

protected:
    QBINKCINEMASNDStruct() = default;
    void SetTrackVolume();
};

class QMemBINKCINEMAStruct : public QBINKCINEMAStruct {
public:
    explicit QMemBINKCINEMAStruct(const void* data);
};

class QMemBINKCINEMASNDStruct : public QBINKCINEMASNDStruct {
public:
    explicit QMemBINKCINEMASNDStruct(const void* data);
};
