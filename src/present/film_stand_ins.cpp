// What the cube frame and the cross-fade commands need from the films until the films come:
// each logs once and does the least. The films replace this file.
#include "core/placeholder.h"
#include "present/cube.h"

void QDX9_Cube_AnimSound::CopyLastFrameFullScreenAnim2TEMPTex4Transfuse()
{
    PlaceholderStep("QDX9_Cube_AnimSound::CopyLastFrameFullScreenAnim2TEMPTex4Transfuse");
    StartTransfuse(0);
}

int QDX9_Cube::HasSubTitres() const { return 0; }

void QDX9_Cube::DrawSubTitres(unsigned int)
{
    PlaceholderStep("QDX9_Cube::DrawSubTitres");
}
