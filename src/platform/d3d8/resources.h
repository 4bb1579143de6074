// The device's resources: textures and their level surfaces (a CPU copy and a GL texture
// kept coherent, each side brought up to date only when the other one changed), and the
// vertex and index buffers (a CPU copy and a GL buffer refreshed after each Unlock).
#pragma once
#include "platform/win32/com_object.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/formats.h"
#include "platform/d3d8/gl_functions.h"

#include <memory>
#include <vector>

namespace d3d8 {

class Device;

using win32::ComObject;

// Anything holding GL objects of the device. When the device goes first, it lets go of
// them and the object answers D3DERR_INVALIDCALL from then on where it would need GL.
class DeviceChild {
public:
    explicit DeviceChild(Device* device);
    virtual ~DeviceChild();
    DeviceChild(const DeviceChild&) = delete;
    DeviceChild& operator=(const DeviceChild&) = delete;
    virtual void ReleaseGL() = 0;
    void Orphan();
    Device* OwnerDevice() const { return device_; }

protected:
    Device* device_;
};

// One level of pixels. Rows are Pitch bytes, top row first, in the D3D layout; the GL
// texture holds the same rows bottom-up in GL's terms, so D3D row r is GL row r both for
// what is uploaded and for what is rendered.
class SurfaceData : public DeviceChild {
public:
    SurfaceData(Device* device, UINT width, UINT height, const FormatInfo& format);
    ~SurfaceData() override;
    void ReleaseGL() override;

    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    UINT Pitch() const { return pitch_; }
    const FormatInfo& Format() const { return *format_; }

    // The CPU copy, brought up to date from GL first when rendering changed the level.
    BYTE* Pixels();
    // Rows the CPU wrote into; uploaded before the next use on the GPU.
    void MarkCpuWritten(UINT top, UINT bottom);
    // The GL texture, with pending CPU writes uploaded; 0 without a device.
    GLuint Texture();
    // The framebuffer that renders into the level (made on first use); 0 on failure.
    GLuint Framebuffer();
    // Rendering changed the GL side; the CPU copy is refreshed on the next lock.
    void MarkGpuWritten() { cpuStale_ = true; }

private:
    void Download();

    UINT width_, height_, pitch_;
    const FormatInfo* format_;
    std::vector<BYTE> pixels_;
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
    bool cpuStale_ = false;
    UINT dirtyTop_ = 0, dirtyBottom_ = 0;   // rows [top, bottom) to upload
};

class Texture;

// A surface's rectangle while it is locked: the writer of a locked pointer (the video
// library's copy) asks how far it may write.
struct LockedArea {
    BYTE* bits = nullptr;  // the rectangle's top-left pixel
    INT pitch = 0;
    UINT width = 0;        // of the locked rectangle, in pixels
    UINT height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT bytesPerPixel = 0;
};
// The lock whose rectangle holds the address; false when no locked surface holds it.
bool FindLock(const void* address, LockedArea& area);

// A texture level, or the back buffer. While referenced from outside it keeps its
// container (the texture, or the device) alive, as D3D's surfaces do.
class Surface final : public IDirect3DSurface8 {
public:
    Surface(IUnknown* container, std::unique_ptr<SurfaceData> data, DWORD usage, D3DPOOL pool);
    ~Surface() override;

    HRESULT QueryInterface(REFIID, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    SurfaceData& Data() { return *data_; }
    Texture* OwnerTexture() const;

private:
    IUnknown* container_;
    std::unique_ptr<SurfaceData> data_;
    DWORD usage_;
    D3DPOOL pool_;
    ULONG refs_ = 0;
    bool locked_ = false;
    RECT lockedRect_{};
    DWORD lockFlags_ = 0;
    BYTE* lockedBits_ = nullptr;
};

class Texture final : public ComObject<IDirect3DTexture8> {
public:
    Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, const FormatInfo& format, D3DPOOL pool);

    HRESULT GetDevice(IDirect3DDevice8** device) override;
    // Pending CPU writes of every level go to the GL texture now, not at the first draw.
    void PreLoad() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return DWORD(levels_.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }

    Surface& Level(UINT level) { return *levels_[level]; }
    const FormatInfo& Format() const { return *format_; }

private:
    ~Texture() override = default;
    const FormatInfo* format_;
    std::vector<std::unique_ptr<Surface>> levels_;
};

// The bytes of a vertex or an index buffer.
class BufferData : public DeviceChild {
public:
    BufferData(Device* device, UINT size, GLenum target);
    ~BufferData() override;
    void ReleaseGL() override;

    UINT Size() const { return UINT(bytes_.size()); }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT Unlock();
    // The GL buffer with the latest contents; 0 without a device.
    GLuint Buffer();
    const BYTE* Bytes() const { return bytes_.data(); }

private:
    std::vector<BYTE> bytes_;
    GLenum target_;
    GLuint buffer_ = 0;
    bool stale_ = true;
    bool locked_ = false;
};

class VertexBuffer final : public ComObject<IDirect3DVertexBuffer8> {
public:
    VertexBuffer(Device* device, UINT size, DWORD usage, DWORD fvf, D3DPOOL pool);

    HRESULT GetDevice(IDirect3DDevice8** device) override;
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override { return data_.Lock(offset, size, data, flags); }
    HRESULT Unlock() override { return data_.Unlock(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    BufferData& Data() { return data_; }

private:
    ~VertexBuffer() override = default;
    BufferData data_;
    DWORD usage_, fvf_;
    D3DPOOL pool_;
};

class IndexBuffer final : public ComObject<IDirect3DIndexBuffer8> {
public:
    IndexBuffer(Device* device, UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    HRESULT GetDevice(IDirect3DDevice8** device) override;
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override { return data_.Lock(offset, size, data, flags); }
    HRESULT Unlock() override { return data_.Unlock(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    BufferData& Data() { return data_; }
    D3DFORMAT IndexFormat() const { return format_; }

private:
    ~IndexBuffer() override = default;
    BufferData data_;
    DWORD usage_;
    D3DFORMAT format_;
    D3DPOOL pool_;
};

}  // namespace d3d8
