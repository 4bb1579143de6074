// The core frame of the game at each resolution (the bars cleared, the camera step, the six
// faces, present, through the engine and the device) beside a bare GL draw of the same frame:
// the engine's own face textures, mesh and matrices, the same clears, the same swap interval
// and the same present path. The bare draw has a GL context of its own on the same window, so
// that neither side disturbs the other's state; the two take turns frame by frame. Before any
// figure, one frame of each is read back and compared pixel by pixel. Prints the time per
// frame of each and their ratio.
#include "bare_gl_cube.h"
#include "core/globals.h"
#include "platform/d3d8/gl_functions.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/host/host.h"
#include "platform/host/test_controls.h"
#include "script/cube_func.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

QDX9_Cube_func Quest_3D;

namespace {

using namespace d3d8;
constexpr int kWarmUp = 10, kFrames = 120;
// The mesh's vertex: position, normal, texture coordinates.
constexpr UINT kStride = 32, kTexOffset = 24;

// The frame of QDX9_Cube_Core::RenderScene and Present in plain GL calls, over copies of the
// engine's textures and mesh, in a context of its own.
class BareFrame {
public:
    bool Init(SDL_Window* window, int swapInterval);
    void Draw(const D3DXMATRIX& wvp);
    std::vector<std::uint32_t> ReadBack() const;
    void Release();

    SDL_GLContext context = nullptr;

private:
    int width_ = 0, height_ = 0;
    GLuint target_ = 0, framebuffer_ = 0, faces_[6] = {}, vao_ = 0, buffers_[2] = {}, program_ = 0;
    GLint matrix_ = -1, halfPixel_ = -1;
    QScreenLayoutStruct layout_{};
};

bool BareFrame::Init(SDL_Window* window, int swapInterval)
{
    QDX9_Cube_Core& core = Quest_3D;
    layout_ = *core.pLayout;
    D3DSURFACE_DESC back{};
    IDirect3DSurface8* backSurface = nullptr;
    if (FAILED(Glb::g_d3d_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backSurface))) return false;
    backSurface->GetDesc(&back);
    backSurface->Release();
    width_ = int(back.Width);
    height_ = int(back.Height);

