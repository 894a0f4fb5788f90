// 5-tap binomial blur along u_inv_pixeloffset over the unit quad

precision mediump float;

uniform sampler2D u_texture0;
uniform vec2 u_inv_pixeloffset;

varying vec2 v_tex0;

void main() {
  vec4 sum = vec4(0.0);
  sum += texture2D(u_texture0, v_tex0 + u_inv_pixeloffset * -2.0) * 0.06250000;
  sum += texture2D(u_texture0, v_tex0 + u_inv_pixeloffset * -1.0) * 0.25000000;
  sum += texture2D(u_texture0, v_tex0 + u_inv_pixeloffset * 0.0) * 0.37500000;
  sum += texture2D(u_texture0, v_tex0 + u_inv_pixeloffset * 1.0) * 0.25000000;
  sum += texture2D(u_texture0, v_tex0 + u_inv_pixeloffset * 2.0) * 0.06250000;
  gl_FragColor = sum;
}
