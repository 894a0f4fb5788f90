// Road edge on a hill: the edge surface where the rough mask covers it, faded by the vertex
// alpha, over the area's ground, lit by the sun

attribute vec4 a_position;
attribute vec3 a_normal;
attribute vec2 a_tex0;
attribute vec2 a_tex1;
attribute float a_alpha;

uniform mat4 u_projection_view;
uniform mat4 u_model;
uniform vec3 u_lightdir;

varying vec2 v_tex0;
varying vec2 v_tex1;
varying float v_alpha;
varying float v_lambert;
varying vec2 v_ground;

void main() {
  vec4 world = u_model * a_position;
  v_tex0 = a_tex0;
  v_tex1 = a_tex1;
  v_alpha = a_alpha;
  // The area's ground repeats every 8 units, as on the hill slopes beside the edge.
  v_ground = world.xy * 0.125;
  vec3 normal = normalize((u_model * vec4(a_normal, 0.0)).xyz);
  v_lambert = max(dot(normal, u_lightdir), 0.0);
  gl_Position = u_projection_view * world;
}
