vs.1.1
mov a0.x, v0.x
mov oPos, c[a0.x + 2]
m3x2 oT0, v7, c8
mov oD1.x, v7.x
mov oFog, v7.y
mov oPts.x, v7.y
mad r0, v0, c1, -r1.xyzw
dp3 r1.x, r0, r0
rsq r1.x, r1.x
exp r2, r1.x
lit r3, r2
min r4, r3, c2
sge r5, r4, r3
expp r6, r5.x
logp r7, r6.y
frc r8, r7
nop
