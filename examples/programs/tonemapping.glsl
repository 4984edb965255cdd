#vertexprogram
// The tone-mapping quad is laid out with y down; reading t upside down
// brings render targets and copies out upright all the same.
void main()
{
    gl_TexCoord[0] = vec4(gl_MultiTexCoord0.s, 1.0 - gl_MultiTexCoord0.t, 0.0, 1.0);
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
