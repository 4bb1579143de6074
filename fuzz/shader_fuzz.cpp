// Any text as a vs.1.1 program: the assembler answers a token stream that starts with the
// version and ends with the end token, or an error text of whole lines.
#include "platform_fuzz_support.h"

#include "platform/d3dx8/d3dx8.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LPD3DXBUFFER constants = nullptr, shader = nullptr, errors = nullptr;
    const HRESULT hr = D3DXAssembleShader(data, UINT(size), 0, &constants, &shader, &errors);
    fuzz::Check(constants == nullptr);
    if (SUCCEEDED(hr)) {
        fuzz::Check(shader != nullptr && shader->GetBufferSize() >= 8 && shader->GetBufferSize() % 4 == 0);
        DWORD first, last;
        std::memcpy(&first, shader->GetBufferPointer(), 4);
        std::memcpy(&last, static_cast<const BYTE*>(shader->GetBufferPointer()) + shader->GetBufferSize() - 4, 4);
        fuzz::Check((first & 0xFFFFFF00) == 0xFFFE0100 && last == 0x0000FFFF);  // vs.1.0 or vs.1.1
    } else {
        fuzz::Check(shader == nullptr);
        if (errors) {
            const char* text = static_cast<const char*>(errors->GetBufferPointer());
            const DWORD n = errors->GetBufferSize();
            fuzz::Check(n > 0 && std::memchr(text, '\n', n) != nullptr);
        }
    }
    for (LPD3DXBUFFER b : {constants, shader, errors})
        if (b) b->Release();
    return 0;
}
