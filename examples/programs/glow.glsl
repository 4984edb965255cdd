#vertexprogram
// Texture coordinates pass unchanged: sources are read as they lie in
// texture memory, so render targets and copies come out upright on the
// full-screen quad (the texture matrix would flip render targets).
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
#fragmentprogram
// One pass of a separable glow: the blur of blur.glsl times "factor", less
// "color" (a threshold: the first pass keeps only what is brighter than it),
// never below zero.
uniform sampler2D Texture0;
uniform float factor;
uniform vec3 color;
uniform vec2 scale;

void main()
{
    vec2 t = gl_TexCoord[0].xy;
    vec4 sum = 0.25 * texture2D(Texture0, t - scale)
             + 0.5 * texture2D(Texture0, t)
             + 0.25 * texture2D(Texture0, t + scale);
    gl_FragColor = vec4(max(sum.rgb * factor - color, 0.0), sum.a);
}
