// Any bytes as a .x file (text, binary or compressed, by its header), loaded as the engine
// loads its meshes onto the memory device: a mesh that loads has buffers the size its
// counts say, and every index names a vertex.
#include "platform_fuzz_support.h"

#include "memory_device.h"
#include "platform/d3dx8/d3dx8.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnterScratchDirectory();
    return 0;
}

namespace {

void CheckMesh(ID3DXMesh* mesh, bool wide)
{
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DIndexBuffer8* indices = nullptr;
    fuzz::Check(SUCCEEDED(mesh->GetVertexBuffer(&vertices)) && SUCCEEDED(mesh->GetIndexBuffer(&indices)));
    D3DVERTEXBUFFER_DESC vdesc{};
    D3DINDEXBUFFER_DESC idesc{};
    vertices->GetDesc(&vdesc);
    indices->GetDesc(&idesc);
    const DWORD count = mesh->GetNumVertices();
    const UINT indexSize = wide ? 4 : 2;
    fuzz::Check(mesh->GetNumFaces() > 0 && count > 0 && idesc.Size == mesh->GetNumFaces() * 3 * indexSize);
    fuzz::Check(vdesc.Size % count == 0);
    BYTE* p = nullptr;
    fuzz::Check(SUCCEEDED(indices->Lock(0, idesc.Size, &p, 0)));
    for (UINT i = 0; i < idesc.Size / indexSize; ++i) {
        const std::uint32_t index = wide ? std::uint32_t(p[4 * i] | (p[4 * i + 1] << 8) | (p[4 * i + 2] << 16) |
                                                         (std::uint32_t(p[4 * i + 3]) << 24))
                                         : std::uint32_t(p[2 * i] | (p[2 * i + 1] << 8));
        fuzz::Check(index < count);
    }
    indices->Unlock();
    vertices->Release();
    indices->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static d3dx_test::MemoryDevice device;
    fuzz::WriteInput("input.x", data, size);
    for (DWORD options : {DWORD(D3DXMESH_MANAGED), DWORD(D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT)}) {
        ID3DXMesh* mesh = nullptr;
        if (SUCCEEDED(D3DXLoadMeshFromX("input.x", options, &device, nullptr, nullptr, nullptr, &mesh))) {
            fuzz::Check(mesh != nullptr);
            CheckMesh(mesh, options & D3DXMESH_32BIT);
            mesh->Release();
        } else {
            fuzz::Check(mesh == nullptr);
        }
    }
    return 0;
}
