// Road edge: the edge surface where the rough mask covers it, faded by the vertex alpha, lit by
// the sun

precision mediump float;

uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform vec3 u_ambient;
uniform vec3 u_diffuse;

varying vec2 v_tex0;
varying vec2 v_tex1;
varying float v_alpha;
varying float v_lambert;

void main() {
  vec4 edge = texture2D(u_texture0, v_tex0);
  float cover = texture2D(u_texture1, v_tex1).a * v_alpha;
  vec3 light = u_ambient + u_diffuse * v_lambert;
  gl_FragColor = vec4(edge.rgb * light, edge.a * cover);
}
