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
// Reduces every colour channel to "PosterizeLevel" evenly spaced values
// from 0 to 1 (at least two), then tints by "Color".
uniform sampler2D Texture;
uniform vec4 Color;
uniform float PosterizeLevel;

void main()
{
    vec4 texel = texture2D(Texture, gl_TexCoord[0].xy);
    float steps = max(floor(PosterizeLevel), 2.0) - 1.0;
    vec3 levels = floor(min(texel.rgb * (steps + 1.0), steps)) / steps;
    gl_FragColor = vec4(levels, texel.a) * Color;
}
