// Ground surface blended over another through a mask texture

precision mediump float;

uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform vec3 u_ambient_diffuse;

varying vec2 v_tex0;
varying vec2 v_tex1;

void main() {
  vec4 color = texture2D(u_texture0, v_tex0);
  float mask = texture2D(u_texture1, v_tex1).a;
  gl_FragColor = vec4(color.rgb * u_ambient_diffuse, color.a * mask);
}
