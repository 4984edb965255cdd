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
// Sharpens: five times the texel less its four neighbours ("TexelSize"
// apart), tinted by "Color".
uniform sampler2D Texture;
uniform vec4 Color;
uniform vec2 TexelSize;

void main()
{
    vec2 t = gl_TexCoord[0].xy;
    vec2 dx = vec2(TexelSize.x, 0.0);
    vec2 dy = vec2(0.0, TexelSize.y);
    vec4 centre = texture2D(Texture, t);
    vec4 around = texture2D(Texture, t - dx) + texture2D(Texture, t + dx)
                + texture2D(Texture, t - dy) + texture2D(Texture, t + dy);
    gl_FragColor = vec4(clamp(5.0 * centre.rgb - around.rgb, 0.0, 1.0), centre.a) * Color;
}
