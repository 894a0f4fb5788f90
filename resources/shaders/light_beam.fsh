// Headlight beam: the beam texture as it is

precision mediump float;

uniform sampler2D u_texture0;

varying vec2 v_tex0;

void main() {
  gl_FragColor = texture2D(u_texture0, v_tex0);
}
