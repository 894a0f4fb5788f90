/*
 * Builds the garage room and its one car, swaps or repaints the car, and draws a frame from an
 * orbiting camera. Initialisation has to come first: it fills the camera, the shared texture
 * handles, the prop list and the car that the other functions read. A frame computes projection
 * and view, sends them to every program listed for it, then draws props, shadow, car parts and
 * flares in that order. Meshes and textures are borrowed from the garage's resource tables, so
 * teardown drops the car and props before it empties those tables.
 */
#include "common/garage/garage_scene.h"

#include <cmath>
#include <cstring>

#include "common/garage/garage_resources.h"
#include "common/gfx/gfx_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/mesh.h"
#include "common/mesh/shape.h"
#include "common/microstl/allocator.h"
#include "common/model/mat4.h"
#include "common/resources/theme.h"
#include "platform/base/log.h"

// All zero until the scene is initialised. The eye is derived from base_eye and the angle, so a
// change to base_eye shows only after the next garage_turn_camera.
GarageCamera garage_camera;
// Owned here: a switch or teardown deletes the model and sets the pointer to null, and painting
// and drawing check for null first.
GarageCarModel* garage_car = nullptr;
// Holds plain copies whose mesh pointers and texture names belong to the resource tables, so
// destroying the list frees no GL object.
MicroVector<GarageProp> garage_props(&heap_allocator);

