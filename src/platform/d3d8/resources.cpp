#include "platform/d3d8/resources.h"

#include "platform/d3d8/device.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>

namespace d3d8 {
namespace {
// Uploads go through a unit the draws never use, so they leave the drawing bindings alone.
constexpr GLenum kUploadUnit = GL_TEXTURE0 + 7;

// Sets the bits in each of count pixels of type T (rows are packed, so the level is one run).
template <typename T>
void SetBits(BYTE* pixels, std::size_t count, T bits)
{
    for (std::size_t i = 0; i < count; ++i) {
        T v;
        std::memcpy(&v, pixels + i * sizeof(T), sizeof(T));
        v |= bits;
        std::memcpy(pixels + i * sizeof(T), &v, sizeof(T));
    }
}
}  // namespace

// ---- DeviceChild ----

DeviceChild::DeviceChild(Device* device) : device_(device)
{
    if (device_) device_->Adopt(this);
}

DeviceChild::~DeviceChild()
{
    if (device_) device_->Disown(this);
}

void DeviceChild::Orphan()
{
    ReleaseGL();
    device_ = nullptr;
}

// ---- SurfaceData ----

SurfaceData::SurfaceData(Device* device, UINT width, UINT height, const FormatInfo& format)
    : DeviceChild(device),
      width_(width),
      height_(height),
      pitch_(width * format.bytesPerPixel),
      format_(&format),
      pixels_(std::size_t(pitch_) * height, 0)
{
    dirtyTop_ = 0;
    dirtyBottom_ = height_;
}

SurfaceData::~SurfaceData() { ReleaseGL(); }

void SurfaceData::ReleaseGL()
{
    if (!device_) return;
    if (framebuffer_) {
        device_->ForgetFramebuffer(framebuffer_);
        gl::DeleteFramebuffers(1, &framebuffer_);
    }
    if (texture_) gl::DeleteTextures(1, &texture_);
    framebuffer_ = 0;
    texture_ = 0;
}

BYTE* SurfaceData::Pixels()
{
    if (cpuStale_ && device_) Download();
    cpuStale_ = false;
    return pixels_.data();
}

void SurfaceData::MarkCpuWritten(UINT top, UINT bottom)
{
    if (dirtyTop_ >= dirtyBottom_) {
        dirtyTop_ = top;
        dirtyBottom_ = bottom;
    } else {
        if (top < dirtyTop_) dirtyTop_ = top;
        if (bottom > dirtyBottom_) dirtyBottom_ = bottom;
    }
}

GLuint SurfaceData::Texture()
{
    if (!device_) return 0;
    if (!texture_) {
        gl::GenTextures(1, &texture_);
        gl::ActiveTexture(kUploadUnit);
        gl::BindTexture(GL_TEXTURE_2D, texture_);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (format_->alphaIsOne) gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GLint(format_->internalFormat), GLsizei(width_), GLsizei(height_), 0,
                       format_->pixelFormat, format_->pixelType, nullptr);
        dirtyTop_ = 0;
        dirtyBottom_ = height_;
    }
    if (dirtyTop_ < dirtyBottom_) {
        gl::ActiveTexture(kUploadUnit);
        gl::BindTexture(GL_TEXTURE_2D, texture_);
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, GLint(dirtyTop_), GLsizei(width_), GLsizei(dirtyBottom_ - dirtyTop_),
                          format_->pixelFormat, format_->pixelType, pixels_.data() + std::size_t(dirtyTop_) * pitch_);
        dirtyTop_ = dirtyBottom_ = 0;
    }
    return texture_;
}

GLuint SurfaceData::Framebuffer()
{
    if (!device_) return 0;
    const GLuint texture = Texture();
    if (!framebuffer_ && texture) {
        gl::GenFramebuffers(1, &framebuffer_);
        gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        const GLenum status = gl::CheckFramebufferStatus(GL_FRAMEBUFFER);
        device_->ForgetFramebuffer(0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            gl::DeleteFramebuffers(1, &framebuffer_);
            framebuffer_ = 0;
        }
    }
    return framebuffer_;
}

