!!ARBfp1.0
# Moves each texel of the texture (unit 1) by the displacement map (unit 0):
# red and green from 0 to 1 mean -1 to +1 times local 1 texels of local 0
# size; the result is tinted by local 2.
PARAM texel = program.local[0];
PARAM displacement = program.local[1];
PARAM color = program.local[2];
PARAM expand = {2.0, -1.0, 0.0, 0.0};
TEMP offset, coord, texel0;
TEX offset, fragment.texcoord[0], texture[0], 2D;
MAD offset, offset, expand.x, expand.y;
MUL offset, offset, displacement;
MUL offset, offset, texel;
MOV coord, fragment.texcoord[0];
ADD coord.xy, coord, offset;
TEX texel0, coord, texture[1], 2D;
MUL result.color, texel0, color;
END
