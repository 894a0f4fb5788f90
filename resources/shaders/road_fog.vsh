// Road surface, lit by the sun, fogged, wet in the rain

attribute vec4 a_position;
attribute vec3 a_normal;
attribute vec2 a_tex0;

uniform mat4 u_projection_view;
uniform mat4 u_model;
uniform vec3 u_lightdir;
uniform vec3 u_eyepos;
uniform float u_fog_far;
uniform float u_fog_invlen;

varying vec2 v_tex0;
varying float v_lambert;
varying float v_fog;
varying vec3 v_normal;
varying vec3 v_to_eye;

void main() {
  vec4 world = u_model * a_position;
  v_tex0 = a_tex0;
  vec3 normal = normalize((u_model * vec4(a_normal, 0.0)).xyz);
  v_lambert = max(dot(normal, u_lightdir), 0.0);
  v_fog = clamp((u_fog_far - distance(world.xyz, u_eyepos)) * u_fog_invlen, 0.0, 1.0);
  v_normal = normal;
  v_to_eye = u_eyepos - world.xyz;
  gl_Position = u_projection_view * world;
}