void SurfaceData::Download()
{
    const GLuint framebuffer = Framebuffer();
    if (!framebuffer) return;
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, GLsizei(width_), GLsizei(height_), format_->pixelFormat, format_->pixelType, pixels_.data());
    device_->ForgetFramebuffer(0);
    if (format_->unusedBits) {
        // What rendering left in the X bits is of no meaning; a lock sees them set.
        // Whole pixels at a time: this runs over every read-back of a frame-sized level.
        const UINT bpp = format_->bytesPerPixel;
        const std::size_t count = pixels_.size() / bpp;
        if (bpp == 4) {
            SetBits<std::uint32_t>(pixels_.data(), count, std::uint32_t(format_->unusedBits));
        } else if (bpp == 2) {
            SetBits<std::uint16_t>(pixels_.data(), count, std::uint16_t(format_->unusedBits));
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                DWORD v = 0;
                std::memcpy(&v, &pixels_[i * bpp], bpp);
                v |= format_->unusedBits;
                std::memcpy(&pixels_[i * bpp], &v, bpp);
            }
        }
    }
}

// ---- Surface ----

Surface::Surface(IUnknown* container, std::unique_ptr<SurfaceData> data, DWORD usage, D3DPOOL pool)
    : container_(container), data_(std::move(data)), usage_(usage), pool_(pool)
{
}

HRESULT Surface::QueryInterface(REFIID, void** object)
{
    if (object) *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Surface::AddRef()
{
    if (refs_++ == 0 && container_) container_->AddRef();
    return refs_;
}

ULONG Surface::Release()
{
    if (refs_ == 0) return 0;
    const ULONG left = --refs_;
    if (left == 0 && container_) container_->Release();
    return left;
}

HRESULT Surface::GetDevice(IDirect3DDevice8** device)
{
    if (!device) return D3DERR_INVALIDCALL;
    *device = data_->OwnerDevice();
    if (!*device) return D3DERR_INVALIDCALL;
    (*device)->AddRef();
    return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = data_->Format().format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage_;
    desc->Pool = pool_;
    desc->Size = data_->Pitch() * data_->Height();
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->Width = data_->Width();
    desc->Height = data_->Height();
    return D3D_OK;
}

namespace {
std::mutex& LockTableLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
// The locked surfaces by the address of their locked rectangle's first pixel.
std::map<const BYTE*, LockedArea>& LockTable()
{
    static auto* table = new std::map<const BYTE*, LockedArea>;
    return *table;
}
void ForgetLock(const BYTE* bits)
{
    std::lock_guard<std::mutex> hold(LockTableLock());
    LockTable().erase(bits);
}
}  // namespace

bool FindLock(const void* address, LockedArea& area)
{
    auto* at = static_cast<const BYTE*>(address);
    std::lock_guard<std::mutex> hold(LockTableLock());
    auto it = LockTable().upper_bound(at);
    if (it == LockTable().begin()) return false;
    --it;
    const LockedArea& a = it->second;
    std::size_t span = std::size_t(a.height - 1) * std::size_t(a.pitch) + std::size_t(a.width) * a.bytesPerPixel;
    if (!std::less_equal<const BYTE*>()(a.bits, at) || !std::less<const BYTE*>()(at, a.bits + span)) return false;
    area = a;
    return true;
}

Surface::~Surface()
{
    if (locked_) ForgetLock(lockedBits_);
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags)
{
    if (!lockedRect || locked_) return D3DERR_INVALIDCALL;
    RECT r{0, 0, LONG(data_->Width()), LONG(data_->Height())};
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            rect->right > r.right || rect->bottom > r.bottom)
            return D3DERR_INVALIDCALL;
        r = *rect;
    }
    BYTE* pixels = data_->Pixels();
    lockedRect->Pitch = INT(data_->Pitch());
    lockedRect->pBits = pixels + std::size_t(r.top) * data_->Pitch() + std::size_t(r.left) * data_->Format().bytesPerPixel;
    locked_ = true;
    lockedRect_ = r;
    lockFlags_ = flags;
    lockedBits_ = static_cast<BYTE*>(lockedRect->pBits);
    {
        std::lock_guard<std::mutex> hold(LockTableLock());
        LockTable()[lockedBits_] = LockedArea{lockedBits_, lockedRect->Pitch, UINT(r.right - r.left),
                                              UINT(r.bottom - r.top), data_->Format().format,
                                              data_->Format().bytesPerPixel};
    }
    return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    ForgetLock(lockedBits_);
    if (!(lockFlags_ & D3DLOCK_READONLY)) data_->MarkCpuWritten(UINT(lockedRect_.top), UINT(lockedRect_.bottom));
    return D3D_OK;
}

