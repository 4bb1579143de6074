// The art of the demo's menu screens: the shared pictures of the Global directory with the
// frames of the menu films, and the buttons and text cards of each screen.
#pragma once
#include <string>
#include <vector>

// GAMEDIR/Global: MainMenu.dds, CircleFull.dds, ConfrmDlg.dds, Polzunok.jpg, House.jpg and
// House.bmp; STAGEDIR: the frames of the four menu films as PNG with alpha,
// vortex0..7, start0..29, slider0..20 and dialog.
bool WriteMenuArt(const std::string& gameDir, const std::string& stageDir);

// A menu button of 192 x 56 or the given size: white label and grey border, or (active)
// yellow label and border, opaque.
bool WriteButtonPicture(const std::string& path, int width, int height, const std::string& label, bool active);

// A flat card with lines of text, each centred, as large as fits (at most 4 font pixels).
bool WriteCardPicture(const std::string& path, int width, int height, unsigned rgb,
                      const std::vector<std::string>& lines);
