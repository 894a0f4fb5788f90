// Flare or drop: texture times a colour, tinted by the scene light when one is set

precision mediump float;

uniform sampler2D u_texture0;
uniform vec4 u_color;
uniform vec3 u_ambient;
uniform vec3 u_diffuse;

varying vec2 v_tex0;

void main() {
  vec3 tint = u_ambient + u_diffuse;
  if (dot(tint, tint) == 0.0) tint = vec3(1.0);
  gl_FragColor = texture2D(u_texture0, v_tex0) * u_color * vec4(tint, 1.0);
}
