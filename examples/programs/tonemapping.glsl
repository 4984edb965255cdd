#vertexprogram
// Passes the first texture coordinate set through the unit-0 texture matrix
// (render-target textures flip there), like the fixed-function path the ARB
// programs see.
void main()
{
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
#fragmentprogram
// Exposure tone curve: 1 - exp(-2 c) of the texel tinted by "Color" lifts
// dark and mid tones and rolls highlights off below white.
uniform sampler2D Texture;
uniform vec4 Color;

void main()
{
    vec4 texel = texture2D(Texture, gl_TexCoord[0].xy) * Color;
    gl_FragColor = vec4(1.0 - exp(-2.0 * texel.rgb), texel.a);
}
