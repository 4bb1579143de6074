/*
 * Puts a Direct3D 8 device on top of OpenGL: one full-screen device per process, with its state,
 * resources, render target, clears and presentation. Create checks the parameters, then builds the
 * device and its GL objects. From then on most setters only store values, and GL is touched mainly
 * when BindTarget, Clear or Present runs. While a state block is being recorded, the render state,
 * stage state, texture and vertex shader setters write to it and leave the live state alone. The
 * framebuffer bound in GL is cached in boundFramebuffer_, where all bits set means unknown, so
 * code that binds another one must reset it.
 */
#include "platform/d3d8/device.h"

#include "platform/host/host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace d3d8 {
namespace {

// Set by the constructor and cleared by the destructor. Create refuses to make a device while it
// is non-null, so there is at most one through that path.
Device* g_current = nullptr;

// Only exact pairs from the table pass: 1280x1024 is accepted, 1280x960 is not.
bool IsMode(UINT width, UINT height)
{
    static const UINT modes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    for (const auto& m : modes)
        if (m[0] == width && m[1] == height) return true;
    return false;
}

}  // namespace

// ---- StateBlock ----

void StateBlock::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    // The new reference is taken before the old one is dropped. If the same texture is set again
    // and the block holds its last reference, the other order would destroy it in between.
    if (texture) texture->AddRef();
    auto it = textures.find(stage);
    if (it != textures.end()) {
        if (it->second) it->second->Release();
        it->second = texture;
    } else {
        // A null texture is stored as an entry too. It means the block unbinds that stage when
        // applied, which differs from a stage the block does not mention.
        textures[stage] = texture;
    }
}

StateBlock::~StateBlock()
{
    for (auto& t : textures)
        if (t.second) t.second->Release();
}

// ---- Creation and lifetime ----

