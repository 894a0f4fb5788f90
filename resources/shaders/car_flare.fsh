// Flare or drop: a texture times a colour on a quad given in world coordinates

precision mediump float;

uniform sampler2D u_texture0;
uniform vec4 u_color;

varying vec2 v_tex0;

void main() {
  gl_FragColor = texture2D(u_texture0, v_tex0) * u_color;
}
