// Textured sprite with translucency

precision mediump float;

uniform sampler2D u_texture0;
uniform float u_translucency;

varying vec2 v_tex0;

void main() {
  vec4 color = texture2D(u_texture0, v_tex0);
  gl_FragColor = vec4(color.rgb, color.a * u_translucency);
}
