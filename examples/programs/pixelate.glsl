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
// Splits the picture into "PixelateSize" x "PixelateSize" cells (1 to 256)
// and gives each cell the texel at its centre, tinted by "Color".
uniform sampler2D Texture;
uniform vec4 Color;
uniform float PixelateSize;

void main()
{
    float cells = clamp(PixelateSize, 1.0, 256.0);
    vec2 t = (floor(gl_TexCoord[0].xy * cells) + 0.5) / cells;
    gl_FragColor = texture2D(Texture, t) * Color;
}
