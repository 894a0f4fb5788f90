// Flat colour, fogged

precision mediump float;

uniform vec4 u_color;
uniform vec3 u_fog_color;

varying float v_fog;

void main() {
  gl_FragColor = u_color;
  gl_FragColor.rgb = mix(u_fog_color, gl_FragColor.rgb, v_fog);
}
