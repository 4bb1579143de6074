#include "fixture_files.h"
#include "test_devices.h"

#include "platform/d3dx8/d3dx8.h"
#include "platform/d3dx8/mesh_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <zlib.h>

using namespace d3dx_test;

namespace {

// The environment cube: six faces of four vertices each, face i from vertices 4i..4i+3.
struct Cube {
    std::vector<float> positions, normals, uvs;
    std::vector<std::vector<std::uint32_t>> faces;
    Cube()
    {
        const float n[6][3] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
        for (int f = 0; f < 6; ++f) {
            for (int k = 0; k < 4; ++k) {
                for (int c = 0; c < 3; ++c) positions.push_back(float(f * 10 + k) + 0.25f * c);
                uvs.push_back(k == 1 || k == 2 ? 1.0f : 0.0f);
                uvs.push_back(k >= 2 ? 1.0f : 0.0f);
            }
            normals.insert(normals.end(), n[f], n[f] + 3);
            faces.push_back({4u * f, 4u * f + 1, 4u * f + 2, 4u * f + 3});
        }
    }
};

std::string Number(float f)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", f);
    return buffer;
}

const char* kTemplates =
    "template Vector {\n <3d82ab5e-62da-11cf-ab39-0020af71e433>\n FLOAT x;\n FLOAT y;\n FLOAT z;\n}\n"
    "template Mesh {\n <3d82ab44-62da-11cf-ab39-0020af71e433>\n DWORD nVertices;\n"
    " array Vector vertices[nVertices];\n DWORD nFaces;\n array MeshFace faces[nFaces];\n [...]\n}\n";

std::string CubeText(const Cube& cube)
{
    std::ostringstream x;
    x << "xof 0302txt 0032\n// the environment cube\n" << kTemplates << "Header {\n 1;\n 0;\n 1;\n}\n";
    x << "Mesh cube {\n 24;\n";
    for (int v = 0; v < 24; ++v)
        x << " " << Number(cube.positions[3 * v]) << ";" << Number(cube.positions[3 * v + 1]) << ";"
          << Number(cube.positions[3 * v + 2]) << ";" << (v < 23 ? "," : ";") << "\n";
    x << " 6;\n";
    for (int f = 0; f < 6; ++f)
        x << " 4;" << cube.faces[f][0] << "," << cube.faces[f][1] << "," << cube.faces[f][2] << "," << cube.faces[f][3]
          << ";" << (f < 5 ? "," : ";") << "\n";
    x << " MeshMaterialList {\n  1;\n  6;\n  0,0,0,0,0,0;;\n  Material {\n   1.0;1.0;1.0;1.0;;\n   0.0;\n"
         "   0.0;0.0;0.0;;\n   0.0;0.0;0.0;;\n   TextureFilename {\n    \"face.jpg\";\n   }\n  }\n }\n";
    x << " MeshNormals {\n  6;\n";
    for (int f = 0; f < 6; ++f)
        x << "  " << Number(cube.normals[3 * f]) << ";" << Number(cube.normals[3 * f + 1]) << ";"
          << Number(cube.normals[3 * f + 2]) << ";" << (f < 5 ? "," : ";") << "\n";
    x << "  6;\n";
    for (int f = 0; f < 6; ++f) x << "  4;" << f << "," << f << "," << f << "," << f << ";" << (f < 5 ? "," : ";") << "\n";
    x << " }\n MeshTextureCoords {\n  24;\n";
    for (int v = 0; v < 24; ++v)
        x << "  " << Number(cube.uvs[2 * v]) << ";" << Number(cube.uvs[2 * v + 1]) << ";" << (v < 23 ? "," : ";") << "\n";
    x << " }\n}\n";
    return x.str();
}

