vs.1.1
; the cube's shader
def c5, 1.0, -2.0, 0.5, 0
m4x4 oPos, v0, c0
mov oT0, v7
mul oD0, v5, c4
