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
// Moves each texel of "Texture" by the displacement map: red and green
// from 0 to 1 mean -1 to +1 times "DisplacementScale" texels.
uniform sampler2D DisplacementMap;
uniform sampler2D Texture;
uniform vec2 TexelSize;
uniform vec2 DisplacementScale;
uniform vec4 Color;

void main()
{
    vec2 t = gl_TexCoord[0].xy;
    vec2 offset = (texture2D(DisplacementMap, t).rg * 2.0 - 1.0) * DisplacementScale * TexelSize;
    gl_FragColor = texture2D(Texture, t + offset) * Color;
}
