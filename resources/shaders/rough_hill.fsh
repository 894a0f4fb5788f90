// Hill side: the two side surfaces on slopes, the area's ground where it is flat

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
varying float v_flat;

void main() {
  vec4 color = mix(texture2D(u_texture0, v_tex0), texture2D(u_texture1, v_tex1), v_alpha);
  vec3 light = u_ambient + u_diffuse * v_lambert;
  color = mix(color, texture2D(u_texture2, v_tex0), v_flat * v_flat);
  gl_FragColor = vec4(color.rgb * light, color.a);
}