// The binary form: the same objects as tokens.
class BinaryWriter {
public:
    explicit BinaryWriter(bool doubles) : doubles_(doubles)
    {
        AppendText(bytes, doubles ? "xof 0302bin 0064" : "xof 0302bin 0032");
    }
    void Name(const std::string& s) { Token(1); Append32(bytes, std::uint32_t(s.size())); AppendText(bytes, s); }
    void String(const std::string& s) { Token(2); Append32(bytes, std::uint32_t(s.size())); AppendText(bytes, s); Token(20); }
    void Guid() { Token(5); for (int i = 0; i < 16; ++i) bytes.push_back(BYTE(i)); }
    void Ints(const std::vector<std::uint32_t>& v) { Token(6); Append32(bytes, std::uint32_t(v.size())); for (auto i : v) Append32(bytes, i); }
    void Floats(const std::vector<float>& v)
    {
        Token(7);
        Append32(bytes, std::uint32_t(v.size()));
        for (float f : v) {
            BYTE b[8];
            if (doubles_) {
                const double d = f;
                std::memcpy(b, &d, 8);
                bytes.insert(bytes.end(), b, b + 8);
            } else {
                std::memcpy(b, &f, 4);
                bytes.insert(bytes.end(), b, b + 4);
            }
        }
    }
    void Open() { Token(10); }
    void Close() { Token(11); }
    void Token(unsigned t) { Append16(bytes, t); }
    std::vector<BYTE> bytes;

private:
    bool doubles_;
};

