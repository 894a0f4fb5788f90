// Model part with a fixed share of sky light and the sun

precision mediump float;

uniform sampler2D u_texture0;

varying vec2 v_tex0;
varying float v_lambert;

void main() {
  vec4 color = texture2D(u_texture0, v_tex0);
  gl_FragColor = vec4(color.rgb * (0.45 + 0.55 * v_lambert), color.a);
}
