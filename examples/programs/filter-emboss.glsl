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
// Emboss: mid grey plus the difference to the upper-left neighbour, lit
// from the top left, tinted by "Color".
uniform sampler2D Texture;
uniform vec4 Color;
uniform vec2 TexelSize;

void main()
{
    vec2 t = gl_TexCoord[0].xy;
    vec4 centre = texture2D(Texture, t);
    vec4 light = texture2D(Texture, t + vec2(-TexelSize.x, TexelSize.y));
    float relief = dot(light.rgb - centre.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(vec3(clamp(0.5 + 2.0 * relief, 0.0, 1.0)), centre.a) * Color;
}