HRESULT Device::Create(const D3DPRESENT_PARAMETERS& parameters, Device** device)
{
    *device = nullptr;
    // Full screen only, and only at a size from the mode table; a windowed request is turned down
    // before anything is created.
    if (parameters.Windowed || !IsMode(parameters.BackBufferWidth, parameters.BackBufferHeight))
        return D3DERR_NOTAVAILABLE;
    if (parameters.BackBufferFormat != D3DFMT_R5G6B5 && parameters.BackBufferFormat != D3DFMT_X8R8G8B8)
        return D3DERR_NOTAVAILABLE;
    if (parameters.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
    if (g_current) {
        std::fprintf(stderr, "d3d8: a second device while one exists\n");
        return D3DERR_NOTAVAILABLE;
    }
    if (!host::MainWindow()) return D3DERR_INVALIDCALL;
    // The order matters: the GL entry points are loaded only once a context exists, and the short
    // circuit keeps gl::Load from running without one.
    if (!host::GLContext() || !gl::Load()) return D3DERR_NOTAVAILABLE;
    Device* d = new Device(parameters);
    // A failure here may leave only some GL objects made. The destructor tests the sampler and
    // vertex array names before deleting them, so it copes with a half-built device.
    if (!d->InitGL()) {
        d->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *device = d;
    return D3D_OK;
}

Device* Device::Current() { return g_current; }

Device::Device(const D3DPRESENT_PARAMETERS& parameters) : parameters_(parameters)
{
    g_current = this;
    // In Direct3D 8 a count of zero asks for one back buffer, so the stored parameters hold the
    // effective value.
    if (parameters_.BackBufferCount == 0) parameters_.BackBufferCount = 1;
}

Device::~Device()
{
    // References go first: the open recording, the finished blocks, then the live bindings.
    // Children that die from this do so before the remaining ones are orphaned and before the GL
    // programs, samplers and vertex array are deleted.
    if (recording_) recording_.reset();
    blocks_.clear();
    for (auto& t : textures_)
        if (t) t->Release();
    if (stream_) stream_->Release();
    if (indices_) indices_->Release();
    // The back buffer belongs to backBuffer_ and target_ holds no counted reference to it, so only
    // another surface is released here. SetRenderTarget keeps the same rule.
    if (target_ && target_ != backBuffer_.get()) target_->Release();
    target_ = nullptr;
    backBuffer_.reset();
    // What the engine still holds keeps its CPU copy but loses its GL side.
    for (DeviceChild* child : std::vector<DeviceChild*>(children_.begin(), children_.end())) child->Orphan();
    // The loop above walks a copy, so a child that changes children_ from within Orphan cannot
    // upset the iteration.
    children_.clear();
    // The GL clean-up is skipped when the entry points were never loaded, since calling through
    // them would then crash.
    if (gl::UseProgram) {
        gl::UseProgram(0);
        for (auto& p : programs_) gl::DeleteProgram(p.second.id);
        if (samplers_[0]) gl::DeleteSamplers(kDrawnStages, samplers_);
        if (vao_) gl::DeleteVertexArrays(1, &vao_);
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (g_current == this) g_current = nullptr;
}

HRESULT Device::QueryInterface(REFIID, void** object)
{
    if (object) *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Device::AddRef() { return ++refs_; }

ULONG Device::Release()
{
    // The count is copied to a local because the object may be gone by the time the value is
    // returned.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

bool Device::InitGL()
{
    // Drains errors left by earlier GL calls, so the check at the end of this method reports only
    // what happened during set-up.
    while (gl::GetError() != GL_NO_ERROR) {
    }
    gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    gl::GenVertexArrays(1, &vao_);
    gl::BindVertexArray(vao_);
    gl::GenSamplers(kDrawnStages, samplers_);
    gl::FrontFace(GL_CCW);
    // The scissor test stays on for normal rendering, and BindTarget sets its box to the viewport.
    // Present switches it off for a while and must switch it on again.
    gl::Enable(GL_SCISSOR_TEST);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_STENCIL_TEST);
    gl::Disable(GL_DITHER);
    // Every presentation interval other than immediate is treated as one swap per retrace; Present
    // makes the same distinction when it paces frames.
    host::GLSetSwapInterval(parameters_.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);

    const FormatInfo* format = FindFormat(parameters_.BackBufferFormat);
    backBuffer_ = std::make_unique<Surface>(
        this, std::make_unique<SurfaceData>(this, parameters_.BackBufferWidth, parameters_.BackBufferHeight, *format),
        D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    // A zero framebuffer name means the back buffer cannot be rendered to, so creation fails here
    // and not at the first clear.
    if (!backBuffer_->Data().Framebuffer()) return false;
    target_ = backBuffer_.get();
    viewport_ = {0, 0, parameters_.BackBufferWidth, parameters_.BackBufferHeight, 0.0f, 1.0f};
    SetDefaultStates();
    return gl::GetError() == GL_NO_ERROR;
}

// Fills the CPU-side state arrays and makes no GL calls. It reads parameters_, so those must be in
// place first.
void Device::SetDefaultStates()
{
    DWORD* rs = renderStates_;
    rs[D3DRS_ZENABLE] = parameters_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_ALPHATESTENABLE] = FALSE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAREF] = 0;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_DITHERENABLE] = FALSE;
    rs[D3DRS_ALPHABLENDENABLE] = FALSE;
    rs[D3DRS_FOGENABLE] = FALSE;
    rs[D3DRS_SPECULARENABLE] = FALSE;
    rs[D3DRS_FOGCOLOR] = 0;
    rs[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
    rs[D3DRS_EDGEANTIALIAS] = FALSE;
    rs[D3DRS_STENCILENABLE] = FALSE;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_VERTEXBLEND] = D3DVBF_DISABLE;
    rs[D3DRS_CLIPPLANEENABLE] = 0;
    rs[D3DRS_SOFTWAREVERTEXPROCESSING] = TRUE;
    // States are plain DWORDs, so a float state is stored as its bit pattern, not as a converted
    // integer.
    rs[D3DRS_POINTSIZE] = 0x3F800000u;   // 1.0f
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_INDEXEDVERTEXBLENDENABLE] = FALSE;
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    for (DWORD s = 0; s < kStageCount; ++s) {
        DWORD* ts = stageStates_[s];
        // Only stage 0 starts enabled. A disabled colour operation ends the texture cascade, so
        // the later stages have no effect until they are set.
        ts[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the texture coordinate set of its own number by default: stage 2 uses
        // set 2.
        ts[D3DTSS_TEXCOORDINDEX] = s;
        ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        ts[D3DTSS_BORDERCOLOR] = 0;
        ts[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        ts[D3DTSS_MAXANISOTROPY] = 1;
        ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
}

void Device::ForgetFramebuffer(GLuint framebuffer)
{
    // GL may hand out a deleted framebuffer's name again. If the cache still held it, BindTarget
    // would take the new framebuffer for one already bound and skip the bind. Passing zero forgets
    // the cached name whatever it is.
    if (framebuffer == 0 || framebuffer == boundFramebuffer_) boundFramebuffer_ = ~GLuint(0);
}

// ---- Device status ----

HRESULT Device::TestCooperativeLevel()
{
    // The switch is set to fire once: it loses this device for good, and a device made
    // afterwards is not lost.
    if (!lost_ && host::Fault("DeviceLost")) lost_ = true;
    if (!lost_) return D3D_OK;
    // The first call after the loss answers that the device is lost, and later calls that it is
    // ready for a reset. lost_ is set only in this method, so Present and Clear notice a loss only
    // after it has been called.
    if (!lostReported_) {
        lostReported_ = true;
        return D3DERR_DEVICELOST;
    }
    return D3DERR_DEVICENOTRESET;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps)
{
    if (!caps) return D3DERR_INVALIDCALL;
    std::memset(caps, 0, sizeof *caps);
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = 0;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    // The size is capped at 4096 even if GL allows more: a GL limit of 16384 is reported as 4096,
    // one of 2048 stays 2048. CreateTexture checks against the GL limit itself, not this cap.
    long width = std::min<long>(maxTextureSize_, 4096);
    host::Fault("GetDeviceCaps.MaxTextureWidth", &width);
    // Read back after the call above, which was given the variable's address and may have changed
    // it. Height and aspect ratio follow the same value.
    caps->MaxTextureWidth = DWORD(width);
    caps->MaxTextureHeight = DWORD(width);
    caps->MaxTextureAspectRatio = DWORD(width);
    // The number of stages reported as usable is kDrawnStages, while the state setters accept
    // stages up to kStageCount, so an application may set states on stages beyond those reported.
    caps->MaxSimultaneousTextures = kDrawnStages;
    caps->MaxTextureBlendStages = kDrawnStages;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 255;
    caps->VertexShaderVersion = D3DVS_VERSION(1, 1);
    caps->MaxVertexShaderConst = kConstantCount;
    caps->PixelShaderVersion = 0;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFF;
    return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface)
{
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (backBuffer != 0) return D3DERR_INVALIDCALL;
    // The caller receives a counted reference and must release it.
    backBuffer_->AddRef();
    *surface = backBuffer_.get();
    return D3D_OK;
}

HRESULT Device::Present(const RECT*, const RECT*, HWND, const RGNDATA*)
{
    if (lost_) return D3DERR_DEVICELOST;
    SurfaceData& back = backBuffer_->Data();
    const GLuint source = back.Framebuffer();
    if (!source) return D3DERR_INVALIDCALL;
    const int bw = int(back.Width()), bh = int(back.Height());
    int ww = 0, wh = 0;
    host::GLDrawableSize(ww, wh);
    // With no usable window size, the back buffer's own size is used, which makes the copy one to
    // one and keeps the divisions below meaningful.
    if (ww <= 0 || wh <= 0) {
        ww = bw;
        wh = bh;
    }
    // The largest picture of the back buffer's aspect that fits, centred; the rest is bars.
    int dw = ww, dh = int((long long)ww * bh / bw);
    // The full window width is tried first, then the full height if the picture is too tall. A
    // 640x480 back buffer in a 1920x1080 window first gives 1920x1440; 1440 exceeds 1080, so it
    // becomes 1440x1080 with 240-pixel bars left and right. The products are taken in 64 bits to
    // avoid overflow.
    if (dh > wh) {
        dh = wh;
        dw = int((long long)wh * bw / bh);
    }
    const int dx = (ww - dw) / 2, dy = (wh - dh) / 2;

    // The frame's drawing into the back buffer is finished before the window is drawn from
    // it: without this, under load, the software renderer sometimes showed (and the capture
    // read) the back buffer as it was before the frame's clear and draws.
    gl::Finish();
    // GL applies the scissor box to clears and blits alike, and the colour mask to clears. Left as
    // they were, they could cut off the picture or leave old pixels in the bars.
    gl::Disable(GL_SCISSOR_TEST);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, ww, wh);
    gl::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, source);
    // D3D's top row is GL's row 0 in our framebuffers, the window's top is its last row.
    gl::BlitFramebuffer(0, 0, bw, bh, dx, dy + dh, dx + dw, dy, GL_COLOR_BUFFER_BIT,
                        dw == bw && dh == bh ? GL_NEAREST : GL_LINEAR);

    // Both pictures are read before the swap, because the window's back buffer has undefined
    // contents afterwards. The source framebuffer is still bound for reading, so it is read first.
    if (host::CapturingFrames()) {
        std::vector<std::uint32_t> backPixels(std::size_t(bw) * bh), windowPixels(std::size_t(ww) * wh);
        gl::PixelStorei(GL_PACK_ALIGNMENT, 4);
        gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
        gl::ReadPixels(0, 0, bw, bh, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, backPixels.data());
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl::ReadBuffer(GL_BACK);
        std::vector<std::uint32_t> rows(std::size_t(ww) * wh);
        gl::ReadPixels(0, 0, ww, wh, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
        // GL returns the window bottom row first, so the rows are reversed here. The back buffer
        // needs no such step, as its row 0 is already the top.
        for (int y = 0; y < wh; ++y)
            std::copy_n(&rows[std::size_t(wh - 1 - y) * ww], ww, &windowPixels[std::size_t(y) * ww]);
        // Alpha is forced to opaque in both copies, so whatever the targets hold in that channel
        // does not reach the stored frame.
        for (auto& p : backPixels) p |= 0xFF000000u;
        for (auto& p : windowPixels) p |= 0xFF000000u;
        host::StorePresentedFrame(bw, bh, backPixels.data(), ww, wh, windowPixels.data());
    }
    const std::int64_t beforeSwap = host::ClockNanoseconds();
    host::GLSwapMainWindow();
    gl::Enable(GL_SCISSOR_TEST);
    // The default framebuffer was bound above, so the cached name no longer matches GL and the
    // next BindTarget must bind again.
    boundFramebuffer_ = ~GLuint(0);

    if (parameters_.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE) {
        // Where the swap does not wait for the retrace, wait out the refresh period here,
        // so a frame loop paced by Present never spins a core. A swap that took a good part
        // of the period did wait, and needs no help.
        const std::int64_t period = host::RefreshPeriodNanoseconds();
        const std::int64_t now = host::ClockNanoseconds();
        const std::int64_t due = lastPresent_ + period;
        const bool swapWaited = now - beforeSwap > period / 2;
        // Take a period of 16 ms and a last present at 100. If a swap of 1 ms ends at 105, the
        // call sleeps until 116. A swap of 9 ms exceeds half the period and is taken to have
        // waited. Zero in lastPresent_ means nothing was presented yet.
        if (lastPresent_ != 0 && now < due && !swapWaited) {
            host::SleepUntilNanoseconds(due);
            // Storing the due time and not the actual wake-up time keeps small oversleeps from
            // adding up over many frames.
            lastPresent_ = due;
        } else {
            // A late frame restarts the schedule from now, so the following frames are not hurried
            // to catch up.
            lastPresent_ = now;
        }
    }
    return D3D_OK;
}

// ---- Resources ----

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture)
{
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const FormatInfo* info = FindFormat(format);
    if (!info || width == 0 || height == 0 || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    if (width > UINT(maxTextureSize_) || height > UINT(maxTextureSize_)) return D3DERR_INVALIDCALL;
    // Render targets are accepted in the default pool only.
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    // Counts the levels down to 1x1, halving each side and holding it at 1 once there. A 256x64
    // texture has 9 levels, since the longer side decides: 256, 128, 64, 32, 16, 8, 4, 2, 1.
    UINT full = 1;
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++full;
    // Zero asks for the full chain, and a request for more levels than exist is cut to the full
    // chain instead of failing.
    if (levels == 0 || levels > full) levels = full;
    *texture = new Texture(this, width, height, levels, usage, *info, pool);
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** vertexBuffer)
{
    if (!vertexBuffer) return D3DERR_INVALIDCALL;
    *vertexBuffer = nullptr;
    if (length == 0 || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    *vertexBuffer = new VertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8** indexBuffer)
{
    if (!indexBuffer) return D3DERR_INVALIDCALL;
    *indexBuffer = nullptr;
    if (length == 0 || pool > D3DPOOL_SYSTEMMEM || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    *indexBuffer = new IndexBuffer(this, length, usage, format, pool);
    return D3D_OK;
}

// ---- Targets, scenes, clears, viewports ----

HRESULT Device::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* newZStencil)
{
    auto* surface = dynamic_cast<Surface*>(renderTarget);
    // A null target fails the cast and is refused. So is any depth-stencil surface, as this device
    // renders without one.
    if (!surface || newZStencil) return D3DERR_INVALIDCALL;
    if (surface->Data().OwnerDevice() != this) return D3DERR_INVALIDCALL;
    // The new target is referenced before the old one is released, so setting the current target
    // again cannot destroy it. The back buffer is left out of the counting on both sides.
    if (surface != backBuffer_.get()) surface->AddRef();
    if (target_ && target_ != backBuffer_.get()) target_->Release();
    target_ = surface;
    boundFramebuffer_ = ~GLuint(0);
    // Changing the target resets the viewport to the whole surface, so a caller that wants a
    // smaller one must set it after this call.
    viewport_ = {0, 0, surface->Data().Width(), surface->Data().Height(), 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** renderTarget)
{
    if (!renderTarget) return D3DERR_INVALIDCALL;
    target_->AddRef();
    *renderTarget = target_;
    return D3D_OK;
}

HRESULT Device::BeginScene()
{
    // Scenes nest: render-to-surface opens one inside the frame's own.
    ++sceneDepth_;
    return D3D_OK;
}

HRESULT Device::EndScene()
{
    // An EndScene without a matching BeginScene is refused, which also keeps the unsigned depth
    // from wrapping below zero.
    if (sceneDepth_ == 0) return D3DERR_INVALIDCALL;
    --sceneDepth_;
    return D3D_OK;
}

// Makes GL draw into the current target. Only the framebuffer bind is cached; viewport and scissor
// are sent on each call, because SetViewport merely stores its values. Y needs no flipping, as row
// 0 is the top row in these framebuffers.
bool Device::BindTarget()
{
    const GLuint framebuffer = target_->Data().Framebuffer();
    if (!framebuffer) return false;
    if (framebuffer != boundFramebuffer_) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        boundFramebuffer_ = framebuffer;
    }
    gl::Viewport(GLint(viewport_.X), GLint(viewport_.Y), GLsizei(viewport_.Width), GLsizei(viewport_.Height));
    gl::Scissor(GLint(viewport_.X), GLint(viewport_.Y), GLsizei(viewport_.Width), GLsizei(viewport_.Height));
    return true;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD)
{
    if ((count && !rects) || (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return D3DERR_INVALIDCALL;
    if (!(flags & D3DCLEAR_TARGET)) return D3D_OK;
    // A lost device reports success without drawing; the caller learns of the loss from Present or
    // TestCooperativeLevel.
    if (lost_) return D3D_OK;
    if (!BindTarget()) return D3DERR_INVALIDCALL;
    // The colour as the target stores it, so 16-bit targets get D3D's truncation.
    const FormatInfo& format = target_->Data().Format();
    const DWORD packed = PackColor(format, color);
    BYTE bytes[4] = {};
    // Only as many bytes as one pixel takes are copied, two for R5G6B5, since UnpackColor reads a
    // pixel in its memory layout.
    std::memcpy(bytes, &packed, format.bytesPerPixel);
    const D3DCOLOR stored = UnpackColor(format, bytes);
    // GL clears obey the colour mask, so it is opened first; otherwise the write mask used for
    // drawing would hold channels back from the clear.
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::ClearColor(float((stored >> 16) & 0xFF) / 255.0f, float((stored >> 8) & 0xFF) / 255.0f,
                   float(stored & 0xFF) / 255.0f, float(stored >> 24) / 255.0f);
    const LONG vx0 = LONG(viewport_.X), vy0 = LONG(viewport_.Y);
    const LONG vx1 = vx0 + LONG(viewport_.Width), vy1 = vy0 + LONG(viewport_.Height);
    const D3DRECT whole{vx0, vy0, vx1, vy1};
    // No rectangles means the whole viewport, not the whole target.
    if (count == 0) {
        rects = &whole;
        count = 1;
    }
    for (DWORD i = 0; i < count; ++i) {
        // Each rectangle is cut to the viewport and cleared through the scissor box, because GL
        // clears ignore the viewport. With a 640x480 viewport, a rectangle from (600, 400) to
        // (700, 500) clears 40x80 pixels at (600, 400). An empty or inverted result is skipped.
        const LONG x0 = std::max(rects[i].x1, vx0), y0 = std::max(rects[i].y1, vy0);
        const LONG x1 = std::min(rects[i].x2, vx1), y1 = std::min(rects[i].y2, vy1);
        if (x0 >= x1 || y0 >= y1) continue;
        gl::Scissor(x0, y0, x1 - x0, y1 - y0);
        gl::Clear(GL_COLOR_BUFFER_BIT);
    }
    // The last rectangle is still in the scissor box, so it is set back to the viewport for
    // whatever is drawn next.
    gl::Scissor(GLint(viewport_.X), GLint(viewport_.Y), GLsizei(viewport_.Width), GLsizei(viewport_.Height));
    const DWORD mask = renderStates_[D3DRS_COLORWRITEENABLE];
    gl::ColorMask(mask & 4 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 1 ? GL_TRUE : GL_FALSE,
                  mask & 8 ? GL_TRUE : GL_FALSE);
    target_->Data().MarkGpuWritten();
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport)
{
    if (!viewport) return D3DERR_INVALIDCALL;
    const UINT w = target_->Data().Width(), h = target_->Data().Height();
    // Checking X and Y first keeps the subtractions from wrapping, and subtracting avoids an
    // overflow that X + Width could have. On a 640-wide target, X 600 with Width 50 fails because
    // only 40 columns remain.
    if (viewport->X > w || viewport->Y > h || viewport->Width > w - viewport->X || viewport->Height > h - viewport->Y)
        return D3DERR_INVALIDCALL;
    viewport_ = *viewport;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport)
{
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = viewport_;
    return D3D_OK;
}

// ---- States and state blocks ----

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (DWORD(state) >= kRenderStateCount) return D3DERR_INVALIDCALL;
    // While a block is recorded the value goes only there, so GetRenderState still returns the
    // live value. Setting a state twice keeps the last value.
    if (recording_) recording_->renderStates[state] = value;
    else ApplyRenderState(state, value);
    return D3D_OK;
}

void Device::ApplyRenderState(DWORD state, DWORD value) { renderStates_[state] = value; }

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || DWORD(state) >= kRenderStateCount) return D3DERR_INVALIDCALL;
    *value = renderStates_[state];
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture)
{
    if (!texture || stage >= kStageCount) return D3DERR_INVALIDCALL;
    *texture = textures_[stage];
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    if (stage >= kStageCount) return D3DERR_INVALIDCALL;
    // Null passes and unbinds the stage; any other object must be a Texture of this
    // implementation.
    if (texture && !dynamic_cast<Texture*>(texture)) return D3DERR_INVALIDCALL;
    if (recording_) recording_->SetTexture(stage, texture);
    else ApplyTexture(stage, texture);
    return D3D_OK;
}

void Device::ApplyTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    // Referenced before the old one is released, so binding the texture already on this stage
    // cannot destroy it.
    if (texture) texture->AddRef();
    if (textures_[stage]) textures_[stage]->Release();
    textures_[stage] = texture;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!value || stage >= kStageCount || DWORD(type) >= kStageStateCount) return D3DERR_INVALIDCALL;
    *value = stageStates_[stage][type];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= kStageCount || DWORD(type) >= kStageStateCount) return D3DERR_INVALIDCALL;
    if (recording_) recording_->stageStates[{stage, DWORD(type)}] = value;
    else ApplyStageState(stage, type, value);
    return D3D_OK;
}

