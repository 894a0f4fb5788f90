// Ground surface blended over another through a mask texture

attribute vec4 a_position;
attribute vec2 a_tex0;
attribute vec2 a_tex1;

uniform mat4 u_projection_view;
uniform mat4 u_model;

varying vec2 v_tex0;
varying vec2 v_tex1;

void main() {
  vec4 world = u_model * a_position;
  v_tex0 = a_tex0;
  v_tex1 = a_tex1;
  gl_Position = u_projection_view * world;
}
