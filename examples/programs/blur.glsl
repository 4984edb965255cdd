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
// One pass of a separable blur: taps one texel apart along "scale"
// (1/width, 0) or (0, 1/height), weights 1/4, 1/2, 1/4, times "factor".
uniform sampler2D Texture0;
uniform float factor;
uniform vec2 scale;

void main()
{
    vec2 t = gl_TexCoord[0].xy;
    vec4 sum = 0.25 * texture2D(Texture0, t - scale)
             + 0.5 * texture2D(Texture0, t)
             + 0.25 * texture2D(Texture0, t + scale);
    gl_FragColor = sum * factor;
}