void Device::ApplyStageState(DWORD stage, DWORD type, DWORD value) { stageStates_[stage][type] = value; }

HRESULT Device::BeginStateBlock()
{
    // Recordings do not nest: a second begin fails and leaves the first one running.
    if (recording_) return D3DERR_INVALIDCALL;
    recording_ = std::make_unique<StateBlock>();
    return D3D_OK;
}

HRESULT Device::EndStateBlock(DWORD* token)
{
    if (!token || !recording_) return D3DERR_INVALIDCALL;
    const DWORD id = nextBlock_++;
    // Moving the block out leaves recording_ null, and that is what ends the recording and sends
    // the setters back to the live state.
    blocks_[id] = std::move(recording_);
    *token = id;
    return D3D_OK;
}

HRESULT Device::ApplyStateBlock(DWORD token)
{
    auto it = blocks_.find(token);
    // Refused while recording, as the block is written straight to the live state and would bypass
    // the recording.
    if (it == blocks_.end() || recording_) return D3DERR_INVALIDCALL;
    const StateBlock& b = *it->second;
    for (const auto& [state, value] : b.renderStates) ApplyRenderState(state, value);
    for (const auto& [key, value] : b.stageStates) ApplyStageState(key.first, key.second, value);
    for (const auto& [stage, texture] : b.textures) ApplyTexture(stage, texture);
    // Zero is a possible handle value, so a separate flag tells whether the block recorded a
    // vertex shader at all.
    if (b.hasVertexShader) vertexShader_ = b.vertexShader;
    return D3D_OK;
}

