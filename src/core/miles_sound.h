// Start-up and shut-down of the MP3 library; Glb::isAIL_SUCCES tells whether it runs. The
// device layer starts it with the sound devices; the sound code defines it.
#pragma once

// 1 when the library started, 0 when it did not.
int MilesSoundInit();
void MilesSoundUnInit();
