/*
 * Tests on a live GL context that a scene's light, fog, sun direction and camera reach the shader
 * programs, whether they were built before the values were set or are built afterwards. A test
 * puts a theme, daytime and weather in place with a ScopedScene, calls gfx_reset_state() to load
 * them and reads the uniforms back from GL, not from the caches. Reading through uniform() builds
 * a program that is not built yet, so a check that a program is still unbuilt has to come before
 * the first read of it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "common/gfx/gfx_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/resources/theme.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/theme_fixture.h"

namespace {

// The uniform's value as GL holds it in the program (it must be active there), which is built first
// when it is not yet: a program built after the scene was loaded takes the scene's uniforms then.
std::vector<float> uniform(ShaderProgramId id, UniformSlot slot, int components) {
  // This comes before the lookups below because a program not built yet gets its handle and
  // uniform table only here.
  gfx_use_program(id);
  const ShaderProgram& program = shader_programs[id];
  EXPECT_TRUE(program.uniform_present[slot]) << shader_program_name(id) << " " << uniform_slot_name(slot);
  // GetUniformfv writes as many floats as the uniform has, whatever the caller asked for, so there
  // is room for a 4x4 matrix. NAN equals nothing, so a component GL did not write fails the
  // comparison.
  std::vector<float> value(16, NAN);
  gl.GetUniformfv(program.program, program.uniform_locations[slot], value.data());
  value.resize(static_cast<size_t>(components));
  return value;
}

// Deletes the program as if it had never been used: its next use builds it again.
void forget_program(ShaderProgramId id) {
  ShaderProgram& program = shader_programs[id];
  // GL only marks a program for deletion while it is current, so it is taken out of use first. The
  // cached pointer goes too, or the next use could take this program for the current one and skip
  // the build.
  if (gfx_state.current_program == &program) {
    gl.UseProgram(0);
    gfx_state.current_program = nullptr;
  }
  gl.DeleteProgram(program.program);
  program.program = 0;
  // These caches describe uniforms that went with the deleted program. Left in place, an equal
  // light loaded later would seem to be uploaded already.
  for (int i = 0; i < 3; ++i) program.cached_ambient[i] = program.cached_diffuse[i] = -1.0f;
  program.cached_translucency = -1.0f;
}

// Gives each test fresh GL state and its own theme. The scenes get the theme as a raw pointer, so
// it is held here, where it outlives any ScopedScene in a test body.
class SceneReset : public testing::Test {
 protected:
  void SetUp() override {
    test_gfx_prepare();
    theme_ = test_load_fixture_theme("minimal.json");
  }
  ThemePtr theme_;
};

// Checks the caches and GL separately after a reset, then shows that both agree: DEPTH_LESS needs
// only the depth test switched on, since GL_LESS is already the function.
TEST_F(SceneReset, LeavesDefaultCachesSoDepthLessNeedsNoDepthFunction) {
  ScopedScene scene(theme_.get(), 1, 1);
  // Moves the render state, the depth function, the blend mode and the texture binding off their
  // defaults, so the checks below cannot pass on values nobody reset.
  gfx_set_render_state(DEPTH_WRITE | DEPTH_LEQUAL | CULL_BACK | BLEND_ADD);
  gfx_bind_texture(77);
  gfx_use_program(SHADER_ROAD);  // built, so the light load uploads to it now
  gfx_use_program(SHADER_SOLID);
  gfx_reset_state();
  EXPECT_EQ(gfx_state.render_state, 0u);
  EXPECT_EQ(gfx_state.blend_mode, 0u);
  EXPECT_EQ(gfx_state.depth_function, static_cast<RenderState>(DEPTH_LESS));
  EXPECT_EQ(gfx_state.bound_textures[0], 0u);
  EXPECT_EQ(gfx_state.bound_vertex_array, 0u);
  EXPECT_EQ(gfx_state.bound_array_buffer, 0u);
  EXPECT_EQ(gfx_state.bound_element_buffer, 0u);
  // Loading the light switched programs; the cache follows GL.
  GLint program = 0;
  gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
  ASSERT_NE(gfx_state.current_program, nullptr);
  EXPECT_EQ(static_cast<GLuint>(program), gfx_state.current_program->program);
  GLint depth_function = 0;
  gl.GetIntegerv(GL_DEPTH_FUNC, &depth_function);
  EXPECT_EQ(depth_function, GL_LESS);

  gl_recorder_start();
  gfx_set_render_state(DEPTH_LESS);
  gl_recorder_stop();
  EXPECT_EQ(gl_recorder_describe(), gl_calls_text({{GlCall::Enable, {GL_DEPTH_TEST}}}));
}

// The scene's second argument counts daytimes from 1, so 2 reads daytime_configs[1]. The third
// picks the weather: 1 takes the dry light, 2 the rain's and 3 the fog's.
TEST_F(SceneReset, LoadsTheLightOfTheDaytimeAndWeather) {
  const DaytimeConfig& dusk = theme_->daytime_configs[1];
  {
    ScopedScene scene(theme_.get(), 2, 1);
    gfx_reset_state();
    EXPECT_EQ(uniform(SHADER_ROAD, UNIFORM_AMBIENT, 3),
              std::vector<float>(dusk.dry.ambient, dusk.dry.ambient + 3));
    // A fog program takes the light of the current weather as well, here the dry one, although the
    // weather is clear.
    EXPECT_EQ(uniform(SHADER_FOLIAGE_FOG, UNIFORM_DIFFUSE, 3),
              std::vector<float>(dusk.dry.diffuse, dusk.dry.diffuse + 3));
    // The uniform holds one minus the theme's value: a translucency of 0.25 arrives as 0.75. The
    // fog value in the next test arrives unchanged.
    EXPECT_FLOAT_EQ(uniform(SHADER_BLOBS, UNIFORM_TRANSLUCENCY, 1)[0], 1.0f - dusk.dry.translucency);

    // The same light again is compared with the caches and uploads nothing.
    gl_recorder_start();
    gfx_reset_state();
    gl_recorder_stop();
    EXPECT_EQ(gl_recorder_count(GlCall::Uniform3fv), 0u);
    EXPECT_EQ(gl_recorder_count(GlCall::Uniform1f), 0u);
  }
  {
    // Same theme and daytime, other weather: only the choice of the fog block can change the
    // expected ambient.
    ScopedScene scene(theme_.get(), 2, 3);
    gfx_reset_state();
    EXPECT_EQ(uniform(SHADER_ROUGH_HILL, UNIFORM_AMBIENT, 3),
              std::vector<float>(dusk.fog.ambient, dusk.fog.ambient + 3));
  }
}

// The rows run in a fixed order on the same built programs. The clear row follows the rain row, so
// the programs already hold the rain's fog when the clear scene is loaded.
TEST_F(SceneReset, FogAndRainLoadTheFogProgramsAndClearWeatherLeavesThem) {
  const DaytimeConfig& day = theme_->daytime_configs[0];
  const struct {
    int weather;
    const FogBlock* fog;
    float wetness;  // of the road's fog twins
  } rows[] = {{3, &day.fog, 0.0f},
              {2, &day.rain, day.rain.road_wetness},
              {1, &day.rain, day.rain.road_wetness}};  // clear weather keeps the rain's fog
  // With a wetness of zero the rain rows could not be told from the fog row, which expects 0.
  ASSERT_GT(day.rain.road_wetness, 0.0f);
  // Every program built, so that a fog program the reset leaves out shows below.
  for (int index = 0; index < SHADER_PROGRAM_COUNT; ++index)
    gfx_use_program(static_cast<ShaderProgramId>(index));
  for (const auto& row : rows) {
    ScopedScene scene(theme_.get(), 1, row.weather);
    gfx_reset_state();
    const FogBlock& fog = *row.fog;
    // Every program that draws with fog.
    for (int index = 0; index < SHADER_PROGRAM_COUNT; ++index) {
      ShaderProgramId id = static_cast<ShaderProgramId>(index);
      // Programs without fog are skipped, as uniform() reports a failure for a uniform the program
      // does not have.
      if (!shader_programs[id].uniform_present[UNIFORM_FOG_FAR]) continue;
      SCOPED_TRACE(shader_program_name(id));
      EXPECT_EQ(uniform(id, UNIFORM_FOG_COLOR, 3), std::vector<float>(fog.fog_color, fog.fog_color + 3));
      EXPECT_FLOAT_EQ(uniform(id, UNIFORM_FOG_FAR, 1)[0], fog.fog_far);
      // The shader gets the inverse of the fog's length: near 100 and far 600 give 1 / 500 =
      // 0.002.
      EXPECT_FLOAT_EQ(uniform(id, UNIFORM_FOG_INVLEN, 1)[0], 1.0f / (fog.fog_far - fog.fog_near));
    }
    for (ShaderProgramId id : {SHADER_ROAD_FOG, SHADER_ROAD_TRANSITION_FOG})
      EXPECT_FLOAT_EQ(uniform(id, UNIFORM_WETNESS, 1)[0], row.wetness) << shader_program_name(id);
    EXPECT_FLOAT_EQ(uniform(SHADER_BLOBS_FOG, UNIFORM_TRANSLUCENCY, 1)[0], fog.translucency);
  }
}

// Each program is deleted before the reset, so the light, fog and sun are set while it does not
// exist. Its first use must then fetch them all from the current scene.
TEST_F(SceneReset, AProgramNotBuiltIsLeftForItsFirstUseAndThenTakesTheScene) {
  const DaytimeConfig& dusk = theme_->daytime_configs[1];
  const struct {
    ShaderProgramId id;
    int weather;
    const FogBlock* fog;      // the fog it takes, if a fog program
    const LightBlock* light;  // the light it takes, if a lit program
  } rows[] = {
      // Fog twins, which clear weather never draws with.
      {SHADER_ROAD_FOG, 1, nullptr, &dusk.dry},
      {SHADER_MODEL_FOG, 2, &dusk.rain, nullptr},
      {SHADER_ROAD_TRANSITION_FOG, 2, &dusk.rain, &dusk.rain},
      // Clear programs in fog.
      {SHADER_ROUGH_HILL, 3, nullptr, &dusk.fog},
      {SHADER_CAR_GARAGE, 3, nullptr, nullptr},
      {SHADER_DECAL, 3, nullptr, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(shader_program_name(row.id));
    ScopedScene scene(theme_.get(), 2, row.weather);
    forget_program(row.id);
    gfx_reset_state();
    ASSERT_TRUE(gfx_set_sun_direction(40.0f, 30.0f));
    // Fails if the reset or the sun built the program on its own, which would also make the checks
    // below meaningless.
    EXPECT_EQ(shader_programs[row.id].program, 0u);

    gfx_use_program(row.id);
    ASSERT_NE(shader_programs[row.id].program, 0u);
    if (row.fog) {
      EXPECT_EQ(uniform(row.id, UNIFORM_FOG_COLOR, 3),
                std::vector<float>(row.fog->fog_color, row.fog->fog_color + 3));
      EXPECT_FLOAT_EQ(uniform(row.id, UNIFORM_FOG_FAR, 1)[0], row.fog->fog_far);
    }
    if (row.id == SHADER_ROAD_TRANSITION_FOG) {
      ASSERT_GT(dusk.rain.road_wetness, 0.0f);
      EXPECT_FLOAT_EQ(uniform(row.id, UNIFORM_WETNESS, 1)[0], dusk.rain.road_wetness);
    }
    if (row.light) {
      EXPECT_EQ(uniform(row.id, UNIFORM_AMBIENT, 3),
                std::vector<float>(row.light->ambient, row.light->ambient + 3));
      EXPECT_EQ(uniform(row.id, UNIFORM_DIFFUSE, 3),
                std::vector<float>(row.light->diffuse, row.light->diffuse + 3));
    }
    const float* l = gfx_state.light_direction;
    if (row.id == SHADER_DECAL) {
      // The decal row runs in weather 3, so its light is the fog's. A decal row with another
      // weather would need another block here.
      const LightBlock& fog = dusk.fog;
      const std::vector<float> ambient_diffuse = uniform(row.id, UNIFORM_AMBIENT_DIFFUSE, 3);
      // Decals take ambient and diffuse as one colour, weighted for a surface facing straight up,
      // where the cosine to the light is l[2]. At 40 degrees that is about 0.643, so ambient 0.3
      // and diffuse 0.5 give about 0.62.
      for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(ambient_diffuse[i], fog.ambient[i] + l[2] * fog.diffuse[i]);
    } else {
      EXPECT_EQ(uniform(row.id, UNIFORM_LIGHTDIR, 3), std::vector<float>(l, l + 3));
    }
  }
}

// A camera, a translucency and the ground passes' world model matrix reach a program not built yet
// with its build, so a view compiles only the programs it draws with.
TEST_F(SceneReset, AProgramNotBuiltTakesTheCameraAndTranslucencyWhenBuilt) {
  // The eye flag marks the programs that are also passed in gfx_load_camera's second list and so
  // take the eye position.
  const struct {
    ShaderProgramId id;
    int weather;
    bool eye;
  } rows[] = {
      {SHADER_BLOBS, 1, false},
      {SHADER_CAR, 1, true},
      {SHADER_ROUGH_HILL_FOG, 3, true},
      {SHADER_MODEL_TRANSPARENT, 2, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(shader_program_name(row.id));
    ScopedScene scene(theme_.get(), 1, row.weather);
    forget_program(row.id);
    gfx_reset_state();
    // Stored column by column: a world point (x, y, z) becomes (x - 3, z + 2, -y - 40) in view
    // space. The eye is the point that maps to zero, (3, -40, -2), and the camera looks along +y.
    const float view[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, -3, 2, -40, 1};
    gfx_set_camera(view);
    const ShaderProgramId ids[] = {row.id};
    gfx_load_camera(ids,
                    row.eye ? std::span<const ShaderProgramId>(ids) : std::span<const ShaderProgramId>());
    gfx_set_translucency(row.id, 0.25f);
    EXPECT_EQ(shader_programs[row.id].program, 0u);

    const std::vector<float> projection_view(gfx_state.view_projection, gfx_state.view_projection + 16);
    const std::vector<float> eye(gfx_state.eye_position, gfx_state.eye_position + 3);
    EXPECT_EQ(uniform(row.id, UNIFORM_PROJECTION_VIEW, 16), projection_view);
    EXPECT_EQ(uniform(row.id, UNIFORM_MODEL, 16),
              std::vector<float>(gfx_identity_matrix(), gfx_identity_matrix() + 16));
    if (row.eye) {
      EXPECT_EQ(uniform(row.id, UNIFORM_EYEPOS, 3), eye);
    }
    // Not every row's program has this uniform. The table can be trusted at this point because the
    // reads above have built the program.
    if (shader_programs[row.id].uniform_present[UNIFORM_TRANSLUCENCY]) {
      EXPECT_FLOAT_EQ(uniform(row.id, UNIFORM_TRANSLUCENCY, 1)[0], 0.25f);
    }

    // Built, it takes the next camera at once.
    const float moved[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 5, 2, -20, 1};
    // The first camera came in with the build; this one has to be uploaded to the existing
    // program. No eye list is passed, so only the projection is compared.
    gfx_set_camera(moved);
    gfx_load_camera(ids, {});
    EXPECT_EQ(uniform(row.id, UNIFORM_PROJECTION_VIEW, 16),
              std::vector<float>(gfx_state.view_projection, gfx_state.view_projection + 16));
  }
}

// Follows one sun through the light uniforms, the decals' combined colour and the shadow matrix.
// For 76.74 and 45 degrees the direction is about (0.162, -0.162, 0.973).
TEST_F(SceneReset, SunSetsLightUniformsAndTheShadowProjection) {
  ScopedScene scene(theme_.get(), 1, 1);
  gfx_reset_state();
  ASSERT_TRUE(gfx_set_sun_direction(76.74f, 45.0f));
  const float* l = gfx_state.light_direction;
  const float a = 76.74f * static_cast<float>(M_PI) / 180.0f;
  const float b = 45.0f * static_cast<float>(M_PI) / 180.0f;
  EXPECT_NEAR(l[0], std::cos(a) * std::cos(b), 1e-6f);
  EXPECT_NEAR(l[1], -std::cos(a) * std::sin(b), 1e-6f);
  EXPECT_NEAR(l[2], std::sin(a), 1e-6f);
  EXPECT_FLOAT_EQ(gfx_state.sun_azimuth, 45.0f);
  EXPECT_EQ(uniform(SHADER_CAR_GARAGE, UNIFORM_LIGHTDIR, 3), std::vector<float>(l, l + 3));
  EXPECT_EQ(uniform(SHADER_ROUGH, UNIFORM_LIGHTDIR, 3), std::vector<float>(l, l + 3));
  const LightBlock& dry = theme_->daytime_configs[0].dry;
  std::vector<float> ambient_diffuse = uniform(SHADER_DECAL_TRANSPARENT_FOG, UNIFORM_AMBIENT_DIFFUSE, 3);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(ambient_diffuse[i], dry.ambient[i] + l[2] * dry.diffuse[i]);

  // A point at height 3 falls onto the ground along the light.
  const float* m = gfx_state.shadow_projection;
  const float p[4] = {1, 2, 3, 1};
  float q[4];
  // Multiplies the column-major matrix by the point. The result is divided by q[3] below because
  // the matrix may scale the fourth component.
  for (int r = 0; r < 4; ++r) q[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r] * p[3];
  // Moving against the light until the height is used up takes 3 / l[2] steps: (1, 2, 3) lands at
  // about (0.5, 2.5, 0).
  EXPECT_NEAR(q[0] / q[3], 1 - 3 * l[0] / l[2], 1e-5f);
  EXPECT_NEAR(q[1] / q[3], 2 - 3 * l[1] / l[2], 1e-5f);
  EXPECT_NEAR(q[2] / q[3], 0.0f, 1e-6f);
}

}  // namespace
