!!ARBfp1.0
# Splits the picture into n x n cells, n = local 0 held to 1..256, and gives
# each cell the texel (unit 0) at its centre, tinted by local 1.
PARAM size = program.local[0];
PARAM color = program.local[1];
PARAM limits = {1.0, 256.0, 0.5, 0.0};
TEMP cells, coord, texel;
MAX cells.x, size.x, limits.x;
MIN cells.x, cells.x, limits.y;
RCP cells.y, cells.x;
MUL coord, fragment.texcoord[0], cells.x;
FLR coord, coord;
ADD coord, coord, limits.z;
MUL coord, coord, cells.y;
TEX texel, coord, texture[0], 2D;
MUL result.color, texel, color;
END