// Refreshes a block with the current live values, but only for the states it already contains; the
// set of states was fixed when it was recorded.
HRESULT Device::CaptureStateBlock(DWORD token)
{
    auto it = blocks_.find(token);
    if (it == blocks_.end() || recording_) return D3DERR_INVALIDCALL;
    StateBlock& b = *it->second;
    for (auto& [state, value] : b.renderStates) value = renderStates_[state];
    for (auto& [key, value] : b.stageStates) value = stageStates_[key.first][key.second];
    // SetTexture finds the existing key and replaces its value without inserting, so the map can
    // be changed during this loop. It also keeps the reference counts right.
    for (auto& entry : b.textures) b.SetTexture(entry.first, textures_[entry.first]);
    if (b.hasVertexShader) b.vertexShader = vertexShader_;
    return D3D_OK;
}

HRESULT Device::DeleteStateBlock(DWORD token)
{
    // Erasing the block releases its texture references through the StateBlock destructor. An
    // unknown token erases nothing and is reported as an error.
    if (recording_ || !blocks_.erase(token)) return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// ---- Vertex shaders and streams ----

HRESULT Device::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD)
{
    if (!handle || !declaration) return D3DERR_INVALIDCALL;
    *handle = 0;
    auto shader = std::make_unique<VertexShader>();
    if (FAILED(ParseVertexDeclaration(declaration, shader->code))) return D3DERR_INVALIDCALL;
    // Without a function the declaration alone would need the fixed-function transform,
    // which this device does not offer.
    if (!function || FAILED(TranslateVertexShader(function, shader->code))) return D3DERR_INVALIDCALL;
    // Odd handles: an FVF code is always even, so SetVertexShader tells the two apart.
    const DWORD id = (nextShader_++ << 1) | 1u;
    // Stored only after both declaration and function were accepted, so a failed call leaves no
    // entry and a zero handle.
    shaders_[id] = std::move(shader);
    *handle = id;
    return D3D_OK;
}

