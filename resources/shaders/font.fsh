// Text: the glyph texture's coverage in the text colour

precision mediump float;

uniform sampler2D u_texture0;
uniform vec4 u_color;

varying vec2 v_tex0;

void main() {
  gl_FragColor = vec4(u_color.rgb, u_color.a * texture2D(u_texture0, v_tex0).a);
}
