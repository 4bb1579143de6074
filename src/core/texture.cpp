#include "core/texture.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/pack/mem_file_map.h"
#include "core/pack/pack_scene_files.h"
#include "platform/d3dx8/d3dx8.h"

#include <cstdint>
#include <cstring>

namespace {

// The log line of a texture creation error that the loaders name, or null.
const char* ErrorLine(HRESULT hr)
{
    switch (hr) {
    case D3DERR_NOTAVAILABLE: return "D3DERR_NOTAVAILABLE\n";
    case D3DERR_OUTOFVIDEOMEMORY: return "D3DERR_OUTOFVIDEOMEMORY\n";
    case D3DERR_INVALIDCALL: return "D3DERR_INVALIDCALL\n";
    case D3DXERR_INVALIDDATA: return "D3DXERR_INVALIDDATA\n";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY\n";
    default: return nullptr;
    }
}

}  // namespace

QTexture::~QTexture()
{
    QTexture::Release();
}

void QTexture::Release()
{
    if (m_d3d_texture) {
        m_d3d_texture->Release();
        m_d3d_texture = nullptr;
    }
}

void QTexture::Remember(const char* from, UINT w, UINT h)
{
    width = int(w);
    height = int(h);
    std::strncpy(path, from, sizeof path - 1);
    path[sizeof path - 1] = 0;
}

int QTexture::Load(const char* file, D3DFORMAT format, int mode)
{
    Release();
    D3DXIMAGE_INFO info{};
    if (mode == 1) {
        HRESULT hr = D3DXCreateTextureFromFileExA(Glb::g_d3d_device, file, D3DX_DEFAULT, D3DX_DEFAULT, 1,
                                                  D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, D3DX_FILTER_NONE,
                                                  D3DX_FILTER_NONE, 0, &info, nullptr, &m_d3d_texture);
        if (FAILED(hr)) {
            m_d3d_texture = nullptr;
            WriteLog("CTexture::Load(): Failed D3DXCreateTextureFromFileEx(%s)\n", file);
            const char* line = ErrorLine(hr);
            WriteLog("%s", line ? line : "default Error!!!\n");
            return 0;
        }
        Remember(file, info.Width, info.Height);
        return 1;
    }

    QMemFileMapClass map(file);
    if (!map.Get_ptr()) {
        WriteLog("CTexture::Load(%s): Failed !MemFileMap.ptr!\n", file);
        return 0;
    }
    HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(Glb::g_d3d_device, map.Get_ptr(), map.GetSize(), D3DX_DEFAULT,
                                                     D3DX_DEFAULT, 1, 0, format, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                     D3DX_FILTER_NONE, 0, &info, nullptr, &m_d3d_texture);
    if (FAILED(hr)) {
        m_d3d_texture = nullptr;
        WriteLog("QTexture::Load(): Failed D3DXCreateTextureFromFileInMemoryEx(%s)\n", file);
        return 0;
    }
    Remember(file, info.Width, info.Height);
    return 1;
}

int QTexture::LoadManaged(const char* file, D3DFORMAT format, const char* name)
{
    Release();
    QMemFileMapClass map(file);
    if (!map.Get_ptr()) {
        WriteLog("QTexture::%s(%s): Error !MemFileMap.Get_ptr()!\n", name, file);
        return 0;
    }
    D3DXIMAGE_INFO info{};
    HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(Glb::g_d3d_device, map.Get_ptr(), map.GetSize(), D3DX_DEFAULT,
                                                     D3DX_DEFAULT, 1, 0, format, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                     D3DX_FILTER_NONE, 0, &info, nullptr, &m_d3d_texture);
    if (FAILED(hr)) {
        m_d3d_texture = nullptr;
        if (const char* line = ErrorLine(hr)) WriteLog("%s", line);
        if (format == D3DFMT_X8R8G8B8)
            WriteLog("QTexture::Load_X8R8G8B8():Failed D3DXCreateTextureFromFileInMemoryEx(%s)\n", file);
        else
            WriteLog("QTexture::Load_A8R8G8B8(): Failed D3DXCreateTextureFromFileInMemoryEx(%s)\n", file);
        return 0;
    }
    Remember(file, info.Width, info.Height);
    return 1;
}

int QTexture::Load_X8R8G8B8(const char* file) { return LoadManaged(file, D3DFMT_X8R8G8B8, "Load_X8R8G8B8"); }

int QTexture::Load_A8R8G8B8(const char* file) { return LoadManaged(file, D3DFMT_A8R8G8B8, "Load_A8R8G8B8"); }

int QTexture::LoadFile(const char* file, QPackSceneFiles* pack)
{
    // A texture that failed to load has nothing to load into: the same answer as a
    // surface that cannot be had, instead of a call through a null texture.
    IDirect3DSurface8* surface = nullptr;
    if (!m_d3d_texture || FAILED(m_d3d_texture->GetSurfaceLevel(0, &surface))) {
        WriteLog("QTexture::LoadFile(%s): Error m_d3d_texture->GetSurfaceLevel()!\n", file);
        return 0;
    }
    int result = 0;
    if (pack && pack->dwNumFiles != 0) {
        const BYTE* data = pack->GetMemPtr4File(file);
        DWORD size = data ? pack->GetSize4File(data) : 0;
        if (!data) {
            WriteLog("QTexture::LoadFile(): Error!: [PACKED] GetMemPtr4File(%s)==NULL!\n", file);
        } else if (size == 0) {
            WriteLog("QTexture::LoadFile(): Error!: [PACKED] GetSize4File(%s)==0!\n", file);
        } else if (FAILED(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, data, size, nullptr,
                                                          D3DX_FILTER_NONE, 0, nullptr))) {
            WriteLog("QTexture::LoadFile(%s): Error [PACKED] D3DXLoadSurfaceFromFileInMemory()\n", file);
        } else {
            result = 1;
        }
    } else {
        QMemFileMapClass map(file);
        if (!map.Get_ptr()) {
            WriteLog("QTexture::LoadFile(%s): Error !MemFileMap.Get_ptr()!\n", file);
        } else if (FAILED(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, map.Get_ptr(), map.GetSize(),
                                                          nullptr, D3DX_FILTER_NONE, 0, nullptr))) {
            WriteLog("QTexture::LoadFile(%s): Error D3DXLoadSurfaceFromFileInMemory()\n", file);
        } else {
            result = 1;
        }
    }
    surface->Release();
    if (result) {
        std::strncpy(path, file, sizeof path - 1);
        path[sizeof path - 1] = 0;
    }
    return result;
}

// ---- A rectangle of a texture zeroed ----

void ClearTextureRect(IDirect3DTexture8* texture, RECT rect)
{
    if (!texture) return;
    D3DSURFACE_DESC desc{};
    if (FAILED(texture->GetLevelDesc(0, &desc))) return;
    const LONG width = rect.right - rect.left;
    LONG words = 0;
    switch (desc.Format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8: words = width; break;
    case D3DFMT_R8G8B8: words = width * 3 / 4; break;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5: words = width / 2; break;
    default: return;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, &rect, 0))) return;
    auto* row = static_cast<std::uint8_t*>(locked.pBits);
    for (LONG y = rect.top; y < rect.bottom; ++y, row += locked.Pitch)
        if (words > 0) std::memset(row, 0, std::size_t(words) * 4);
    texture->UnlockRect(0);
}
