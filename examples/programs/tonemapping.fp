!!ARBfp1.0
# Exposure tone curve 1 - exp(-2 c) of the texel (unit 0) tinted by local 0;
# exp(-2 c) = 2^(-2 c / ln 2).
PARAM color = program.local[0];
PARAM curve = {-2.8853901, 1.0, 0.0, 0.0};
TEMP texel, power;
TEX texel, fragment.texcoord[0], texture[0], 2D;
MUL texel, texel, color;
MUL power, texel, curve.x;
EX2 power.x, power.x;
EX2 power.y, power.y;
EX2 power.z, power.z;
SUB result.color.xyz, curve.y, power;
MOV result.color.w, texel.w;
END
