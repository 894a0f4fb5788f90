// 9-tap binomial blur along u_inv_pixeloffset over the unit quad

precision mediump float;

uniform sampler2D u_texture0;
uniform vec2 u_inv_pixeloffset;

varying vec2 v_tex0;

void main() {
  vec4 sum = vec4(0.0);
  sum += texture2D(u_texture0, v_tex0 + u_inv_pixeloffset * -4.0) * 0.00390625;
  sum += texture2D(u_texture0, v_tex0 + u_inv_pixeloffset * -3.0) * 0.03125000;
  sum += texture2D(u_texture0, v_tex0 + u_inv_pixeloffset * -2.0) * 0.10937500;
  sum += texture2D(u_texture0, v_tex0 + u_inv_pixeloffset * -1.0) * 0.21875000;
  sum += texture2D(u_texture0, v_tex0 + u_inv_pixeloffset * 0.0) * 0.27343750;
  sum += texture2D(u_texture0, v_tex0 + u_inv_pixeloffset * 1.0) * 0.21875000;
  sum += texture2D(u_texture0, v_tex0 + u_inv_pixeloffset * 2.0) * 0.10937500;
  sum += texture2D(u_texture0, v_tex0 + u_inv_pixeloffset * 3.0) * 0.03125000;
  sum += texture2D(u_texture0, v_tex0 + u_inv_pixeloffset * 4.0) * 0.00390625;
  gl_FragColor = sum;
}
