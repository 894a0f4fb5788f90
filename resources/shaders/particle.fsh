// Particle: texture times vertex colour

precision mediump float;

uniform sampler2D u_texture0;

varying vec2 v_tex0;
varying vec4 v_color;

void main() {
  gl_FragColor = texture2D(u_texture0, v_tex0) * v_color;
}
