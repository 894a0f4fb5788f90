// Car body: paint lit by the sun plus an environment reflection, fogged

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
varying vec2 v_env;
varying float v_facing;
varying float v_fog;

void main() {
  vec4 world = u_model * a_position;
  v_tex0 = a_tex0;
  vec3 normal = normalize((u_model * vec4(a_normal, 0.0)).xyz);
  v_lambert = max(dot(normal, u_lightdir), 0.0);
  vec3 to_eye = normalize(u_eyepos - world.xyz);
  vec3 mirrored = reflect(-to_eye, normal);
  // The sky picture holds the sky in its upper half: up-going reflections read it.
  v_env = vec2(0.5 + 0.5 * mirrored.x, 0.5 - 0.5 * mirrored.z);
  v_facing = 1.0 - abs(dot(normal, to_eye));
  v_fog = clamp((u_fog_far - distance(world.xyz, u_eyepos)) * u_fog_invlen, 0.0, 1.0);
  gl_Position = u_projection_view * world;
}