std::vector<BYTE> CubeBinary(const Cube& cube, bool doubles)
{
    BinaryWriter w(doubles);
    // template Vector { <guid> FLOAT x; ... }
    w.Token(31); w.Name("Vector"); w.Open(); w.Guid(); w.Token(42); w.Name("x"); w.Token(20); w.Close();
    w.Name("Mesh"); w.Name("cube"); w.Open();
    w.Ints({24});
    w.Floats(cube.positions);
    w.Ints({6});
    std::vector<std::uint32_t> faces;
    for (const auto& f : cube.faces) { faces.push_back(4); faces.insert(faces.end(), f.begin(), f.end()); }
    w.Ints(faces);
    w.Name("MeshMaterialList"); w.Open(); w.Ints({1, 6, 0, 0, 0, 0, 0, 0});
    w.Name("Material"); w.Open(); w.Floats({1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    w.Name("TextureFilename"); w.Open(); w.String("face.jpg"); w.Close(); w.Close(); w.Close();
    w.Name("MeshNormals"); w.Open(); w.Ints({6}); w.Floats(cube.normals);
    std::vector<std::uint32_t> normalFaces = {6};
    for (std::uint32_t f = 0; f < 6; ++f) normalFaces.insert(normalFaces.end(), {4, f, f, f, f});
    w.Ints(normalFaces); w.Close();
    w.Name("MeshTextureCoords"); w.Open(); w.Ints({24}); w.Floats(cube.uvs); w.Close();
    w.Close();
    return w.bytes;
}

// MSZIP: the body in small blocks, each deflated with the previous block as its history.
std::vector<BYTE> Compress(const std::vector<BYTE>& file, const char* format, std::size_t blockSize)
{
    std::vector<BYTE> out(file.begin(), file.begin() + 16);
    std::memcpy(&out[8], format, 4);
    Append32(out, std::uint32_t(file.size()));
    std::vector<BYTE> previous;
    for (std::size_t p = 16; p < file.size(); p += blockSize) {
        const std::size_t n = std::min(blockSize, file.size() - p);
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        if (!previous.empty()) deflateSetDictionary(&z, previous.data(), uInt(previous.size()));
        std::vector<BYTE> packed(n + 128);
        z.next_in = const_cast<Bytef*>(&file[p]);
        z.avail_in = uInt(n);
        z.next_out = packed.data();
        z.avail_out = uInt(packed.size());
        EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        packed.erase(packed.begin() + std::ptrdiff_t(z.total_out), packed.end());
        deflateEnd(&z);
        Append16(out, unsigned(n));
        Append16(out, unsigned(packed.size() + 2));
        AppendText(out, "CK");
        out.insert(out.end(), packed.begin(), packed.end());
        previous.assign(file.begin() + p, file.begin() + p + n);
    }
    return out;
}

HRESULT Build(const std::vector<BYTE>& file, d3dx::MeshData* mesh, std::size_t size = ~std::size_t(0))
{
    const ExactBytes exact = Exact(file, std::min(size, file.size()));
    std::vector<d3dx::xfile::Object> objects;
    HRESULT hr = d3dx::xfile::Parse(exact.data.get(), exact.size, &objects);
    if (FAILED(hr)) return hr;
    return d3dx::BuildMesh(objects, mesh);
}

std::vector<BYTE> Bytes(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

void ExpectCube(const d3dx::MeshData& mesh, const Cube& cube)
{
    EXPECT_EQ(mesh.fvf, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    EXPECT_EQ(mesh.stride, 32u);
    ASSERT_EQ(mesh.NumVertices(), 24u);
    ASSERT_EQ(mesh.NumFaces(), 12u);
    for (int v = 0; v < 24; ++v) {
        const float* got = &mesh.vertices[8 * v];
        for (int c = 0; c < 3; ++c) EXPECT_EQ(got[c], cube.positions[3 * v + c]) << "vertex " << v;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(got[3 + c], cube.normals[3 * (v / 4) + c]) << "vertex " << v;
        EXPECT_EQ(got[6], cube.uvs[2 * v]) << "vertex " << v;
        EXPECT_EQ(got[7], cube.uvs[2 * v + 1]) << "vertex " << v;
    }
    for (std::uint32_t f = 0; f < 6; ++f) {
        const std::vector<std::uint32_t> expected = {4 * f, 4 * f + 1, 4 * f + 2, 4 * f, 4 * f + 2, 4 * f + 3};
        EXPECT_EQ(std::vector<std::uint32_t>(mesh.indices.begin() + 6 * f, mesh.indices.begin() + 6 * f + 6), expected)
            << "face " << f;
    }
}

}  // namespace

TEST(XFile, CubeReadsTheSameInEveryForm)
{
    const Cube cube;
    const std::vector<BYTE> text = Bytes(CubeText(cube));
    const std::vector<BYTE> binary = CubeBinary(cube, false);
    struct Case { const char* label; std::vector<BYTE> file; };
    const Case cases[] = {
        {"text", text},
        {"binary", binary},
        {"binary, 64-bit floats", CubeBinary(cube, true)},
        {"compressed text", Compress(text, "tzip", 97)},
        {"compressed binary", Compress(binary, "bzip", 200)},
        {"compressed text, one block", Compress(text, "tzip", 32768)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        d3dx::MeshData mesh;
        ASSERT_EQ(Build(c.file, &mesh), D3D_OK);
        ExpectCube(mesh, cube);
    }
}

TEST(XFile, FramesPolygonsSplitsAndSeveralMeshes)
{
    // A frame that scales by 2 and moves by (10, 0, 0), holding a pentagon without normals
    // or texture coordinates; then a second mesh outside the frame.
    const std::string file =
        "xof 0302txt 0032\n"
        "Frame outer {\n FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 10,0,0,1;; }\n"
        " Mesh pentagon { 5; 0;0;0;, 1;0;0;, 2;1;0;, 1;2;0;, 0;1;0;; 1; 5;0,1,2,3,4;; }\n}\n"
        "Mesh triangle { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;2,1,0;; }\n";
    d3dx::MeshData mesh;
    ASSERT_EQ(Build(Bytes(file), &mesh), D3D_OK);
    EXPECT_EQ(mesh.fvf, DWORD(D3DFVF_XYZ));
    EXPECT_EQ(mesh.stride, 12u);
    ASSERT_EQ(mesh.NumVertices(), 8u);
    EXPECT_EQ(std::vector<float>(mesh.vertices.begin(), mesh.vertices.begin() + 6),
              (std::vector<float>{10, 0, 0, 12, 0, 0}));
    EXPECT_EQ(mesh.vertices[5 * 3 + 0], 0.0f);  // the second mesh is not moved
    // The pentagon fans from its first corner; the triangle's indices follow, offset by 5.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 7, 6, 5}));

    // One position with two normals becomes two vertices: the second is added at the end.
    const std::string split =
        "xof 0302txt 0032\n"
        "Mesh { 4; 0;0;0;, 1;0;0;, 0;1;0;, 0;0;1;; 2; 3;0,1,2;, 3;0,2,3;;\n"
        " MeshNormals { 2; 0;0;1;, 1;0;0;; 2; 3;0,0,0;, 3;1,1,1;; } }\n";
    ASSERT_EQ(Build(Bytes(split), &mesh), D3D_OK);
    EXPECT_EQ(mesh.fvf, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL));
    ASSERT_EQ(mesh.NumVertices(), 6u);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 4, 5, 3}));
    EXPECT_EQ(std::vector<float>(mesh.vertices.begin() + 4 * 6, mesh.vertices.begin() + 5 * 6),
              (std::vector<float>{0, 0, 0, 1, 0, 0}));  // vertex 0 again, with the second normal
    EXPECT_EQ(mesh.vertices[3 * 6 + 3], 1.0f);          // vertex 3 first met with normal 1
}