namespace {

constexpr float kPi = 3.14159265f;
// The eye starts 6.2 m from the vertical axis and 2.2 m up; turning keeps both, so 6.2 is also the
// orbit's radius.
constexpr float kBaseEye[3] = {6.2f, 0.0f, 2.2f};
constexpr RenderState kOpaque = DEPTH_WRITE | DEPTH_LESS | CULL_BACK;  // 21
// Without DEPTH_WRITE a pane does not hide what is drawn after it, yet DEPTH_LESS still lets
// nearer opaque parts cover it. Without CULL_BACK both sides of the glass are drawn.
constexpr RenderState kTranslucent = DEPTH_LESS | BLEND_ALPHA;         // 68
// Index into vertex_layouts; that entry has to describe FlareVertex as it is laid out below.
constexpr int kFlareLayout = 9;

// Weak, so the scene does not keep its requester alive; a delegate that has gone is simply not
// told.
std::weak_ptr<GarageSceneDelegate> scene_delegate;
// Copies of names owned by the resource tables, hence zeroed at teardown and not deleted here.
GLuint irradiance_texture = 0;
GLuint front_flare_texture = 0;
GLuint rear_flare_texture = 0;
// u_specular_shininess of car_garage as last sent: the renderer keeps no cache of it.
float sent_specular[4];

// One flare corner as read straight from client memory: 12 bytes of position, 2 of texture
// coordinates and 2 of padding make 16. The byte coordinates run from 0 to 255 across the texture.
struct FlareVertex {
  float position[3];
  uint8_t uv[2];
  uint8_t pad[2];
};
static_assert(sizeof(FlareVertex) == 16);

// A location is valid for its own program only, and gl.Uniform calls write to the program in use,
// so callers switch to the same id first.
GLint uniform(ShaderProgramId id, UniformSlot slot) { return shader_programs[id].uniform_locations[slot]; }

// The null pointer is an offset of 0 into the index buffer recorded in the vertex array. The mesh
// must already be on the GPU, which garage_mesh sees to for the props.
void draw_mesh(const Mesh& mesh) {
  gfx_bind_vertex_array(mesh.vertex_array);
  gl.DrawElements(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_SHORT, nullptr);
}

// Uniforms are stored per program, so each one needs its own copy of the matrix, sent while it is
// in use. The two car programs also take the eye's position.
void upload_camera(const float view_projection[16]) {
  for (ShaderProgramId id : {SHADER_CAR, SHADER_CAR_GARAGE}) {
    gfx_use_program(id);
    gl.Uniform3fv(uniform(id, UNIFORM_EYEPOS), 1, garage_camera.eye);
    gl.UniformMatrix4fv(uniform(id, UNIFORM_PROJECTION_VIEW), 1, GL_FALSE, view_projection);
  }
  for (ShaderProgramId id : {SHADER_MODEL, SHADER_SOLID, SHADER_SPRITE, SHADER_FONT, SHADER_CAR_FLARE}) {
    gfx_use_program(id);
    gl.UniformMatrix4fv(uniform(id, UNIFORM_PROJECTION_VIEW), 1, GL_FALSE, view_projection);
  }
}

// State and program are set once for the whole room; just light, texture and matrix change per
// prop. Brightness becomes a grey ambient colour, 0.8 giving (0.8, 0.8, 0.8), beside a constant
// white.
void draw_props() {
  const float white[3] = {1, 1, 1};
  gfx_set_render_state(kOpaque);
  gfx_use_program(SHADER_MODEL);
  for (const GarageProp& prop : garage_props) {
    const float ambient[3] = {prop.brightness, prop.brightness, prop.brightness};
    gfx_set_light_colors(SHADER_MODEL, ambient, white);
    gfx_bind_texture(prop.texture);
    gfx_set_model_matrix(prop.model_matrix);
    draw_mesh(*prop.mesh);
  }
}

struct PartLook {
  GarageCarPartIndex part;
  float color[3];  // u_ambient
  float specular;  // r = g = b
  float shininess;
  // Below 1 the part is drawn with kTranslucent, otherwise with kOpaque.
  float alpha;
};

// The parts in drawing order with their light; translucent glass comes last. The headlight's colour
// exceeds one: the lamp glows.
constexpr PartLook kSimpleParts[] = {
    {GARAGE_PART_BODY, {0.9f, 0.9f, 0.9f}, 0.2f, 25, 1},
    {GARAGE_PART_WINDOWS, {0.9f, 0.9f, 0.9f}, 0.15f, 35, 1},
    {GARAGE_PART_BRAKES, {2.6f, 2.6f, 2.6f}, 0.3f, 50, 1},
    {GARAGE_PART_WHEEL0, {0.9f, 0.9f, 0.9f}, 0, 0, 1},
    {GARAGE_PART_WHEEL1, {0.9f, 0.9f, 0.9f}, 0, 0, 1},
    {GARAGE_PART_WHEEL2, {0.9f, 0.9f, 0.9f}, 0, 0, 1},
    {GARAGE_PART_WHEEL3, {0.9f, 0.9f, 0.9f}, 0, 0, 1},
};
// Used when the car has an interior. Windows and headlight glass, at alpha 0.5, blend with what
// the frame already holds, so an opaque part moved below them would not show through.
constexpr PartLook kDetailedParts[] = {
    {GARAGE_PART_BODY, {0.9f, 0.9f, 0.9f}, 0.2f, 25, 1},
    {GARAGE_PART_INTERIOR, {0.6f, 0.6f, 0.6f}, 0, 0, 1},
    {GARAGE_PART_HEADLIGHT, {2.0f, 2.0f, 1.7f}, 0.8f, 40, 1},
    {GARAGE_PART_CAGE, {0.9f, 0.9f, 0.9f}, 0.3f, 30, 1},
    {GARAGE_PART_HANDLES, {0.9f, 0.9f, 0.9f}, 0.5f, 30, 1},
    {GARAGE_PART_BRAKES, {2.6f, 2.6f, 2.6f}, 0.3f, 50, 1},
    {GARAGE_PART_WHEEL0, {0.9f, 0.9f, 0.9f}, 0, 0, 1},
    {GARAGE_PART_WHEEL1, {0.9f, 0.9f, 0.9f}, 0, 0, 1},
    {GARAGE_PART_WHEEL2, {0.9f, 0.9f, 0.9f}, 0, 0, 1},
    {GARAGE_PART_WHEEL3, {0.9f, 0.9f, 0.9f}, 0, 0, 1},
    {GARAGE_PART_WINDOWS, {0.9f, 0.9f, 0.9f}, 0.6f, 50, 0.5f},
    {GARAGE_PART_HEADLIGHT_GLASS, {0.9f, 0.9f, 0.9f}, 0.9f, 50, 0.5f},
};

// N is deduced from the array, so one function serves both tables, and adding a row needs no count
// changed.
template <size_t N>
void draw_car_parts(const GarageCarModel& car, const PartLook (&looks)[N]) {
  for (const PartLook& look : looks) {
    // Packed as the shader's single vector: the grey specular level in the first three components,
    // shininess in the fourth.
    const float specular[4] = {look.specular, look.specular, look.specular, look.shininess};
    garage_draw_car_part(car.parts[look.part], look.color, specular, look.alpha);
  }
}

void draw_flares(const GarageCarModel& car) {
  // The eye's direction around the vertical axis, in -pi to pi; at the base eye (6.2, 0) it is 0.
  const float camera_azimuth = std::atan2(garage_camera.eye[1], garage_camera.eye[0]);
  const struct {
    const float* point;
    float mirror;
    GLuint texture;
    float size;
  } flares[4] = {{car.front_flare, 1, front_flare_texture, 0.7f},
                 {car.front_flare, -1, front_flare_texture, 0.7f},
                 {car.rear_flare, 1, rear_flare_texture, 0.5f},
                 {car.rear_flare, -1, rear_flare_texture, 0.5f}};
  for (const auto& flare : flares) {
    // The car stores one point per end; negating x gives the lamp on the other side.
    const float p[3] = {flare.point[0] * flare.mirror, flare.point[1], flare.point[2]};
    // The points count their height from the ground, where the body stands, not from the chassis.
    const float* m = car.parts[GARAGE_PART_BODY].model_matrix;
    float world[3];
    // Matrices are column-major, so row r of column c is m[4 * c + r]; m[12 + r] adds the
    // translation.
    for (int r = 0; r < 3; ++r) world[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    garage_draw_flare(flare.texture, world, flare.size, garage_flare_intensity(camera_azimuth, p));
  }
}

// Rescales a vector to the given length: (3, 0, 4) with size 0.7 has length 5, so s = 0.14 and the
// result is (0.42, 0, 0.56). A zero vector gives zeros instead of a division by zero.
void scale_axis(float x, float y, float z, float size, float out[3]) {
  const float length = std::sqrt(x * x + y * y + z * z);
  const float s = length > 0 ? size / length : 0;
  out[0] = x * s;
  out[1] = y * s;
  out[2] = z * s;
}

}  // namespace

// Turns base_eye and not the current eye, so repeated calls set an absolute angle and no rounding
// error builds up. A quarter turn takes (6.2, 0, 2.2) to (0, 6.2, 2.2).
void garage_turn_camera(float angle) {
  garage_camera.orbit_angle = angle;
  const float c = std::cos(angle), s = std::sin(angle);
  const float* b = garage_camera.base_eye;
  garage_camera.eye[0] = c * b[0] - s * b[1];
  garage_camera.eye[1] = s * b[0] + c * b[1];
  garage_camera.eye[2] = b[2];
}

// Overwrites garage_car without deleting it, so an earlier scene has to be freed before this is
// called again.
void garage_init_scene(std::weak_ptr<GarageSceneDelegate> delegate, const Json& car, const char* paint) {
  std::memcpy(garage_camera.base_eye, kBaseEye, sizeof kBaseEye);
  std::memcpy(garage_camera.eye, kBaseEye, sizeof kBaseEye);
  garage_camera.target[0] = 0;
  garage_camera.target[1] = 0;
  garage_camera.target[2] = garage_target_height();
  scene_delegate = std::move(delegate);

  if (!res_set_current_scene("theme1", 1, 1)) FATAL("resources.json: no theme \"theme1\" for the garage");
  gfx_reset_state();
  gfx_set_sun_direction(76.74f, 45.0f);
  // The byte pattern differs from every row of the part tables, so the first part drawn sends its
  // values. A zero fill would match the wheels' (0, 0, 0, 0) and skip a send that is needed.
  std::memset(sent_specular, 0xff, sizeof sent_specular);  // NaN: nothing was sent
  garage_camera.orbit_angle = 0;
  garage_camera.previous_pan_offset = 0;

  irradiance_texture = garage_texture("garage-irradiance.plz|L").texture;
  front_flare_texture = garage_texture("garage_flare_front.plz|L").texture;
  rear_flare_texture = garage_texture("garage_flare_rear.plz|L").texture;

  garage_props.clear();
  // Room for all rows is taken at once, so the appends below do not regrow the list.
  garage_props.reserve_exact(kGaragePropCount);
  for (const GaragePropRow& row : garage_props_table) {
    GarageProp prop{};
    prop.mesh = garage_mesh(row.mesh);
    prop.texture = garage_texture(row.texture).texture;
    garage_prop_matrix(row, prop.model_matrix);
    prop.brightness = row.brightness;
    garage_props.append(prop);
  }
  garage_car = garage_load_car(car, paint);
}

void garage_set_car(const Json& car, const char* paint) {
  // The old model goes before the new one is built, so the two never exist together, and the null
  // keeps garage_car from dangling during the load.
  garage_delete_car(garage_car);
  garage_car = nullptr;
  garage_car = garage_load_car(car, paint);
  // Told last, when the new car is already in place.
  if (auto delegate = scene_delegate.lock()) delegate->enableGui();
}

void garage_set_car_previous(const Json& car, const char* paint) { garage_set_car(car, paint); }

// With no car nothing happens, and the texture is not even loaded. A replaced paint stays in the
// resource tables until teardown, so returning to it is a lookup.
void garage_set_paint_texture(const char* desc) {
  if (garage_car) garage_car->parts[GARAGE_PART_BODY].diffuse = garage_texture(desc).texture;
}

void garage_draw_scene() {
  // An offscreen target brings its own size; with none bound the view's size sets the projection.
  const RenderTarget* target = gfx_state.current_render_target;
  const float width = target ? static_cast<float>(target->width) : static_cast<float>(gfx_state.view_width);
  const float height =
      target ? static_cast<float>(target->height) : static_cast<float>(gfx_state.view_height);
  // The projection is stored first and the camera set next, so that view_projection is read only
  // once both are in place.
  garage_projection(width, height, gfx_state.projection);
  float view[16];
  mat4_look_at(garage_camera.eye, garage_camera.target, view);
  gfx_set_camera(view);
  upload_camera(gfx_state.view_projection);

  draw_props();
  if (!garage_car) return;
  const float centre[2] = {garage_car->position[0], garage_car->position[1]};
  const float size[2] = {7, 4};
  // The shadow comes after the floor it lies on and before the car that stands over it.
  gfx_draw_sprite_texture(garage_car->shadow, centre, size, kPi);
  if (garage_car->has_interior) {
    draw_car_parts(*garage_car, kDetailedParts);
  } else {
    draw_car_parts(*garage_car, kSimpleParts);
  }
  draw_flares(*garage_car);
}

void garage_draw_car_part(const GarageCarPart& part, const float color[3], const float specular[4],
                          float alpha) {
  const float diffuse[3] = {0.8f, 0.8f, 0.8f};
  gfx_set_render_state(alpha >= 1 ? kOpaque : kTranslucent);
  gfx_use_program(SHADER_CAR_GARAGE);
  gfx_set_translucency(SHADER_CAR_GARAGE, alpha);
  gfx_set_light_colors(SHADER_CAR_GARAGE, color, diffuse);
  gfx_bind_texture_unit(0, part.diffuse);
  gfx_bind_texture_unit(1, part.specular);
  gfx_bind_texture_unit(2, irradiance_texture);
  gfx_set_model_matrix(part.model_matrix);
  // Neighbouring parts with equal values share one send: after the first wheel the other three
  // skip it. This holds only while every change to this uniform passes through here.
  if (std::memcmp(sent_specular, specular, sizeof sent_specular) != 0) {
    gl.Uniform4fv(uniform(SHADER_CAR_GARAGE, UNIFORM_SPECULAR_SHININESS), 1, specular);
    std::memcpy(sent_specular, specular, sizeof sent_specular);
  }
  draw_mesh(*part.mesh);
}

void garage_draw_flare(GLuint texture, const float position[3], float size, float intensity) {
  gfx_use_program(SHADER_CAR_FLARE);
  // No depth flag is set, so the car's body does not hide a flare; its intensity alone fades it.
  // The colour's alpha is 0 because under premultiplied blending a zero source alpha leaves the
  // background at full strength and just adds light.
  gfx_set_render_state(BLEND_PREMULTIPLIED);
  gl.Uniform4f(uniform(SHADER_CAR_FLARE, UNIFORM_COLOR), intensity, intensity, intensity, 0);
  gfx_bind_texture(texture);
  // The view's first two rows are the camera's right and up directions.
  const float* v = gfx_state.view;
  float r[3], u[3];
  scale_axis(v[0], v[4], v[8], size, r);
  scale_axis(v[1], v[5], v[9], size, u);
  // Corners run top left, top right, bottom right, bottom left, the order the shared quad indices
  // have to fit.
  const float signs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
  const uint8_t uvs[4][2] = {{255, 0}, {255, 255}, {0, 255}, {0, 0}};
  FlareVertex quad[4];
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 3; ++i) quad[k].position[i] = position[i] + signs[k][0] * r[i] + signs[k][1] * u[i];
    quad[k].uv[0] = uvs[k][0];
    quad[k].uv[1] = uvs[k][1];
  }
  // The corners live on the stack, so no array buffer may be bound, or their address would be
  // taken as an offset into it. The index buffer is bound after vertex array 0 because that
  // binding belongs to the vertex array.
  gfx_bind_vertex_array(0);
  gfx_bind_array_buffer(0);
  gfx_bind_element_buffer(gfx_state.quad_index_buffer);
  const VertexLayout* layout = &vertex_layouts[kFlareLayout];
  gfx_enable_vertex_layout(quad, layout);
  gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
  // Switched off before returning, so no later draw reads attributes from the stack array that is
  // gone by then.
  gfx_disable_vertex_layout(layout);
}

// Order matters: the car and props point at meshes and textures that the last call frees, so they
// go first. Afterwards the scene can be initialised anew.
void garage_free_scene() {
  scene_delegate.reset();
  garage_delete_car(garage_car);
  garage_car = nullptr;
  garage_props.destroy();
  irradiance_texture = front_flare_texture = rear_flare_texture = 0;
  garage_release_resources();
}