Texture* Surface::OwnerTexture() const { return dynamic_cast<Texture*>(container_); }

// ---- Texture ----

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, const FormatInfo& format,
                 D3DPOOL pool)
    : format_(&format)
{
    for (UINT i = 0; i < levels; ++i) {
        levels_.push_back(std::make_unique<Surface>(this, std::make_unique<SurfaceData>(device, width, height, format),
                                                    usage, pool));
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
}

HRESULT Texture::GetDevice(IDirect3DDevice8** device)
{
    if (!device) return D3DERR_INVALIDCALL;
    *device = levels_.empty() ? nullptr : levels_[0]->Data().OwnerDevice();
    if (!*device) return D3DERR_INVALIDCALL;
    (*device)->AddRef();
    return D3D_OK;
}

void Texture::PreLoad()
{
    for (auto& level : levels_) level->Data().Texture();
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[level]->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface)
{
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    levels_[level]->AddRef();
    *surface = levels_[level].get();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags)
{
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[level]->LockRect(lockedRect, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level)
{
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[level]->UnlockRect();
}

// ---- Buffers ----

BufferData::BufferData(Device* device, UINT size, GLenum target) : DeviceChild(device), bytes_(size, 0), target_(target)
{
}

BufferData::~BufferData() { ReleaseGL(); }

void BufferData::ReleaseGL()
{
    if (device_ && buffer_) gl::DeleteBuffers(1, &buffer_);
    buffer_ = 0;
    stale_ = true;
}

HRESULT BufferData::Lock(UINT offset, UINT size, BYTE** data, DWORD)
{
    if (!data || locked_) return D3DERR_INVALIDCALL;
    *data = nullptr;
    if (offset > bytes_.size() || (size && size > bytes_.size() - offset)) return D3DERR_INVALIDCALL;
    *data = bytes_.data() + offset;
    locked_ = true;
    return D3D_OK;
}

HRESULT BufferData::Unlock()
{
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    stale_ = true;
    return D3D_OK;
}

GLuint BufferData::Buffer()
{
    if (!device_) return 0;
    if (!buffer_) gl::GenBuffers(1, &buffer_);
    if (stale_) {
        // A fresh store each time: draws already queued keep reading the old contents.
        gl::BindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
        gl::BufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(bytes_.size()), bytes_.data(), GL_DYNAMIC_DRAW);
        stale_ = false;
    }
    (void)target_;
    return buffer_;
}

VertexBuffer::VertexBuffer(Device* device, UINT size, DWORD usage, DWORD fvf, D3DPOOL pool)
    : data_(device, size, GL_ARRAY_BUFFER), usage_(usage), fvf_(fvf), pool_(pool)
{
}

HRESULT VertexBuffer::GetDevice(IDirect3DDevice8** device)
{
    if (!device || !data_.OwnerDevice()) return D3DERR_INVALIDCALL;
    *device = data_.OwnerDevice();
    (*device)->AddRef();
    return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, pool_, data_.Size(), fvf_};
    return D3D_OK;
}

IndexBuffer::IndexBuffer(Device* device, UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : data_(device, size, GL_ELEMENT_ARRAY_BUFFER), usage_(usage), format_(format), pool_(pool)
{
}

HRESULT IndexBuffer::GetDevice(IDirect3DDevice8** device)
{
    if (!device || !data_.OwnerDevice()) return D3DERR_INVALIDCALL;
    *device = data_.OwnerDevice();
    (*device)->AddRef();
    return D3D_OK;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, data_.Size()};
    return D3D_OK;
}

}  // namespace d3d8