TEST(XFile, InstanceNamesMayBeginWithADigit)
{
    // As exporters write them: "Frame 1 {" around "Mesh 1_mShape {", beside a numbered
    // value that stays a number.
    const std::string file =
        "xof 0302txt 0032\n"
        "Frame 1 {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1;; }\n"
        " Mesh 1_mShape\n { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n}\n";
    std::vector<d3dx::xfile::Object> objects;
    ASSERT_EQ(d3dx::xfile::Parse(Bytes(file).data(), file.size(), &objects), D3D_OK);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].type, "Frame");
    EXPECT_EQ(objects[0].name, "1");
    ASSERT_EQ(objects[0].children.size(), 2u);
    EXPECT_EQ(objects[0].children[1].type, "Mesh");
    EXPECT_EQ(objects[0].children[1].name, "1_mShape");
    EXPECT_EQ(objects[0].children[1].values.size(), 15u);  // 3, nine coordinates, 1, 3 and three indices

    d3dx::MeshData mesh;
    ASSERT_EQ(Build(Bytes(file), &mesh), D3D_OK);
    ASSERT_EQ(mesh.NumVertices(), 3u);
    EXPECT_EQ(mesh.vertices[3], 6.0f);  // the second corner, moved by the frame

    // A material defined at the top and referred to by such a name.
    const std::string referred =
        "xof 0302txt 0032\n"
        "Material 1_mat { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n"
        "Mesh 2 { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
        " MeshMaterialList { 1; 1; 0;; { 1_mat } }\n}\n";
    objects.clear();
    ASSERT_EQ(d3dx::xfile::Parse(Bytes(referred).data(), referred.size(), &objects), D3D_OK);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].name, "1_mat");
    EXPECT_EQ(objects[1].name, "2");
    ASSERT_EQ(objects[1].children.size(), 1u);
    EXPECT_EQ(objects[1].children[0].values.size(), 3u);  // the reference is no value
    ASSERT_EQ(Build(Bytes(referred), &mesh), D3D_OK);
}

