// Road surface fading out by the vertex alpha, lit by the sun, fogged, wet in the rain

precision mediump float;

uniform sampler2D u_texture0;
uniform vec3 u_ambient;
uniform vec3 u_diffuse;
uniform vec3 u_fog_color;
uniform float u_wetness;

varying vec2 v_tex0;
varying float v_lambert;
varying float v_alpha;
varying float v_fog;
varying vec3 v_normal;
varying vec3 v_to_eye;

// Wet as the road it fades into (road_fog.fsh).
vec3 wet_road(vec3 lit) {
  vec3 n = normalize(v_normal);
  vec3 e = normalize(v_to_eye);
  float facing = max(dot(n, e), 0.0);
  float grazing = 1.0 - facing;
  float grazing2 = grazing * grazing;
  float mirror = u_wetness * (0.02 + 0.98 * grazing2 * grazing2 * grazing);
  vec3 sky = min(u_fog_color * (1.0 + 1.5 * facing), vec3(1.0));
  return mix(lit * (1.0 - 0.5 * u_wetness), sky, mirror);
}

void main() {
  vec4 color = texture2D(u_texture0, v_tex0);
  vec3 light = u_ambient + u_diffuse * v_lambert;
  gl_FragColor = vec4(wet_road(color.rgb * light), color.a * v_alpha);
  gl_FragColor.rgb = mix(u_fog_color, gl_FragColor.rgb, v_fog);
}
