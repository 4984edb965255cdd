!!ARBfp1.0
# One pass of a separable glow: the blur of blur.fp times local 0, less the
# colour in local 2 (a threshold), never below zero. Input on unit 0.
PARAM factor = program.local[0];
PARAM scale = program.local[1];
PARAM color = program.local[2];
PARAM weights = {0.25, 0.5, 0.0, 0.0};
TEMP coord, before, centre, after, sum;
SUB coord, fragment.texcoord[0], scale;
TEX before, coord, texture[0], 2D;
TEX centre, fragment.texcoord[0], texture[0], 2D;
ADD coord, fragment.texcoord[0], scale;
TEX after, coord, texture[0], 2D;
ADD sum, before, after;
MUL sum, sum, weights.x;
MAD sum, centre, weights.y, sum;
MAD sum.xyz, sum, factor.x, -color;
MAX result.color.xyz, sum, weights.z;
MOV result.color.w, sum.w;
END
