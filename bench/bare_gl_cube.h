// The panorama frame drawn with bare GL, the yardstick of the frame benchmarks: six 512x512
// textured quads of the inside of a cube into a back buffer of the given size, blitted into
// the window and swapped each frame.
#pragma once
#include "platform/d3d8/d3d8.h"

#include <chrono>
#include <vector>

namespace bench {

struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};

constexpr int kFace = 512;

std::vector<Vertex> CubeVertices();
std::vector<WORD> CubeIndices();
// Row-vector view x projection looking along +z turned by yaw, transposed for the shader.
void Matrix(float yaw, float out[4][4]);
double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b);
// A colour texture of that size and a framebuffer drawing into it, which stays bound.
void MakeTarget(int width, int height, unsigned& texture, unsigned& framebuffer);
// Fills the bound 2D texture with a face of A8R8G8B8 words, sampled linearly from its one level
// and clamped, as the engine samples its faces.
void UploadFace(int width, int height, const void* pixels);
// Compiles and links the given vertex shader (position at 0, texture coordinates at 1, out
// "uv") with the fragment shader that samples the face, and uses the program.
unsigned FaceProgram(const char* vertexShader);
// Seconds a frame of the bare GL draw, over `frames` frames after `warmUp`.
double BareGlCubeFrames(int width, int height, int warmUp, int frames);

}  // namespace bench
