// The presentation tests' game: a game directory with the generated global files and the
// fixture game, and the main object started in it on the offscreen display and the
// loopback sound device, the way the program starts it at 1024x768 in 32 bits.
#pragma once
#include <cstdint>
#include <string>

struct IDirect3DTexture8;

namespace presenttest {

// Fills the directory with the generated global files and the fixture game.
void MakeGame(const std::string& dir);

// Makes the frame picture every carrier picture of the menu screens ("Menu512" .. "Menu16"),
// which then only give their textures a size.
void CarriersFromFramePicture(const std::string& dir);

// Rebuilds the main object in the directory and starts it on the manual clock: window,
// Direct3D, device, input, the sound on the loopback device unless told not to, and Init,
// with no faults and no input queued.
void StartMainObject(const std::string& dir, bool withSound = true);

// Releases the main object and the sound, destroys the window and drops its messages; no
// frames captured, the real clock again.
void StopMainObject();

// The A8R8G8B8 texel of the texture's top level; 0xDEADBEEF when there is none to read.
std::uint32_t Texel(IDirect3DTexture8* texture, int x, int y);
// The red, green and blue of two colours within the tolerance of each other.
bool Near(std::uint32_t got, std::uint32_t want, int tolerance = 16);

}  // namespace presenttest
