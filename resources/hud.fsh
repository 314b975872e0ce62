#if GL_ES
precision highp float;
#endif

// The on-screen controls, with their own transparency.
uniform sampler2D sampler;

varying vec2 v_texcoord;

void main()
{
    gl_FragColor = texture2D(sampler, v_texcoord);
}