HRESULT Device::SetVertexShader(DWORD handle)
{
    // Odd handles must name an existing shader. Even ones are taken as FVF codes without a check,
    // and so is zero.
    if ((handle & 1u) && !shaders_.count(handle)) return D3DERR_INVALIDCALL;
    if (recording_) {
        recording_->hasVertexShader = true;
        recording_->vertexShader = handle;
    } else {
        vertexShader_ = handle;
    }
    return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* handle)
{
    if (!handle) return D3DERR_INVALIDCALL;
    *handle = vertexShader_;
    return D3D_OK;
}

HRESULT Device::DeleteVertexShader(DWORD handle)
{
    if (!(handle & 1u) || !shaders_.erase(handle)) return D3DERR_INVALIDCALL;
    // Linked programs built from this shader go with it. The key's shader flag is checked as well
    // as its vertex value, so programs keyed on something other than a shader handle stay.
    for (auto it = programs_.begin(); it != programs_.end();) {
        if (it->first.shader && it->first.vertex == handle) {
            // GL may reuse the program name, so the cached one is forgotten; otherwise a later
            // program with the same name would seem to be in use already.
            if (usedProgram_ == it->second.id) usedProgram_ = ~GLuint(0);
            gl::DeleteProgram(it->second.id);
            it = programs_.erase(it);
        } else {
            ++it;
        }
    }
    if (vertexShader_ == handle) vertexShader_ = 0;
    return D3D_OK;
}

