// Blob shadows: the texture's darkness at the shadow translucency, fogged

precision mediump float;

uniform sampler2D u_texture0;
uniform float u_translucency;
uniform vec3 u_fog_color;

varying vec2 v_tex0;
varying float v_fog;

void main() {
  vec4 color = texture2D(u_texture0, v_tex0);
  gl_FragColor = vec4(color.rgb, color.a * u_translucency);
  gl_FragColor.rgb = mix(u_fog_color, gl_FragColor.rgb, v_fog);
}
