// Mix of the sharp image toward the blurred one by u_lerp

precision mediump float;

uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform float u_lerp;

varying vec2 v_tex0;

void main() {
  gl_FragColor = mix(texture2D(u_texture0, v_tex0), texture2D(u_texture1, v_tex0), u_lerp);
}
