#if GL_ES
precision highp float;
#endif

// The board picture under the scanline pattern. The pattern's live cell is 3 texels wide and 6
// high: one board pixel across, two board rows down (a dark line at the top of each row). Each
// texel holds a grey level and how much of it covers the picture.
uniform sampler2D sampler;
uniform sampler2D scanline_sampler;
uniform vec2 textureSize;

varying vec2 v_texcoord;

void main()
{
    vec3 colour = texture2D(sampler, v_texcoord).rgb;
    vec2 boardPixel = v_texcoord * textureSize;
    vec2 cell = floor(vec2(fract(boardPixel.x) * 3.0, fract(boardPixel.y * 0.5) * 6.0));
    vec4 mask = texture2D(scanline_sampler, (cell + 0.5) / 8.0);
    gl_FragColor = vec4(mix(colour, vec3(mask.r), mask.a), 1.0);
}
