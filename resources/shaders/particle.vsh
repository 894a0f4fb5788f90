// Particle: texture times vertex colour

attribute vec4 a_position;
attribute vec2 a_tex0;
attribute vec4 a_color;

uniform mat4 u_projection_view;
uniform mat4 u_model;

varying vec2 v_tex0;
varying vec4 v_color;

void main() {
  vec4 world = u_model * a_position;
  v_tex0 = a_tex0;
  v_color = a_color;
  gl_Position = u_projection_view * world;
}