    // What the bare side copies, read through the engine's device before its context is left.
    std::vector<std::uint32_t> pixels[6];
    UINT faceWidth[6] = {}, faceHeight[6] = {};
    for (int f = 0; f < 6; ++f) {
        IDirect3DTexture8* texture = core.Env_Cube.textures[f].Get_Texture();
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT lr{};
        if (!texture || FAILED(texture->GetLevelDesc(0, &desc))) return false;
        if (desc.Format != D3DFMT_X8R8G8B8 && desc.Format != D3DFMT_A8R8G8B8) {
            std::fprintf(stderr, "face %d: format %d is not a 32-bit one\n", f, int(desc.Format));
            return false;
        }
        if (FAILED(texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY))) return false;
        faceWidth[f] = desc.Width;
        faceHeight[f] = desc.Height;
        pixels[f].resize(std::size_t(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch);
            for (UINT x = 0; x < desc.Width; ++x)
                pixels[f][std::size_t(y) * desc.Width + x] = desc.Format == D3DFMT_X8R8G8B8 ? row[x] | 0xFF000000u : row[x];
        }
        texture->UnlockRect(0);
    }
    if (core.Env_Cube.mesh.stride != kStride) {
        std::fprintf(stderr, "mesh stride %u, %u expected\n", core.Env_Cube.mesh.stride, kStride);
        return false;
    }
    std::vector<BYTE> vertices, indices;
    for (int k = 0; k < 2; ++k) {
        BYTE* p = nullptr;
        UINT size = 0;
        if (k == 0) {
            D3DVERTEXBUFFER_DESC desc{};
            IDirect3DVertexBuffer8* vb = core.Env_Cube.mesh.vertexBuffer;
            if (!vb || FAILED(vb->GetDesc(&desc)) || FAILED(vb->Lock(0, 0, &p, D3DLOCK_READONLY))) return false;
            size = desc.Size;
            vertices.assign(p, p + size);
            vb->Unlock();
        } else {
            D3DINDEXBUFFER_DESC desc{};
            IDirect3DIndexBuffer8* ib = core.Env_Cube.mesh.indexBuffer;
            if (!ib || FAILED(ib->GetDesc(&desc)) || desc.Format != D3DFMT_INDEX16 ||
                FAILED(ib->Lock(0, 0, &p, D3DLOCK_READONLY)))
                return false;
            size = desc.Size;
            indices.assign(p, p + size);
            ib->Unlock();
        }
    }

    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "no second GL context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetSwapInterval(swapInterval);

    bench::MakeTarget(width_, height_, target_, framebuffer_);
    gl::GenTextures(6, faces_);
    for (int f = 0; f < 6; ++f) {
        gl::BindTexture(GL_TEXTURE_2D, faces_[f]);
        bench::UploadFace(int(faceWidth[f]), int(faceHeight[f]), pixels[f].data());
    }
    gl::GenVertexArrays(1, &vao_);
    gl::BindVertexArray(vao_);
    gl::GenBuffers(2, buffers_);
    gl::BindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size()), vertices.data(), GL_STATIC_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size()), indices.data(), GL_STATIC_DRAW);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(std::uintptr_t(kTexOffset)));
    gl::EnableVertexAttribArray(0);
    gl::EnableVertexAttribArray(1);
    // D3D clip space to GL's as the device takes it: y down the target, z over 0..w, pixel
    // centres half a pixel off.
    program_ = bench::FaceProgram("#version 330 core\nlayout(location=0) in vec3 p;\nlayout(location=1) in vec2 t;\n"
                                  "uniform vec4 m[4];\nuniform vec2 h;\nout vec2 uv;\n"
                                  "void main() { vec4 v = vec4(p, 1.0);\n"
                                  "vec4 o = vec4(dot(v, m[0]), dot(v, m[1]), dot(v, m[2]), dot(v, m[3]));\n"
                                  "gl_Position = vec4(o.x + o.w * h.x, -o.y + o.w * h.y, 2.0 * o.z - o.w, o.w);\n"
                                  "uv = t; }\n");
    matrix_ = gl::GetUniformLocation(program_, "m");
    halfPixel_ = gl::GetUniformLocation(program_, "h");
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_DITHER);
    gl::Enable(GL_SCISSOR_TEST);
    return gl::GetError() == GL_NO_ERROR;
}

void BareFrame::Draw(const D3DXMATRIX& wvp)
{
    // The four bars, each cleared by itself as the device clears a rectangle.
    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    const D3DVIEWPORT8& full = layout_.ViewportFull;
    gl::Viewport(GLint(full.X), GLint(full.Y), GLsizei(full.Width), GLsizei(full.Height));
    gl::ClearColor(0, 0, 0, 0);
    for (const RECT* r : {&layout_.BarTop, &layout_.BarBottom, &layout_.StripLeft, &layout_.StripRight}) {
        const LONG x0 = std::max(r->left, LONG(full.X)), y0 = std::max(r->top, LONG(full.Y));
        const LONG x1 = std::min(r->right, LONG(full.X + full.Width)), y1 = std::min(r->bottom, LONG(full.Y + full.Height));
        if (x0 >= x1 || y0 >= y1) continue;
        gl::Scissor(x0, y0, x1 - x0, y1 - y0);
        gl::Clear(GL_COLOR_BUFFER_BIT);
    }
    const D3DVIEWPORT8& band = layout_.ViewportPicture;
    gl::Viewport(GLint(band.X), GLint(band.Y), GLsizei(band.Width), GLsizei(band.Height));
    gl::Scissor(GLint(band.X), GLint(band.Y), GLsizei(band.Width), GLsizei(band.Height));
    gl::Uniform4fv(matrix_, 4, &wvp.m[0][0]);
    gl::Uniform2f(halfPixel_, 1.0f / float(std::max<DWORD>(band.Width, 1)), 1.0f / float(std::max<DWORD>(band.Height, 1)));
    for (int f = 0; f < 6; ++f) {
        gl::BindTexture(GL_TEXTURE_2D, faces_[f]);
        gl::DrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, reinterpret_cast<void*>(std::uintptr_t(12 * f)), 0);
    }

    // Present: the largest picture of the back buffer's aspect that fits the window, centred.
    int ww = 0, wh = 0;
    host::GLDrawableSize(ww, wh);
    if (ww <= 0 || wh <= 0) {
        ww = width_;
        wh = height_;
    }
    int dw = ww, dh = int((long long)ww * height_ / width_);
    if (dh > wh) {
        dh = wh;
        dw = int((long long)wh * width_ / height_);
    }
    const int dx = (ww - dw) / 2, dy = (wh - dh) / 2;
    gl::Disable(GL_SCISSOR_TEST);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, ww, wh);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl::BlitFramebuffer(0, 0, width_, height_, dx, dy + dh, dx + dw, dy, GL_COLOR_BUFFER_BIT,
                        dw == width_ && dh == height_ ? GL_NEAREST : GL_LINEAR);
    host::GLSwapMainWindow();
    gl::Enable(GL_SCISSOR_TEST);
}

