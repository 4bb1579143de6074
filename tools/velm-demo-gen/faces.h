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