HRESULT Device::SetVertexShaderConstant(DWORD reg, const void* constantData, DWORD constantCount)
{
    // The range is tested by subtraction, after reg is known to be in range, so a huge count
    // cannot wrap past the check. A register is four floats, hence 16 bytes each.
    if (!constantData || reg >= kConstantCount || constantCount > kConstantCount - reg) return D3DERR_INVALIDCALL;
    std::memcpy(constants_[reg], constantData, std::size_t(constantCount) * 16);
    // The version changes with every successful write, even when the values are the same, so a
    // copy made at an older version can be recognised as out of date.
    ++constantsVersion_;
    return D3D_OK;
}

HRESULT Device::GetVertexShaderConstant(DWORD reg, void* constantData, DWORD constantCount)
{
    if (!constantData || reg >= kConstantCount || constantCount > kConstantCount - reg) return D3DERR_INVALIDCALL;
    std::memcpy(constantData, constants_[reg], std::size_t(constantCount) * 16);
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* streamData, UINT stride)
{
    if (streamNumber != 0) return D3DERR_INVALIDCALL;
    auto* vb = static_cast<VertexBuffer*>(streamData);
    // Taking the new reference first makes it harmless to set the same buffer again; null unbinds
    // the stream.
    if (vb) vb->AddRef();
    if (stream_) stream_->Release();
    stream_ = vb;
    streamStride_ = stride;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8** streamData, UINT* stride)
{
    if (streamNumber != 0 || !streamData || !stride) return D3DERR_INVALIDCALL;
    *streamData = stream_;
    if (stream_) stream_->AddRef();
    *stride = streamStride_;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* indexData, UINT baseVertexIndex)
{
    auto* ib = static_cast<IndexBuffer*>(indexData);
    if (ib) ib->AddRef();
    if (indices_) indices_->Release();
    indices_ = ib;
    // The base vertex is stored along with the index buffer and handed back by GetIndices, so
    // changing it means calling SetIndices again.
    baseVertex_ = baseVertexIndex;
    return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer8** indexData, UINT* baseVertexIndex)
{
    if (!indexData || !baseVertexIndex) return D3DERR_INVALIDCALL;
    *indexData = indices_;
    // The caller owns the added reference. With nothing bound it gets null and has nothing to
    // release.
    if (indices_) indices_->AddRef();
    *baseVertexIndex = baseVertex_;
    return D3D_OK;
}

}  // namespace d3d8