TEST(XFile, MalformedFilesFail)
{
    const Cube cube;
    const std::string good = "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";
    ASSERT_TRUE(SUCCEEDED([&] { d3dx::MeshData m; return Build(Bytes(good), &m); }()));
    struct Case { const char* label; std::string text; HRESULT result; };
    const Case cases[] = {
        {"no header", "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", D3DXERR_INVALIDDATA},
        {"float size", "xof 0302txt 0016\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", D3DXERR_INVALIDDATA},
        {"format", "xof 0302abc 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", D3DXERR_INVALIDDATA},
        {"index out of range", "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }", D3DXERR_INVALIDDATA},
        {"more vertices than given", "xof 0302txt 0032\nMesh { 9; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", D3DXERR_INVALIDDATA},
        {"huge count", "xof 0302txt 0032\nMesh { 4000000000; 0;0;0;; 1; 3;0,0,0;; }", D3DXERR_INVALIDDATA},
        {"negative count", "xof 0302txt 0032\nMesh { -3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", D3DXERR_INVALIDDATA},
        {"two-corner face", "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 2;0,1;; }", D3DXERR_INVALIDDATA},
        {"normals for fewer faces", "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;"
                                    " MeshNormals { 1; 0;0;1;; 0; } }", D3DXERR_INVALIDDATA},
        {"normal index out of range", "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;"
                                      " MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }", D3DXERR_INVALIDDATA},
        {"texture coordinates for fewer vertices", "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;"
                                                   " MeshTextureCoords { 2; 0;0;, 1;1;; } }", D3DXERR_INVALIDDATA},
        {"unclosed", "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;", D3DXERR_INVALIDDATA},
        {"stray brace", "xof 0302txt 0032\n}\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", D3DXERR_INVALIDDATA},
        {"stray character", "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } @", D3DXERR_INVALIDDATA},
        {"bad number", "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0-;; 1; 3;0,1,2;; }", D3DXERR_INVALIDDATA},
        {"unterminated string", "xof 0302txt 0032\nTextureFilename { \"abc }", D3DXERR_INVALIDDATA},
        {"nothing but a header object", "xof 0302txt 0032\nHeader { 1; 0; 1; }", D3DXERR_LOADEDMESHHASNODATA},
        {"empty", "xof 0302txt 0032\n", D3DXERR_LOADEDMESHHASNODATA},
    };
    for (const Case& c : cases) {
        d3dx::MeshData mesh;
        EXPECT_EQ(Build(Bytes(c.text), &mesh), c.result) << c.label;
    }

    // Frames nested deeper than anything sensible are refused, not followed.
    std::string deep = "xof 0302txt 0032\n";
    for (int i = 0; i < 200; ++i) deep += "Frame {";
    deep += good.substr(17);
    for (int i = 0; i < 200; ++i) deep += "}";
    d3dx::MeshData mesh;
    EXPECT_EQ(Build(Bytes(deep), &mesh), D3DXERR_INVALIDDATA);

    // Every cut of the cube, in each form, fails without reading past the cut.
    const std::vector<BYTE> text = Bytes(CubeText(cube));
    const std::vector<BYTE> binary = CubeBinary(cube, false);
    const std::vector<BYTE> zipped = Compress(binary, "bzip", 150);
    for (const std::vector<BYTE>* file : {&text, &binary, &zipped})
        for (std::size_t cut = 0; cut < file->size(); cut += (file == &text ? 7 : 3))
            EXPECT_TRUE(FAILED(Build(*file, &mesh, cut))) << "cut at " << cut << " of " << file->size();

    // Binary lists and names that claim more than the file holds.
    std::vector<BYTE> lying = binary;
    const BYTE vertexCount[10] = {6, 0, 1, 0, 0, 0, 24, 0, 0, 0};  // the integer list {24}
    const std::size_t firstList =
        std::search(lying.begin(), lying.end(), vertexCount, vertexCount + 10) - lying.begin();
    ASSERT_LT(firstList, lying.size());
    Put32(lying, firstList + 2, 0xFFFFFFF0u);
    EXPECT_EQ(Build(lying, &mesh), D3DXERR_INVALIDDATA);
    lying = binary;
    Put32(lying, 16 + 2 + 2, 0x7FFFFFFFu);  // the name "Vector"
    EXPECT_EQ(Build(lying, &mesh), D3DXERR_INVALIDDATA);
    lying = binary;
    lying[16] = 99;  // no such token
    EXPECT_EQ(Build(lying, &mesh), D3DXERR_INVALIDDATA);

    // Compressed forms: a broken stream, a missing signature, a total that does not add up.
    std::vector<BYTE> broken = zipped;
    broken[30] ^= 0xFF;
    broken[31] ^= 0xFF;
    EXPECT_EQ(Build(broken, &mesh), D3DXERR_INVALIDDATA);
    broken = zipped;
    broken[24] = 'X';
    EXPECT_EQ(Build(broken, &mesh), D3DXERR_INVALIDDATA);
    broken = zipped;
    Put32(broken, 16, 12345);
    EXPECT_EQ(Build(broken, &mesh), D3DXERR_INVALIDDATA);
    broken = zipped;
    Put16(broken, 20, 7);  // a block size that is neither size
    Put16(broken, 22, 7);
    EXPECT_EQ(Build(broken, &mesh), D3DXERR_INVALIDDATA);
}

class MeshLoad : public testing::TestWithParam<DeviceKind> {};
INSTANTIATE_TEST_SUITE_P(Devices, MeshLoad, testing::Values(DeviceKind::Memory, DeviceKind::Real),
                         [](const testing::TestParamInfo<DeviceKind>& info) { return DeviceName(info.param); });

