!!ARBfp1.0
# Reduces every colour channel of the texel (unit 0) to local 0 evenly
# spaced values from 0 to 1 (at least two), then tints by local 1.
PARAM level = program.local[0];
PARAM color = program.local[1];
PARAM limits = {2.0, 1.0, 0.0, 0.0};
TEMP levels, texel, value;
FLR levels.x, level.x;
MAX levels.x, levels.x, limits.x;
SUB levels.y, levels.x, limits.y;
RCP levels.z, levels.y;
TEX texel, fragment.texcoord[0], texture[0], 2D;
MUL value, texel, levels.x;
MIN value, value, levels.y;
FLR value, value;
MUL value.xyz, value, levels.z;
MOV value.w, texel.w;
MUL result.color, value, color;
END
