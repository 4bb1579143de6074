#include "bare_gl_cube.h"

#include "platform/d3d8/gl_functions.h"
#include "platform/host/host.h"

#include <cmath>
#include <cstring>

namespace bench {


// The inside of a cube, four vertices a face, seen from its centre.
std::vector<Vertex> CubeVertices()
{
    const float s = 5000.0f;
    const float faces[6][4][3] = {
        {{-s, s, s}, {s, s, s}, {-s, -s, s}, {s, -s, s}},        // front (+z)
        {{s, s, s}, {s, s, -s}, {s, -s, s}, {s, -s, -s}},        // right
        {{s, s, -s}, {-s, s, -s}, {s, -s, -s}, {-s, -s, -s}},    // back
        {{-s, s, -s}, {-s, s, s}, {-s, -s, -s}, {-s, -s, s}},    // left
        {{-s, -s, s}, {s, -s, s}, {-s, -s, -s}, {s, -s, -s}},    // down
        {{-s, s, -s}, {s, s, -s}, {-s, s, s}, {s, s, s}},        // up
    };
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    std::vector<Vertex> v;
    for (const auto& f : faces)
        for (int i = 0; i < 4; ++i) v.push_back({f[i][0], f[i][1], f[i][2], 0, 0, 0, uv[i][0], uv[i][1]});
    return v;
}

std::vector<WORD> CubeIndices()
{
    std::vector<WORD> i;
    for (WORD f = 0; f < 6; ++f)
        for (WORD k : {0, 1, 2, 2, 1, 3}) i.push_back(WORD(4 * f + k));
    return i;
}

// Row-vector view x projection looking along +z turned by yaw, as the camera does; returned
// transposed (columns as rows), as the shader constants take it.
void Matrix(float yaw, float out[4][4])
{
    const float fov = 0.9705651f, aspect = 1.6f, zn = 1000.0f, zf = 15000.0f;
    const float ys = 1.0f / std::tan(fov / 2), xs = ys / aspect, q = zf / (zf - zn);
    const float c = std::cos(yaw), s = std::sin(yaw);
    const float view[4][4] = {{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}, {0, 0, 0, 1}};
    const float proj[4][4] = {{xs, 0, 0, 0}, {0, ys, 0, 0}, {0, 0, q, 1}, {0, 0, -q * zn, 0}};
    float m[4][4] = {};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j) m[r][k] += view[r][j] * proj[j][k];
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) out[r][k] = m[k][r];
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

namespace {

GLuint Compile(GLenum kind, const char* text)
{
    using namespace d3d8;
    const GLuint s = gl::CreateShader(kind);
    gl::ShaderSource(s, 1, &text, nullptr);
    gl::CompileShader(s);
    return s;
}

}  // namespace

void MakeTarget(int width, int height, unsigned& texture, unsigned& framebuffer)
{
    using namespace d3d8;
    gl::GenTextures(1, &texture);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl::GenFramebuffers(1, &framebuffer);
    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

void UploadFace(int width, int height, const void* pixels)
{
    using namespace d3d8;
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

unsigned FaceProgram(const char* vertexShader)
{
    using namespace d3d8;
    const GLuint program = gl::CreateProgram();
    gl::AttachShader(program, Compile(GL_VERTEX_SHADER, vertexShader));
    gl::AttachShader(program, Compile(GL_FRAGMENT_SHADER,
                                      "#version 330 core\nin vec2 uv;\nuniform sampler2D s;\nout vec4 c;\n"
                                      "void main() { c = texture(s, uv); }\n"));
    gl::LinkProgram(program);
    gl::UseProgram(program);
    return program;
}

double BareGlCubeFrames(int kWidth, int kHeight, int kWarmUp, int kFrames)
{
    using namespace d3d8;
    GLuint target = 0, framebuffer = 0, faces[6] = {}, vao = 0, buffers[2] = {};
    MakeTarget(kWidth, kHeight, target, framebuffer);
    std::vector<DWORD> pixels(std::size_t(kFace) * kFace);
    gl::GenTextures(6, faces);
    for (int f = 0; f < 6; ++f) {
        for (int y = 0; y < kFace; ++y)
            for (int x = 0; x < kFace; ++x)
                pixels[std::size_t(y) * kFace + x] = 0xFF000000u | DWORD(f * 40) << 16 | DWORD(x / 2) << 8 | DWORD(y / 2);
        gl::BindTexture(GL_TEXTURE_2D, faces[f]);
        UploadFace(kFace, kFace, pixels.data());
    }
    const std::vector<Vertex> vertices = CubeVertices();
    const std::vector<WORD> indices = CubeIndices();
    gl::GenVertexArrays(1, &vao);
    gl::BindVertexArray(vao);
    gl::GenBuffers(2, buffers);
    gl::BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
    gl::EnableVertexAttribArray(0);
    gl::EnableVertexAttribArray(1);
    const GLuint program = FaceProgram("#version 330 core\nlayout(location=0) in vec3 p;\nlayout(location=1) in vec2 t;\n"
                                       "uniform vec4 m[4];\nout vec2 uv;\nvoid main() { vec4 v = vec4(p, 1.0);\n"
                                       "gl_Position = vec4(dot(v, m[0]), -dot(v, m[1]), 2.0 * dot(v, m[2]) - dot(v, m[3]),"
                                       " dot(v, m[3])); uv = t; }\n");
    const GLint matrix = gl::GetUniformLocation(program, "m");
    int ww = 0, wh = 0;
    host::GLDrawableSize(ww, wh);
    gl::Enable(GL_CULL_FACE);
    gl::Disable(GL_BLEND);

    std::chrono::steady_clock::time_point start;
    for (int frame = 0; frame < kWarmUp + kFrames; ++frame) {
        if (frame == kWarmUp) start = std::chrono::steady_clock::now();
        gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl::Viewport(0, 0, kWidth, kHeight);
        gl::Scissor(0, 0, kWidth, kHeight);
        gl::ClearColor(0, 0, 0, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        gl::Viewport(0, kWidth / 32, kWidth, kWidth * 5 / 8);
        gl::Scissor(0, kWidth / 32, kWidth, kWidth * 5 / 8);
        float m[4][4];
        Matrix(float(frame) * 0.01f, m);
        gl::Uniform4fv(matrix, 4, &m[0][0]);
        for (int f = 0; f < 6; ++f) {
            gl::BindTexture(GL_TEXTURE_2D, faces[f]);
            gl::DrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, reinterpret_cast<void*>(std::uintptr_t(12 * f)), 0);
        }
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        gl::Disable(GL_SCISSOR_TEST);
        gl::Viewport(0, 0, ww, wh);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        gl::BlitFramebuffer(0, 0, kWidth, kHeight, 0, wh, ww, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        gl::Enable(GL_SCISSOR_TEST);
        host::GLSwapMainWindow();
        gl::Finish();
    }
    const double perFrame = Seconds(start, std::chrono::steady_clock::now()) / kFrames;
    gl::DeleteProgram(program);
    gl::DeleteBuffers(2, buffers);
    gl::DeleteVertexArrays(1, &vao);
    gl::DeleteTextures(6, faces);
    gl::DeleteTextures(1, &target);
    gl::DeleteFramebuffers(1, &framebuffer);
    return perFrame;
}

}  // namespace bench