// The back buffer, top row first, as A8R8G8B8 words with the alpha set.
std::vector<std::uint32_t> BareFrame::ReadBack() const
{
    std::vector<std::uint32_t> pixels(std::size_t(width_) * height_);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl::ReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    for (auto& p : pixels) p |= 0xFF000000u;
    return pixels;
}

void BareFrame::Release()
{
    gl::DeleteProgram(program_);
    gl::DeleteBuffers(2, buffers_);
    gl::DeleteVertexArrays(1, &vao_);
    gl::DeleteTextures(6, faces_);
    gl::DeleteTextures(1, &target_);
    gl::DeleteFramebuffers(1, &framebuffer_);
    SDL_GL_DeleteContext(context);
    context = nullptr;
}

// One engine frame: what the frame loop runs for a panorama, without the cursor (the bare
// draw has none).
void EngineFrame()
{
    IDirect3DDevice8* device = Glb::g_d3d_device;
    Glb::Speed_X = 5.0;  // keep the view turning
    device->BeginScene();
    Quest_3D.QDX9_Cube_Core::RenderScene();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

// The pixels of the picture band (the viewport the faces are drawn in; rows outside the bars
// and the band are drawn by neither side each frame), top row first.
std::vector<std::uint32_t> Band(const std::vector<std::uint32_t>& pixels, int width)
{
    const D3DVIEWPORT8& band = Quest_3D.pLayout->ViewportPicture;
    std::vector<std::uint32_t> out;
    for (DWORD y = band.Y; y < band.Y + band.Height; ++y)
        for (DWORD x = band.X; x < band.X + band.Width; ++x) {
            const std::size_t at = std::size_t(y) * std::size_t(width) + x;
            out.push_back(at < pixels.size() ? pixels[at] | 0xFF000000u : 0);
        }
    return out;
}

// The number of pixels whose colours differ.
int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    int count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
    return count + int(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// Share of the pixels that are not black.
double Lit(const std::vector<std::uint32_t>& pixels)
{
    std::size_t lit = 0;
    for (std::uint32_t p : pixels) lit += (p & 0xFFFFFFu) != 0;
    return pixels.empty() ? 0 : double(lit) / double(pixels.size());
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/velm-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return 1;
    std::string make = std::string(VELM_BINARY_DIR) + "/tools/velm-demo-gen global " + dir;
    if (std::system(make.c_str()) != 0 || chdir(dir) != 0) {
        std::fprintf(stderr, "cannot prepare %s\n", dir);
        return 1;
    }
    std::snprintf(Glb::LogFileName, sizeof Glb::LogFileName, "%s/dump.log", dir);
    // Present paces to the display by sleeping; under the test clock it does not, so the
    // figures are the drawing alone.
    host::test::UseManualClock(true);
    if (!Quest_3D.CreateAppWindow(2)) return 1;
    std::printf("core frame: bars cleared, camera step, six faces, present (%d frames a mode, the two sides in turn)\n",
                kFrames);
    std::printf("  %-10s %9s %12s %12s %8s\n", "mode", "band lit", "engine ms", "bare GL ms", "ratio");
    int status = 0;
    for (int mode = 0; mode < 5 && status == 0; ++mode) {
        Glb::ResolutionNum = mode;
        Glb::ScreenBitsNum = 1;
        if (!Quest_3D.CreateDirect3D() || !Quest_3D.InitDirect3DDevice(mode, 1)) {
            std::fprintf(stderr, "no device for mode %d\n", mode);
            return 1;
        }
        Quest_3D.QDX9_Cube_Core::Init();
        // The matrices as the start-up's warm-up pass sets them.
        Quest_3D.WarmUpRender();
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        SDL_GLContext engineContext = SDL_GL_GetCurrentContext();
        BareFrame bare;
        if (!bare.Init(window, SDL_GL_GetSwapInterval())) {
            std::fprintf(stderr, "no bare draw for mode %d\n", mode);
            return 1;
        }
        SDL_GL_MakeCurrent(window, engineContext);

        // Both sides draw the same frame before anything is timed.
        host::test::CaptureFrames(true);
        EngineFrame();
        host::test::Frame engineBack;
        const bool captured = host::test::TakePresentedFrame(engineBack);
        host::test::CaptureFrames(false);
        SDL_GL_MakeCurrent(window, bare.context);
        bare.Draw(Glb::matWVP);
        const std::vector<std::uint32_t> engineBand = Band(engineBack.pixels, engineBack.width);
        const std::vector<std::uint32_t> bareBand = Band(bare.ReadBack(), int(Glb::ScreenWidths[mode]));
        const int differing = captured ? Differing(engineBand, bareBand) : -1;
        const double lit = Lit(engineBand);
        // The faces fill the band: an empty frame (matrices never set) would be black.
        if (!captured || differing != 0 || lit < 0.9) {
            std::fprintf(stderr, "mode %d: the two sides drew different frames (%d pixels differ, %.0f%% lit)\n", mode,
                         differing, lit * 100);
            status = 1;
        }

        double engineSeconds = 0, bareSeconds = 0;
        for (int frame = 0; frame < kWarmUp + kFrames && status == 0; ++frame) {
            SDL_GL_MakeCurrent(window, engineContext);
            const auto e0 = std::chrono::steady_clock::now();
            EngineFrame();
            gl::Finish();
            const auto e1 = std::chrono::steady_clock::now();
            SDL_GL_MakeCurrent(window, bare.context);
            const auto b0 = std::chrono::steady_clock::now();
            bare.Draw(Glb::matWVP);
            gl::Finish();
            const auto b1 = std::chrono::steady_clock::now();
            if (frame >= kWarmUp) {
                engineSeconds += bench::Seconds(e0, e1);
                bareSeconds += bench::Seconds(b0, b1);
            }
        }
        bare.Release();
        SDL_GL_MakeCurrent(window, engineContext);
        Quest_3D.QDX9_Cube_Core::Release();
        if (status == 0) {
            const double engine = engineSeconds / kFrames, plain = bareSeconds / kFrames;
            std::printf("  %4dx%-5d %8.0f%% %12.3f %12.3f %8.2f\n", int(Glb::ScreenWidths[mode]),
                        int(Glb::ScreenHeights[mode]), lit * 100, engine * 1e3, plain * 1e3,
                        plain > 0 ? engine / plain : 0.0);
        }
    }
    DestroyWindow(Glb::hWnd);
    // What the main object logs as it goes at exit has nowhere else to go once the folder is removed.
    std::snprintf(Glb::LogFileName, sizeof Glb::LogFileName, "/dev/null");
    std::string clean = std::string("rm -rf ") + dir;
    return std::system(clean.c_str()) == 0 ? status : 1;
}
