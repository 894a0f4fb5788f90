// Particle: texture times vertex colour, fogged

precision mediump float;

uniform sampler2D u_texture0;
uniform vec3 u_fog_color;

varying vec2 v_tex0;
varying vec4 v_color;
varying float v_fog;

void main() {
  gl_FragColor = texture2D(u_texture0, v_tex0) * v_color;
  gl_FragColor.rgb = mix(u_fog_color, gl_FragColor.rgb, v_fog);
}
