// Car body: paint lit by the sun plus an environment reflection

attribute vec4 a_position;
attribute vec3 a_normal;
attribute vec2 a_tex0;

uniform mat4 u_projection_view;
uniform mat4 u_model;
uniform vec3 u_lightdir;
uniform vec3 u_eyepos;

varying vec2 v_tex0;
varying float v_lambert;
varying vec2 v_env;
varying float v_facing;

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
  gl_Position = u_projection_view * world;
}