// The engine's path: a file by Windows name into device buffers it draws face by face.
TEST_P(MeshLoad, LoadsTheCubeIntoDeviceBuffers)
{
    MemoryDevice memory;
    IDirect3DDevice8* device = GetParam() == DeviceKind::Memory ? &memory : RealDevice();
    if (!device) GTEST_SKIP() << "no GL device here";
    const Cube cube;
    const std::string text = CubeText(cube);
    const std::string dir = TempDir();
    {
        std::FILE* f = std::fopen((dir + "/Env.x").c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* adjacency = reinterpret_cast<ID3DXBuffer*>(0x1);
    ASSERT_EQ(D3DXLoadMeshFromX((dir + "\\ENV.X").c_str(), D3DXMESH_SYSTEMMEM, device, &adjacency, nullptr, nullptr,
                                &mesh),
              D3D_OK);
    EXPECT_EQ(adjacency, nullptr);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    EXPECT_EQ(mesh->GetNumVertices(), 24u);
    EXPECT_EQ(mesh->GetNumFaces(), 12u);
    EXPECT_EQ(mesh->GetOptions(), DWORD(D3DXMESH_SYSTEMMEM));

    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(mesh->GetVertexBuffer(&vb), D3D_OK);
    ASSERT_EQ(mesh->GetIndexBuffer(&ib), D3D_OK);
    D3DVERTEXBUFFER_DESC vdesc{};
    vb->GetDesc(&vdesc);
    EXPECT_EQ(vdesc.Size, 24u * 32u);
    EXPECT_EQ(vdesc.FVF, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    EXPECT_EQ(vdesc.Pool, D3DPOOL_SYSTEMMEM);
    D3DINDEXBUFFER_DESC idesc{};
    ib->GetDesc(&idesc);
    EXPECT_EQ(idesc.Format, D3DFMT_INDEX16);
    EXPECT_EQ(idesc.Size, 36u * 2u);

    BYTE* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
    float vertex[8];
    std::memcpy(vertex, p + 32 * 13, 32);  // face 3, corner 1
    vb->Unlock();
    EXPECT_EQ(vertex[0], 31.0f);
    EXPECT_EQ(vertex[2], 31.5f);
    EXPECT_EQ(vertex[3], -1.0f);
    EXPECT_EQ(vertex[6], 1.0f);
    EXPECT_EQ(vertex[7], 0.0f);
    ASSERT_EQ(ib->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
    std::uint16_t indices[6];
    std::memcpy(indices, p + 2 * 18, 12);  // face 3: start index 18
    ib->Unlock();
    EXPECT_EQ(std::vector<std::uint16_t>(indices, indices + 6), (std::vector<std::uint16_t>{12, 13, 14, 12, 14, 15}));

    // The buffers outlive the mesh for as long as the caller holds them.
    EXPECT_EQ(mesh->Release(), 0u);
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(ib->Release(), 0u);

    // A missing or broken file leaves no mesh.
    mesh = reinterpret_cast<ID3DXMesh*>(0x1);
    EXPECT_EQ(D3DXLoadMeshFromX((dir + "\\missing.x").c_str(), D3DXMESH_SYSTEMMEM, device, nullptr, nullptr, nullptr,
                                &mesh),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(mesh, nullptr);
    {
        std::FILE* f = std::fopen((dir + "/broken.x").c_str(), "wb");
        std::fwrite(text.data(), 1, text.size() / 2, f);
        std::fclose(f);
    }
    EXPECT_EQ(D3DXLoadMeshFromX((dir + "\\broken.x").c_str(), D3DXMESH_SYSTEMMEM, device, nullptr, nullptr, nullptr,
                                &mesh),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(mesh, nullptr);
    if (GetParam() == DeviceKind::Memory) {
        EXPECT_EQ(memory.Refs(), 1u);
    }
}

TEST(MeshLoadMemory, DeviceFailuresPassThroughAndWideIndices)
{
    MemoryDevice device;
    const std::string dir = TempDir();
    const std::string text = "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";
    {
        std::FILE* f = std::fopen((dir + "/tri.x").c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    const std::string name = dir + "/tri.x";
    ID3DXMesh* mesh = nullptr;
    device.failNextCreate = D3DERR_OUTOFVIDEOMEMORY;
    EXPECT_EQ(D3DXLoadMeshFromX(name.c_str(), D3DXMESH_SYSTEMMEM, &device, nullptr, nullptr, nullptr, &mesh),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(device.Refs(), 1u);

    ASSERT_EQ(D3DXLoadMeshFromX(name.c_str(), D3DXMESH_MANAGED | D3DXMESH_32BIT, &device, nullptr, nullptr, nullptr,
                                &mesh),
              D3D_OK);
    IDirect3DIndexBuffer8* ib = nullptr;
    mesh->GetIndexBuffer(&ib);
    D3DINDEXBUFFER_DESC desc{};
    ib->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_INDEX32);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Size, 12u);
    EXPECT_EQ(mesh->GetFVF(), DWORD(D3DFVF_XYZ));
    ib->Release();
    EXPECT_EQ(device.Refs(), 2u);  // the mesh holds the device
    mesh->Release();
    EXPECT_EQ(device.Refs(), 1u);
}
