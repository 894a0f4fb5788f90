// Scenery batch cell, lit by the daytime's ambient light and the sun

attribute vec4 a_position;
attribute vec3 a_normal;
attribute vec2 a_tex0;

uniform mat4 u_projection_view;
uniform mat4 u_model;
uniform vec3 u_lightdir;

varying vec2 v_tex0;
varying float v_lambert;

void main() {
  vec4 world = u_model * a_position;
  v_tex0 = a_tex0;
  vec3 normal = normalize((u_model * vec4(a_normal, 0.0)).xyz);
  v_lambert = max(dot(normal, u_lightdir), 0.0);
  gl_Position = u_projection_view * world;
}
