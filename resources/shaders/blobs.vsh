// Blob shadows: the texture's darkness at the shadow translucency

attribute vec4 a_position;
attribute vec2 a_tex0;

uniform mat4 u_projection_view;
uniform mat4 u_model;

varying vec2 v_tex0;

void main() {
  vec4 world = u_model * a_position;
  v_tex0 = a_tex0;
  gl_Position = u_projection_view * world;
}
