!!ARBfp1.0
# One pass of a separable blur: taps one texel apart along local 1
# (1/width, 0) or (0, 1/height), weights 1/4, 1/2, 1/4, times local 0.
# The same input is bound on units 2, 1 and 0: one tap from each.
PARAM factor = program.local[0];
PARAM scale = program.local[1];
PARAM weights = {0.25, 0.5, 0.0, 0.0};
TEMP coord, before, centre, after, sum;
SUB coord, fragment.texcoord[0], scale;
TEX before, coord, texture[2], 2D;
TEX centre, fragment.texcoord[0], texture[1], 2D;
ADD coord, fragment.texcoord[0], scale;
TEX after, coord, texture[0], 2D;
ADD sum, before, after;
MUL sum, sum, weights.x;
MAD sum, centre, weights.y, sum;
MUL result.color, sum, factor.x;
END
