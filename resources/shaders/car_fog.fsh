// Car body: paint lit by the sun plus an environment reflection, fogged

precision mediump float;

uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform float u_translucency;
uniform vec2 u_reflection;
uniform vec3 u_ambient;
uniform vec3 u_diffuse;
uniform vec3 u_fog_color;

varying vec2 v_tex0;
varying float v_lambert;
varying vec2 v_env;
varying float v_facing;
varying float v_fog;

void main() {
  vec4 color = texture2D(u_texture0, v_tex0);
  vec3 light = u_ambient + u_diffuse * v_lambert;
  // u_reflection weighs the paint (x) against the mirrored sky (y), which glances off more at a
  // grazing angle and dims with the light of the daytime.
  vec3 reflected = texture2D(u_texture1, v_env).rgb * min(light, vec3(1.0));
  float glance = u_reflection.y * (0.4 + 0.6 * v_facing);
  gl_FragColor = vec4(color.rgb * light * u_reflection.x + reflected * glance, color.a * u_translucency);
  gl_FragColor.rgb = mix(u_fog_color, gl_FragColor.rgb, v_fog);
}
