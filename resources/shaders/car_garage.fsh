// Garage car part: lit paint in the environment's irradiance with a specular highlight

precision mediump float;

uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform float u_translucency;
uniform vec4 u_specular_shininess;
uniform vec3 u_ambient;
uniform vec3 u_diffuse;

varying vec2 v_tex0;
varying float v_lambert;
varying vec3 v_normal;
varying vec3 v_half;

void main() {
  vec4 color = texture2D(u_texture0, v_tex0);
  vec3 normal = normalize(v_normal);
  vec3 irradiance = texture2D(u_texture2, normal.xy * 0.5 + 0.5).rgb;
  vec3 light = u_ambient * irradiance + u_diffuse * v_lambert;
  float highlight = pow(max(dot(normal, normalize(v_half)), 0.0), max(u_specular_shininess.w, 1.0));
  vec3 specular = texture2D(u_texture1, v_tex0).rgb * u_specular_shininess.rgb * highlight;
  gl_FragColor = vec4(color.rgb * light + specular, color.a * u_translucency);
}
