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
// Sobel edge strength of the luminance, white on black, tinted by "Color".
uniform sampler2D Texture;
uniform vec4 Color;
uniform vec2 TexelSize;

float luminance(vec2 t)
{
    return dot(texture2D(Texture, t).rgb, vec3(0.299, 0.587, 0.114));
}

void main()
{
    vec2 t = gl_TexCoord[0].xy;
    vec2 dx = vec2(TexelSize.x, 0.0);
    vec2 dy = vec2(0.0, TexelSize.y);
    float topLeft = luminance(t - dx + dy), top = luminance(t + dy), topRight = luminance(t + dx + dy);
    float left = luminance(t - dx), right = luminance(t + dx);
    float bottomLeft = luminance(t - dx - dy), bottom = luminance(t - dy), bottomRight = luminance(t + dx - dy);
    float gx = (topRight + 2.0 * right + bottomRight) - (topLeft + 2.0 * left + bottomLeft);
    float gy = (topLeft + 2.0 * top + topRight) - (bottomLeft + 2.0 * bottom + bottomRight);
    float edge = clamp(length(vec2(gx, gy)), 0.0, 1.0);
    gl_FragColor = vec4(vec3(edge), 1.0) * Color;
}
