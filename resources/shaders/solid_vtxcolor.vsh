// Vertex colour times a colour

attribute vec4 a_position;
attribute vec4 a_color;

uniform mat4 u_projection_view;
uniform mat4 u_model;

varying vec4 v_color;

void main() {
  vec4 world = u_model * a_position;
  v_color = a_color;
  gl_Position = u_projection_view * world;
}
