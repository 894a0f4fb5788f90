// Flare or drop: a texture times a colour on a quad given in world coordinates

attribute vec4 a_position;
attribute vec2 a_tex0;

uniform mat4 u_projection_view;

varying vec2 v_tex0;

void main() {
  v_tex0 = a_tex0;
  gl_Position = u_projection_view * a_position;
}
