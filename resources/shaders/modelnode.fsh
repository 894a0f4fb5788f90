// Scenery batch cell, lit by the daytime's ambient light and the sun

precision mediump float;

uniform sampler2D u_texture0;
uniform vec3 u_ambient;
uniform vec3 u_diffuse;

varying vec2 v_tex0;
varying float v_lambert;

void main() {
  vec4 color = texture2D(u_texture0, v_tex0);
  vec3 light = u_ambient + u_diffuse * v_lambert;
  gl_FragColor = vec4(color.rgb * light, color.a);
}
