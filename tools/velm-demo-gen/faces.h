// The six face pictures of a face film: each face one flat colour, its name written in the
// middle and a white square in its top-left corner, so that a test or a player can tell
// which face is shown and which way up.
#pragma once
#include <cstdint>
#include <string>

// The colour (0xRRGGBB) of face i: FRONT, RIGHT, BACKK, LEFTT, DOWNN, UPPPP.
std::uint32_t FaceColour(int face);
// face0.png .. face5.png of size x size in dir, each labelled with the prefix and the face name.
bool WriteFacePictures(const std::string& dir, int size, const std::string& label);
// The demo's faces of scene index k: face i in the hue of face i, each channel 255 - 32k
// where the hue has it and 32k where not; the label in the upper third, an 8 x 8 grid and a
// solid centre of 3/8 of the size.
std::uint32_t DemoFaceColour(int face, int k);
bool WriteDemoFacePictures(const std::string& dir, int size, const std::string& label, int k);
// One flat picture with a label: PNG, or JPEG when the name ends in ".jpg".
bool WriteLabelledPicture(const std::string& path, int width, int height, std::uint32_t rgb, const std::string& label);
