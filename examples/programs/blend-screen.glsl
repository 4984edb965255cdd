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
// Screen: one minus the product of the inverses; never darker than either.
// "Texture0" is the base, "Texture1" the decal; the result is tinted by
// "Color" and keeps the base's alpha.
uniform sampler2D Texture0;
uniform sampler2D Texture1;
uniform vec4 Color;

void main()
{
    vec4 base = texture2D(Texture0, gl_TexCoord[0].xy);
    vec4 decal = texture2D(Texture1, gl_TexCoord[0].xy);
    gl_FragColor = vec4(1.0 - (1.0 - base.rgb) * (1.0 - decal.rgb), base.a) * Color;
}
