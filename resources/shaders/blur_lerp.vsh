// Mix of the sharp image toward the blurred one by u_lerp

attribute vec4 a_position;

uniform mat4 u_projection_view;
uniform mat4 u_model;

varying vec2 v_tex0;

void main() {
  vec4 world = u_model * a_position;
  v_tex0 = a_position.xy;
  gl_Position = u_projection_view * world;
}
