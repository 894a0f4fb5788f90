// Model part with a fixed share of sky light and the sun, fogged

precision mediump float;

uniform sampler2D u_texture0;
uniform vec3 u_fog_color;

varying vec2 v_tex0;
varying float v_lambert;
varying float v_fog;

void main() {
  vec4 color = texture2D(u_texture0, v_tex0);
  gl_FragColor = vec4(color.rgb * (0.45 + 0.55 * v_lambert), color.a);
  gl_FragColor.rgb = mix(u_fog_color, gl_FragColor.rgb, v_fog);
}
