// Scenery model, lit by the sun, with translucency

precision mediump float;

uniform sampler2D u_texture0;
uniform float u_translucency;
uniform vec3 u_ambient;
uniform vec3 u_diffuse;

varying vec2 v_tex0;
varying float v_lambert;

void main() {
  vec4 color = texture2D(u_texture0, v_tex0);
  vec3 light = u_ambient + u_diffuse * v_lambert;
  gl_FragColor = vec4(color.rgb * light, color.a * u_translucency);
}
