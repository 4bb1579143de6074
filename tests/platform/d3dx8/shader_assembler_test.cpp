#include "platform/d3dx8/d3dx8_core.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Result {
    HRESULT hr;
    std::vector<DWORD> tokens;
    std::string errors;
};

Result Assemble(const std::string& text)
{
    ID3DXBuffer *tokens = nullptr, *errors = nullptr, *constants = reinterpret_cast<ID3DXBuffer*>(1);
    Result r;
    r.hr = D3DXAssembleShader(text.data(), UINT(text.size()), 0, &constants, &tokens, &errors);
    EXPECT_EQ(constants, nullptr);
    if (tokens) {
        const DWORD* p = static_cast<const DWORD*>(tokens->GetBufferPointer());
        r.tokens.assign(p, p + tokens->GetBufferSize() / 4);
        tokens->Release();
    }
    if (errors) {
        r.errors = static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    return r;
}

DWORD Bits(float f)
{
    DWORD d = 0;
    std::memcpy(&d, &f, 4);
    return d;
}

// The tokens are those of vs.1.1: version, opcode, destination and source parameters, end.
TEST(D3DXAssembleShader, WritesTheTokenStream)
{
    struct Case { const char* text; std::vector<DWORD> tokens; };
    const Case cases[] = {
        {"vs.1.1\nmov oPos, -v3.yzxw\n", {0xFFFE0101, D3DSIO_MOV, 0xC00F0000, 0x91C90003, 0x0000FFFF}},
        {"vs.1.0\nmov oPos.xz, v0.w\n", {0xFFFE0100, D3DSIO_MOV, 0xC0050000, 0x90FF0000, 0x0000FFFF}},
        {"vs.1.1\ndef c5, 1.0, -2.0, 0.5, 0\nmov oPos, c5",
         {0xFFFE0101, D3DSIO_DEF, 0xA00F0005, Bits(1.0f), Bits(-2.0f), Bits(0.5f), 0, D3DSIO_MOV, 0xC00F0000,
          0xA0E40005, 0x0000FFFF}},
        {"vs.1.1\nmov a0.x, v0.x\nmov oPos, c[a0.x + 2]",
         {0xFFFE0101, D3DSIO_MOV, 0xB0010000, 0x90000000, D3DSIO_MOV, 0xC00F0000, 0xA0E42002, 0x0000FFFF}},
        {"VS.1.1 // upper case and every kind of comment\n/* a block\n over lines */ M4X4 OPOS, V0, C0 ; trailing\n",
         {0xFFFE0101, D3DSIO_M4x4, 0xC00F0000, 0x90E40000, 0xA0E40000, 0x0000FFFF}},
        {"vs.1.1\nm3x2 oT0, v7, c8\nmov oD1.x, v7.x\nmov oFog, v7.y\nmov oPts.x, v7.y\nmov oPos, v0\nnop",
         {0xFFFE0101, D3DSIO_M3x2, 0xE0030000, 0x90E40007, 0xA0E40008, D3DSIO_MOV, 0xD0010001, 0x90000007,
          D3DSIO_MOV, 0xC0010001, 0x90550007, D3DSIO_MOV, 0xC0010002, 0x90550007, D3DSIO_MOV, 0xC00F0000,
          0x90E40000, D3DSIO_NOP, 0x0000FFFF}},
    };
    for (const Case& c : cases) {
        const Result r = Assemble(c.text);
        ASSERT_EQ(r.hr, D3D_OK) << c.text << "\n" << r.errors;
        EXPECT_EQ(r.tokens, c.tokens) << c.text;
        for (std::size_t i = 0; i < r.tokens.size() && i < c.tokens.size(); ++i)
            EXPECT_EQ(r.tokens[i], c.tokens[i]) << std::hex << "token " << i << " of " << c.text;
    }
}

// A fault names its line; the result is D3DXERR_INVALIDDATA and no tokens are handed out.
TEST(D3DXAssembleShader, NamesTheLineOfEachError)
{
    struct Case { const char* text; int line; const char* message; };
    const Case cases[] = {
        {"", 1, "empty"},
        {"mov oPos, v0", 1, "must begin with its version"},
        {"vs.1.1\nvs.1.1\nmov oPos, v0", 2, "version is given twice"},
        {"vs.1.1\nfoo r0, v0\nmov oPos, v0", 2, "unknown instruction 'foo'"},
        {"vs.1.1\nmov oPos\n", 2, "mov takes 2 operands"},
        {"vs.1.1\nmad oPos, v0, c0\n", 2, "mad takes 4 operands"},
        {"vs.1.1\nmov oPos, v16\n", 2, "out of range"},
        {"vs.1.1\nmov r12, v0\nmov oPos, v0", 2, "out of range"},
        {"vs.1.1\nmov oPos, c96\n", 2, "out of range"},
        {"vs.1.1\nmov oPos, v0\nmov oT8, v0", 3, "out of range"},
        {"vs.1.1\nmov oPos, q0\n", 2, "unknown register"},
        {"vs.1.1\nmov oPos.yx, v0\n", 2, "bad write mask"},
        {"vs.1.1\nmov oPos.xx, v0\n", 2, "bad write mask"},
        {"vs.1.1\nmov oPos, v0.xyzwx\n", 2, "bad swizzle"},
        {"vs.1.1\nmov oPos, v0.q\n", 2, "bad swizzle"},
        {"vs.1.1\nmov v0, v1\nmov oPos, v0", 2, "cannot be written"},
        {"vs.1.1\nmov c0, v1\nmov oPos, v0", 2, "cannot be written"},
        {"vs.1.1\nmov oPos, v0\nmov r0, oPos", 3, "cannot be read"},
        {"vs.1.1\nmov a0.x, v0.x\nmov oPos, a0", 3, "cannot be read"},
        {"vs.1.1\nadd oPos, c0, c1\n", 2, "only one constant register"},
        {"vs.1.1\nm4x4 oPos, c4, c0\n", 2, "only one constant register"},
        {"vs.1.1\nadd oPos, v0, v1\n", 2, "only one input register"},
        {"vs.1.1\nmov oPos, r0\n", 2, "r0.x is read before it is written"},
        {"vs.1.1\nmov r0.xy, v0\nmov oPos, r0.xyz\n", 3, "r0.z is read before it is written"},
        {"vs.1.1\nmov oD0, v0\n", 2, "oPos is never written"},
        {"vs.1.1\ndef c0, 1.0, 2.0\nmov oPos, v0", 2, "def takes"},
        {"vs.1.1\ndef r0, 1, 2, 3, 4\nmov oPos, v0", 2, "def defines a constant"},
        {"vs.1.1\ndef c0, 1, 2, x, 4\nmov oPos, v0", 2, "bad value 'x'"},
        {"vs.1.1\n/* open\nmov oPos, v0\n", 2, "comment is not closed"},
        {"vs.1.1\nmov oPos, c[a0.x + 1]\n", 2, "a0 is used before it is written"},
        {"vs.1.1\nmov oPos, c[a0.y]\n", 2, "bad relative address"},
        {"vs.1.1\nmov a0.y, v0.x\nmov oPos, v0", 2, "mov a0.x"},
        {"vs.1.1\nadd a0.x, v0.x, v0.x\nmov oPos, v0", 2, "mov a0.x"},
        {"vs.1.1\nrcp r0, v0.xy\nmov oPos, v0", 2, "replicate swizzle"},
        {"vs.1.1\nmov oPos, -v0\nmov -r0, v0", 3, "cannot be negated"},
        {"vs.1.1\nm4x4 oPos, v0, c94\n", 2, "past the last register"},
        {"vs.1.1\nm4x4 oPos, v0, c0.x\n", 2, "no swizzle or negation"},
        {"vs.1.1\nm4x3 oPos.xyzw, v0, c0\n", 2, "m4x3 writes only xyz"},
        {"vs.1.1\nmov oFog.y, v0\nmov oPos, v0", 2, "only an x component"},
        {"vs.1.1 extra\nmov oPos, v0", 1, "after the version"},
    };
    for (const Case& c : cases) {
        const Result r = Assemble(c.text);
        EXPECT_EQ(r.hr, D3DXERR_INVALIDDATA) << c.text;
        EXPECT_TRUE(r.tokens.empty()) << c.text;
        const std::string where = "(memory)(" + std::to_string(c.line) + "): error: ";
        EXPECT_NE(r.errors.find(where), std::string::npos) << c.text << "\n" << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.text << "\n" << r.errors;
    }
}

TEST(D3DXAssembleShader, ReportsEveryFaultyLine)
{
    const Result r = Assemble("vs.1.1\nmov oPos, v99\nmov r0, v0\nfoo\n");
    EXPECT_NE(r.errors.find("(memory)(2)"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("(memory)(4)"), std::string::npos) << r.errors;
}

// The file is found as the engine names it: backslashes, any case.
TEST(D3DXAssembleShaderFromFileA, ReadsTheFileByItsWindowsName)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vsasm-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "Global" / "Shaders");
    {
        FILE* f = std::fopen((dir / "Global" / "Shaders" / "standart.vsh").c_str(), "wb");
        std::fputs("vs.1.1\r\nm4x4 oPos, v0, c0\r\nmul oD0, v7, c4\r\nbad r0\r\n", f);
        std::fclose(f);
    }
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    ID3DXBuffer *tokens = nullptr, *errors = nullptr;
    EXPECT_EQ(D3DXAssembleShaderFromFileA("global\\SHADERS\\Standart.vsh", 0, nullptr, &tokens, &errors),
              D3DXERR_INVALIDDATA);
    ASSERT_NE(errors, nullptr);
    EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer())).find("Standart.vsh(4): error:"),
              std::string::npos);
    errors->Release();
    EXPECT_EQ(D3DXAssembleShaderFromFileA("Global\\Shaders\\missing.vsh", 0, nullptr, &tokens, nullptr), E_FAIL);
    EXPECT_EQ(tokens, nullptr);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}

TEST(D3DXCreateBuffer, HandsOutTheBytesAsked)
{
    ID3DXBuffer* b = nullptr;
    ASSERT_EQ(D3DXCreateBuffer(12, &b), D3D_OK);
    EXPECT_EQ(b->GetBufferSize(), 12u);
    EXPECT_NE(b->GetBufferPointer(), nullptr);
    EXPECT_EQ(b->Release(), 0u);
}

}  // namespace
