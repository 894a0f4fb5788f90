// Ground surface lit by the scene's ambient-diffuse colour

precision mediump float;

uniform sampler2D u_texture0;
uniform vec3 u_ambient_diffuse;

varying vec2 v_tex0;

void main() {
  vec4 color = texture2D(u_texture0, v_tex0);
  gl_FragColor = vec4(color.rgb * u_ambient_diffuse, color.a);
}
