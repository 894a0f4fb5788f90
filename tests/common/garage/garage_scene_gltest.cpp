/*
 * Examines the garage scene through its globals and the GL calls it makes, not through pictures. A
 * test describes a car in JSON, garage_init_scene or a car switch turns it into garage_car, and
 * car_draws records one frame and reduces it to the car's parts in drawing order. Other tests read
 * the wheels' poses, count GL objects before and after the scene's life, count the allocations of
 * a frame, and provoke the messages for broken data. The fixture only prepares GL and the
 * resources; each test builds the scene it needs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/garage/garage_resources.h"
#include "common/garage/garage_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/mesh/mesh.h"
#include "common/mesh/shape.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "common/texture/texture_cache.h"
#include "tests/common/physics/allocation_counter.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/garage_scene_view.h"
#include "tests/support/gl_draw_log.h"
#include "tests/support/gl_test_context.h"
#include "ui/image_view.h"
#include "ui/view_snapshot.h"

namespace {

// Opaque parts write depth and skip back faces. Translucent ones are still hidden by what stands
// before them, but write no depth themselves and show both sides.
constexpr RenderState kOpaque = DEPTH_WRITE | DEPTH_LESS | CULL_BACK;
constexpr RenderState kTranslucent = DEPTH_LESS | BLEND_ALPHA;

// A car made of the room's models, so that every part has a model of its own to be told apart by.
Json simple_car() {
  return Json::parse(R"({
    "dimensions": {"z_pos": 0.5, "front_wheel": [0.75, 1.25], "rear_wheel": [0.75, -1.25]},
    "front_flare": [0.62, 1.85, 1.04], "rear_flare": [0.62, -1.9, 1.21],
    "body": {"mesh": "garage_box.mlz"}, "windows": {"mesh": "garage_tin.mlz"}, "wheel": {"mesh": "garage_tyres.mlz"},
    "brakes": {"mesh": "garage_fire.mlz", "garage_on": "garage_socket.plz|L"},
    "paint": {"default": {"garage_texture": "garage_poster1.plz|L"}, "works": {"garage_texture": "garage_poster2.plz|L"}},
    "garage_body_specular": "car_paint_specular.plz", "garage_wheel_specular": "car_wheel_specular.plz",
    "garage_shadow": "car_hatch_garage_shadow.plz"})");
}

Json detailed_car() {
  Json car = simple_car();
  car["interior"] = {{"mesh", "garage_chair.mlz"}, {"texture", "garage_box2.plz|L"}};
  car["headlight"] = {{"mesh", "garage_goblet.mlz"}, {"texture", "garage_box3.plz|L"}};
  // This mesh takes the place of the body's own when the car is drawn: the list for the detailed
  // car begins with garage_barel.mlz and has no garage_box.mlz.
  car["body_headlight"] = "garage_barel.mlz";
  car["headlight_glass"] = "garage_audio.mlz";
  car["cage"] = "garage_trolley.mlz";
  car["handles"] = "garage_balance.mlz";
  return car;
}

class CountingDelegate : public GarageSceneDelegate {
 public:
  void enableGui() override { ++calls; }
  int calls = 0;
};

// Two draws are equal when model, state and texture all agree, so comparing two vectors also
// compares the order of drawing.
struct PartDraw {
  std::string mesh;
  RenderState state;
  GLuint texture;
  bool operator==(const PartDraw&) const = default;
};

// GoogleTest finds this by argument lookup, so it must stay in PartDraw's namespace; without it a
// failed comparison would print raw bytes.
void PrintTo(const PartDraw& draw, std::ostream* out) {
  *out << draw.mesh << " state " << draw.state << " texture " << draw.texture;
}

// The comparisons hold because the same descriptor gives the GL name the scene already uses. Call
// it while the scene exists.
GLuint texture_of(const char* desc) { return garage_texture(desc).texture; }

// The car's parts as one frame draws them: the model (by its vertex array), render state and texture.
std::vector<PartDraw> car_draws() {
  // Turns the cache around, from vertex array to model name. It is filled anew on each call, as a
  // rebuilt scene can have other vertex arrays.
  std::map<GLuint, std::string> meshes;
  for (const auto& slot : mesh_cache) meshes[slot.value->vertex_array] = slot.key;
  test_start_draw_log();
  garage_draw_scene();
  std::vector<PartDraw> parts;
  for (const RecordedDraw& draw : test_stop_draw_log()) {
    // Keeps only what the car's program drew, so draws made with other programs do not appear in
    // the list.
    if (draw.program == SHADER_CAR_GARAGE)
      parts.push_back({meshes[draw.vertex_array], draw.state, draw.texture0});
  }
  return parts;
}

class GarageSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_gfx_prepare();
    test_load_game_resources();
  }
  // This also runs when a test has already freed the scene or never built one in this process, so
  // garage_free_scene has to accept both.
  void TearDown() override {
    garage_free_scene();
    test_release_game_resources();
  }
};

TEST_F(GarageSceneTest, ASimpleCarDrawsBodyOpaqueWindowsBrakesAndWheelsInThePaint) {
  garage_init_scene({}, simple_car(), "default");
  const GLuint paint = texture_of("garage_poster1.plz|L");
  // The order is body, windows, brakes, then the four wheels. Without a cabin behind them the
  // windows are opaque and wear the paint.
  const std::vector<PartDraw> expected = {
      {"garage_box.mlz", kOpaque, paint},
      {"garage_tin.mlz", kOpaque, paint},
      {"garage_fire.mlz", kOpaque, texture_of("garage_socket.plz|L")},
      {"garage_tyres.mlz", kOpaque, paint},
      {"garage_tyres.mlz", kOpaque, paint},
      {"garage_tyres.mlz", kOpaque, paint},
      {"garage_tyres.mlz", kOpaque, paint},
  };
  EXPECT_EQ(car_draws(), expected);
}

TEST_F(GarageSceneTest, ADetailedCarDrawsItsCabinThenTheGlassLastAtHalfAlpha) {
  Json car = detailed_car();
  // Gives the wheels a texture of their own, so they no longer wear the paint as the simple car's
  // wheels do.
  car["wheel_h"] = {{"mesh", "garage_tyres.mlz"}, {"texture", "tyres1.plz"}};
  garage_init_scene({}, car, "default");
  const GLuint paint = texture_of("garage_poster1.plz|L"), interior = texture_of("garage_box2.plz|L");
  const GLuint tyres = texture_of("tyres1.plz");
  // The windows and the headlight glass come after everything opaque, because blending needs the
  // colours behind the glass to be in the picture already. The cage shares the interior's texture.
  const std::vector<PartDraw> expected = {
      {"garage_barel.mlz", kOpaque, paint},
      {"garage_chair.mlz", kOpaque, interior},
      {"garage_goblet.mlz", kOpaque, texture_of("garage_box3.plz|L")},
      {"garage_trolley.mlz", kOpaque, interior},
      {"garage_balance.mlz", kOpaque, texture_of("car_handles_grey.plz")},
      {"garage_fire.mlz", kOpaque, texture_of("garage_socket.plz|L")},
      {"garage_tyres.mlz", kOpaque, tyres},
      {"garage_tyres.mlz", kOpaque, tyres},
      {"garage_tyres.mlz", kOpaque, tyres},
      {"garage_tyres.mlz", kOpaque, tyres},
      {"garage_tin.mlz", kTranslucent, paint},
      {"garage_audio.mlz", kTranslucent, paint},
  };
  EXPECT_EQ(car_draws(), expected);
}

TEST_F(GarageSceneTest, APaintChangesTheBodyOnlyAndASwitchBuildsWithThePaintItIsGiven) {
  auto delegate = std::make_shared<CountingDelegate>();
  garage_init_scene(delegate, simple_car(), "default");
  const GLuint first = texture_of("garage_poster1.plz|L"), second = texture_of("garage_poster2.plz|L");

  garage_set_paint_texture("garage_poster2.plz|L");
  std::vector<PartDraw> draws = car_draws();
  // Stops here if the number of parts is wrong, since the lines below index into the list: 0 is
  // the body, 1 the windows, 3 the first wheel.
  ASSERT_EQ(draws.size(), 7u);
  EXPECT_EQ(draws[0].texture, second);  // body
  EXPECT_EQ(draws[1].texture, first);   // windows
  EXPECT_EQ(draws[3].texture, first);   // a wheel in the paint
  // Neither building the scene nor previewing a paint calls the delegate; each of the two switches
  // below does so once.
  EXPECT_EQ(delegate->calls, 0);

  // A preview is not kept: the switch builds the car in the paint it is given.
  garage_set_car(simple_car(), "default");
  EXPECT_EQ(car_draws()[0].texture, first);
  EXPECT_EQ(delegate->calls, 1);
  // The paint "works" names the same texture as the preview did, but here it reaches the wheels as
  // well as the body.
  garage_set_car_previous(simple_car(), "works");
  draws = car_draws();
  EXPECT_EQ(draws[0].texture, second);
  EXPECT_EQ(draws[3].texture, second);
  EXPECT_EQ(delegate->calls, 2);
}

TEST_F(GarageSceneTest, TheWheelsStandAtTheirAxleHeightTurnedApartAndTheFrontOnesSteered) {
  garage_init_scene({}, simple_car(), "default");
  // The highest point of the wheel's model above its origin, which serves as the height of the
  // axle.
  const float r = mesh_cache.find("garage_tyres.mlz")[0]->z_max;
  EXPECT_FLOAT_EQ(garage_wheel_reference_height(*mesh_cache.find("garage_tyres.mlz")[0]), r);
  // h = r - z_pos, turned a quarter with the body: front (car +y) points along world -x.
  const struct {
    float position[3];
    float rotation[4];
  } rows[] = {
      {{-1.25f, -0.75f, r}, {0, 0, 0.5591928f, -0.8290376f}},
      {{-1.25f, 0.75f, r}, {0, 0, 0.8290375f, 0.5591929f}},
      {{1.25f, -0.75f, r}, {0, 0, 0.70710677f, -0.70710677f}},
      {{1.25f, 0.75f, r}, {0, 0, 0.70710677f, 0.70710677f}},
  };
  for (int i = 0; i < 4; ++i) {
    const GarageCarPart& wheel = garage_car->parts[GARAGE_PART_WHEEL0 + i];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(wheel.position[k], rows[i].position[k], 1e-5f) << "wheel " << i;
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(wheel.rotation[k], rows[i].rotation[k]) << "wheel " << i;
    // The matrix is translation x rotation.
    EXPECT_FLOAT_EQ(wheel.model_matrix[12], wheel.position[0]);
    EXPECT_FLOAT_EQ(wheel.model_matrix[14], wheel.position[2]);
  }
  // The body's model rests its origin on the ground below the car's point at z_pos.
  EXPECT_FLOAT_EQ(garage_car->position[2], 0.5f);
  EXPECT_FLOAT_EQ(garage_car->parts[GARAGE_PART_BODY].model_matrix[14], 0.0f);
  EXPECT_FLOAT_EQ(garage_car->front_flare[2], 1.04f - 0.5f);
}

// Makes and drops one name to learn how far the driver has counted, then asks about every name up
// to 64 beyond it. Name 0 is never an object. This suits drivers that hand out small names in
// sequence; a name far above the probe would be missed.
int live_names(GLboolean (*is)(GLuint), void (*make)(GLsizei, GLuint*),
               void (*drop)(GLsizei, const GLuint*)) {
  GLuint probe = 0;
  make(1, &probe);
  drop(1, &probe);
  int count = 0;
  for (GLuint name = 1; name <= probe + 64; ++name) count += is(name) ? 1 : 0;
  return count;
}

int live_textures() { return live_names(gl.IsTexture, gl.GenTextures, gl.DeleteTextures); }
int live_buffers() { return live_names(gl.IsBuffer, gl.GenBuffers, gl.DeleteBuffers); }

TEST_F(GarageSceneTest, TeardownFreesWhatTheSceneLoadedAndNothingElse) {
  // What other screens hold: a cached texture, a cached model and the UI's picture of a view.
  const TextureInfo other = *texture_get("car_lamp_on.png", true, false);
  Mesh* other_mesh = res_get_mesh("car_hatch_body.mlz", true);
  auto view = std::make_shared<ImageView>(UIImage::imageNamed("button_black45"));
  // Rendering the view before counting puts any texture it loads on first use into the baseline,
  // so it is not mistaken for one the garage left behind.
  const std::shared_ptr<UIImage> before = view_render_to_image(*view, 1);
  const int textures = live_textures(), buffers = live_buffers();

  // The second round shows that the garage can be built again after it was freed and that nothing
  // piles up.
  for (int round = 0; round < 2; ++round) {
    garage_init_scene({}, garage_fleet_model("T1C1"), "default");
    // The lower bounds make sure there was something to free; equal counts after an empty scene
    // would prove nothing.
    EXPECT_GT(garage_owned_texture_count(), 30);
    EXPECT_GT(garage_owned_mesh_count(), 20);
    garage_draw_scene();
    garage_free_scene();
    EXPECT_EQ(live_textures(), textures) << "round " << round;
    EXPECT_EQ(live_buffers(), buffers) << "round " << round;
  }

  EXPECT_TRUE(gl.IsTexture(other.texture));
  EXPECT_EQ(texture_cache.find("car_lamp_on.png")->texture, other.texture);
  ASSERT_NE(mesh_cache.find("car_hatch_body.mlz"), nullptr);
  EXPECT_EQ(*mesh_cache.find("car_hatch_body.mlz"), other_mesh);
  EXPECT_TRUE(gl.IsVertexArray(other_mesh->vertex_array));
  const std::shared_ptr<UIImage> after = view_render_to_image(*view, 1);
  const int w = static_cast<int>(before->size().width), h = static_cast<int>(before->size().height);
  // A third of the columns and rows is enough to notice a texture that was deleted or replaced
  // under the view.
  for (int y = 0; y < h; y += 3)
    for (int x = 0; x < w; x += 3) {
      EXPECT_EQ(after->pixelAt(x, y).r, before->pixelAt(x, y).r);
      EXPECT_EQ(after->pixelAt(x, y).a, before->pixelAt(x, y).a);
    }
}

// Every GL call does nothing, so that only the program's own allocations are counted.
template <typename F>
struct NoGl;
// Takes a function pointer type apart into result and arguments, so that call has exactly the same
// signature. R() is 0, false or null, and is also valid for void.
template <typename R, typename... A>
struct NoGl<R (*)(A...)> {
  static R call(A...) { return R(); }
};

GlFunctions no_gl() {
  GlFunctions table;
// Expanded once for each name in the function list; decltype picks the signature that belongs to
// the entry.
#define DUSTREK_NO_GL(name) table.name = &NoGl<decltype(table.name)>::call;
  DUSTREK_GL_FUNCTIONS(DUSTREK_NO_GL)
#undef DUSTREK_NO_GL
  return table;
}

TEST_F(GarageSceneTest, AFrameAllocatesNothing) {
  // Without a working counter the result would be 0 whatever the frame did, so the test is skipped
  // instead of passing.
  if (!allocation_counter::install()) GTEST_SKIP() << "allocations are counted in sanitizer builds only";
  garage_init_scene({}, detailed_car(), "default");
  // One frame is drawn ahead with the real driver, so memory taken only on first use is not
  // counted.
  garage_draw_scene();
  gl.Finish();  // the rasteriser's threads are done before counting starts
  const GlFunctions driver = gl;
  gl = no_gl();
  const int allocations = allocations_during([] {
    for (int frame = 0; frame < 100; ++frame) {
      // The angle changes with every frame, from 0 to 4.95, so work that depends on the camera is
      // done each time.
      garage_turn_camera(0.05f * static_cast<float>(frame));
      garage_draw_scene();
    }
  });
  // The real functions have to be back before TearDown, which deletes GL objects through this
  // table.
  gl = driver;
  EXPECT_EQ(allocations, 0);
}

using GarageSceneDeathTest = GarageSceneTest;

TEST_F(GarageSceneDeathTest, BrokenBundleDataStopsNamingTheCarOrTheFileAndTheKey) {
  // This style runs the test binary again for each child instead of only forking, which matters
  // because the rasteriser has threads that a fork would not carry over. The statements take
  // effect in the child alone, so renaming the themes in the last check leaves this process's list
  // as it was.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Json no_specular = simple_car();
  no_specular.erase("garage_wheel_specular");
  EXPECT_DEATH(garage_init_scene({}, no_specular, "default"),
               "car garage_box.mlz: \"garage_wheel_specular\" is missing");
  // The car is complete, but it has only the paints "default" and "works", so asking for "classic"
  // is what fails.
  Json no_paint = simple_car();
  EXPECT_DEATH(garage_init_scene({}, no_paint, "classic"),
               "car garage_box.mlz: \"paint\" → \"classic\" .* is missing");
  Json long_shadow = simple_car();
  // Exactly one character over the limit of 47, so a limit that is off by one would let it
  // through.
  long_shadow["garage_shadow"] = "car_a_name_of_forty_eight_characters_shadows.plz";
  EXPECT_DEATH(garage_init_scene({}, long_shadow, "default"),
               "fleet.json: car garage_box.mlz: \"garage_shadow\" .* has 48 characters, at most 47 fit");
  // Without the theme the room is lit by, the garage cannot stand.
  EXPECT_DEATH(
      {
        for (Theme* theme : theme_list) theme->name[0] = 'x';
        garage_init_scene({}, simple_car(), "default");
      },
      "resources.json: no theme \"theme1\" for the garage");
}

}  // namespace
