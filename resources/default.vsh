// The game picture: positions arrive in view points, origin at the bottom left.
attribute vec2 position;
attribute vec2 texcoord;

uniform vec2 screenSize;

varying vec2 v_texcoord;

void main()
{
    gl_Position = vec4(position / screenSize * 2.0 - 1.0, 0.0, 1.0);
    v_texcoord = texcoord;
}
