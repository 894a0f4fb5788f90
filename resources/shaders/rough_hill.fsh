// Road edge on a hill: the edge surface where the rough mask covers it, faded by the vertex
// alpha, over the area's ground, lit by the sun

precision mediump float;

uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform vec3 u_ambient;
uniform vec3 u_diffuse;

varying vec2 v_tex0;
varying vec2 v_tex1;
varying float v_alpha;
varying float v_lambert;
// World-sized coordinates lose the texture's detail at medium precision.
#ifdef GL_FRAGMENT_PRECISION_HIGH
varying highp vec2 v_ground;
#else
varying vec2 v_ground;
#endif

void main() {
  vec4 edge = texture2D(u_texture0, v_tex0);
  float cover = texture2D(u_texture1, v_tex1).a * v_alpha;
  vec3 light = u_ambient + u_diffuse * v_lambert;
  vec3 color = mix(texture2D(u_texture2, v_ground).rgb, edge.rgb, cover * edge.a);
  gl_FragColor = vec4(color * light, 1.0);
}
