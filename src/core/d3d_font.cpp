#include "core/d3d_font.h"

#include "core/log.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/win32/crt_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct FontVertex {
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};
constexpr DWORD kFontFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT kMaxVertices = 300;

void Put(FontVertex*& v, float x, float y, DWORD colour, float u, float tv)
{
    *v++ = FontVertex{x, y, 0.9f, 1.0f, colour, u, tv};
}

// A measured size in whole pixels, truncated. Coordinates read from a damaged file can
// make it huge or not a number: those give the largest size, or 0.
LONG WholePixels(float size)
{
    if (!(size == size)) return 0;
    if (size >= 2147483647.0f) return 2147483647;
    if (size <= -2147483648.0f) return -2147483647 - 1;
    return LONG(size);
}

}  // namespace

CD3DFont::CD3DFont(const char* name, DWORD height, DWORD flags) : m_dwFontHeight(height), m_dwFontFlags(flags)
{
    std::strncpy(m_strFontName, name, sizeof m_strFontName - 1);
}

CD3DFont::~CD3DFont()
{
    Release();
}

void CD3DFont::Release()
{
    InvalidateDeviceObjects();
    DeleteDeviceObjects();
}

HRESULT CD3DFont::InitDeviceObjects(IDirect3DDevice8* device, const char* path)
{
    m_pd3dDevice = device;
    m_fTextScale = 1.0f;
    m_dwTexWidth = 512;
    m_dwTexHeight = 256;
    D3DCAPS8 caps{};
    if (device && SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth < m_dwTexWidth &&
        caps.MaxTextureWidth > 0) {
        m_fTextScale = float(caps.MaxTextureWidth) / float(m_dwTexWidth);
        m_dwTexWidth = m_dwTexHeight = caps.MaxTextureWidth;
    }
    if (!device) return E_FAIL;
    HRESULT hr = device->CreateTexture(m_dwTexWidth, m_dwTexHeight, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                                       &m_pTexture);
    if (FAILED(hr)) {
        m_pTexture = nullptr;
        return hr;
    }
    Load(path);
    return S_OK;
}

void CD3DFont::DelNewLines(char* text)
{
    char* out = text;
    for (char* in = text; *in; ++in)
        if (*in != '\n') *out++ = *in;
    *out = 0;
}

int CD3DFont::Load(const char* path)
{
    char cwd[257] = {};
    if (!crt::_getcwd(cwd, 256)) cwd[0] = 0;
    std::string dds = std::string(cwd) + path + ".dds";
    std::string cds = std::string(cwd) + path + ".cds";

    IDirect3DSurface8* surface = nullptr;
    if (!m_pTexture || FAILED(m_pTexture->GetSurfaceLevel(0, &surface))) {
        WriteLog("CD3DFont::Load(): Error m_pTexture->GetSurfaceLevel()!\n");
        return 0;
    }
    if (FAILED(D3DXLoadSurfaceFromFileA(surface, nullptr, nullptr, dds.c_str(), nullptr, D3DX_FILTER_NONE, 0,
                                        nullptr))) {
        WriteLog("CD3DFont::Load(): Failed D3DXLoadSurfaceFromFile(%s)\n", dds.c_str());
        surface->Release();
        return 0;
    }
    surface->Release();

    FILE* file = crt::fopen(cds.c_str(), "rt");
    if (!file) {
        WriteLog("CD3DFont::Load(%s): Error fopen(%s)!\n", path, cds.c_str());
        return 0;
    }
    // A short file is not detected: a line that cannot be read leaves the last one in the
    // buffer, so the remaining coordinates repeat the last value read.
    char line[256] = {};
    for (int c = 0; c < 224; ++c)
        for (int k = 0; k < 4; ++k) {
            if (std::fgets(line, 255, file)) DelNewLines(line);
            m_fTexCoords[c][k] = float(std::atof(line));
        }
    std::fclose(file);
    return 1;
}

HRESULT CD3DFont::RestoreDeviceObjects()
{
    if (!m_pd3dDevice) return E_FAIL;
    HRESULT hr = m_pd3dDevice->CreateVertexBuffer(kMaxVertices * sizeof(FontVertex),
                                                  D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &m_pVB);
    if (FAILED(hr)) {
        m_pVB = nullptr;
        return hr;
    }
    for (int which = 0; which < 2; ++which) {
        IDirect3DDevice8* d = m_pd3dDevice;
        d->BeginStateBlock();
        d->SetTexture(0, m_pTexture);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        d->SetRenderState(D3DRS_ALPHAREF, 0x08);
        d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        d->SetRenderState(D3DRS_ZENABLE, FALSE);
        d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        d->SetRenderState(D3DRS_CLIPPING, TRUE);
        d->SetRenderState(D3DRS_EDGEANTIALIAS, FALSE);
        d->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
        d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
        d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
        d->SetRenderState(D3DRS_FOGENABLE, FALSE);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
        d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d->EndStateBlock(which == 0 ? &m_dwSavedStateBlock : &m_dwDrawTextStateBlock);
    }
    return S_OK;
}

