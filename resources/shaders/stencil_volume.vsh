// Shadow volume faces; only the stencil counts

attribute vec4 a_position;

uniform mat4 u_projection_view;
uniform mat4 u_model;

void main() {
  vec4 world = u_model * a_position;
  gl_Position = u_projection_view * world;
}