HRESULT CD3DFont::InvalidateDeviceObjects()
{
    if (m_pVB) {
        m_pVB->Release();
        m_pVB = nullptr;
    }
    if (m_pd3dDevice) {
        if (m_dwSavedStateBlock) m_pd3dDevice->DeleteStateBlock(m_dwSavedStateBlock);
        if (m_dwDrawTextStateBlock) m_pd3dDevice->DeleteStateBlock(m_dwDrawTextStateBlock);
    }
    m_dwSavedStateBlock = 0;
    m_dwDrawTextStateBlock = 0;
    return S_OK;
}

HRESULT CD3DFont::DeleteDeviceObjects()
{
    if (m_pTexture) {
        m_pTexture->Release();
        m_pTexture = nullptr;
    }
    m_pd3dDevice = nullptr;
    return S_OK;
}

HRESULT CD3DFont::DrawText(float x, float y, DWORD colour, const char* text, DWORD flags)
{
    if (!m_pd3dDevice || !m_pVB || !text) return E_FAIL;
    IDirect3DDevice8* d = m_pd3dDevice;
    d->CaptureStateBlock(m_dwSavedStateBlock);
    d->ApplyStateBlock(m_dwDrawTextStateBlock);
    d->SetVertexShader(kFontFvf);
    d->SetStreamSource(0, m_pVB, sizeof(FontVertex));
    if (flags & D3DFONT_FILTERED) {
        d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    }

    FontVertex* v = nullptr;
    if (FAILED(m_pVB->Lock(0, 0, reinterpret_cast<BYTE**>(&v), D3DLOCK_DISCARD))) {
        d->ApplyStateBlock(m_dwSavedStateBlock);
        return E_FAIL;
    }
    DWORD triangles = 0;
    float sx = x;
    const float rowHeight = (m_fTexCoords[0][3] - m_fTexCoords[0][1]) * float(m_dwTexHeight);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned c = *p;
        if (c == '\n') {
            sx = x;
            y += rowHeight;
        }
        if (c < 32) continue;
        const float* t = m_fTexCoords[c - 32];
        float w = (t[2] - t[0]) * float(m_dwTexWidth) / m_fTextScale;
        float h = (t[3] - t[1]) * float(m_dwTexHeight) / m_fTextScale;
        float left = sx - 0.5f, top = y - 0.5f, right = sx + w - 0.5f, bottom = y + h - 0.5f;
        Put(v, left, bottom, colour, t[0], t[3]);
        Put(v, left, top, colour, t[0], t[1]);
        Put(v, right, bottom, colour, t[2], t[3]);
        Put(v, right, top, colour, t[2], t[1]);
        Put(v, right, bottom, colour, t[2], t[3]);
        Put(v, left, top, colour, t[0], t[1]);
        triangles += 2;
        if (triangles * 3 > kMaxVertices - 6) {
            m_pVB->Unlock();
            d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
            v = nullptr;
            m_pVB->Lock(0, 0, reinterpret_cast<BYTE**>(&v), D3DLOCK_DISCARD);
            triangles = 0;
        }
        sx += w;
    }
    m_pVB->Unlock();
    if (triangles) d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    d->ApplyStateBlock(m_dwSavedStateBlock);
    return S_OK;
}

HRESULT CD3DFont::GetTextExtent(const char* text, SIZE* size)
{
    if (!text || !size) return E_FAIL;
    const float rowHeight = (m_fTexCoords[0][3] - m_fTexCoords[0][1]) * float(m_dwTexHeight);
    float rowWidth = 0.0f, width = 0.0f, height = rowHeight;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned c = *p;
        if (c == '\n') {
            rowWidth = 0.0f;
            height += rowHeight;
        }
        if (c < 32) continue;
        const float* t = m_fTexCoords[c - 32];
        rowWidth += (t[2] - t[0]) * float(m_dwTexWidth);
        if (rowWidth > width) width = rowWidth;
    }
    size->cx = WholePixels(width);
    size->cy = WholePixels(height);
    return S_OK;
}
