// The race's drawing rehearsed under the view before its start. A software rasteriser compiles a
// program anew for each texture, blend, colour mask, depth and stencil state and kind of target it is
// first drawn with, on the drawing thread: once the pre-race picture has faded and the warm-up's steps
// are drawn, the race's frames (the countdown's first ones, into the drawable and into a kept picture
// of a window, then the car along the road) link no program and draw with no such state the pre-race
// frames did not draw with.
#include <GLES3/gl31.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/gfx/shader_programs.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_car/car_placement.h"
#include "common/race_view/pause_blur.h"
#include "common/race_view/race_render.h"
#include "common/race_view/race_scene_target.h"
#include "common/race_view/race_warm_up.h"
#include "common/road/road.h"
#include "tests/support/bundle_files.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/race_prepare_fixture.h"

namespace {
namespace race_warm_up_test {

// What a draw's compiled code depends on, as far as GL tells: the program, the kind of texture on each
// unit its samplers read (format and sampling, not which texture), blending, colour mask, depth,
// stencil, culling, and the kind of the bound target.
using DrawState = std::vector<GLint>;

std::set<DrawState>* recorded = nullptr;

GLint integer(GLenum name) {
  GLint value = 0;
  gl.GetIntegerv(name, &value);
  return value;
}

// The sizes of an attachment of the bound framebuffer; zeros without one.
void add_attachment(DrawState& state, GLenum attachment, std::initializer_list<GLenum> sizes) {
  GLint type = GL_NONE;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                        &type);
  for (GLenum size : sizes) {
    GLint value = 0;
    if (type != GL_NONE) glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, size, &value);
    state.push_back(value);
  }
}

DrawState current_state() {
  DrawState state = {integer(GL_CURRENT_PROGRAM)};
  const ShaderProgram* program = gfx_state.current_program;
  const GLint active = integer(GL_ACTIVE_TEXTURE);
  for (int unit = 0; unit < 4; ++unit) {
    if (!program || !program->uniform_present[UNIFORM_TEXTURE0 + unit]) continue;
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    state.push_back(format);
    for (GLenum sampling :
         {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
      GLint value = 0;
      gl.GetTexParameteriv(GL_TEXTURE_2D, sampling, &value);
      state.push_back(value);
    }
  }
  gl.ActiveTexture(static_cast<GLenum>(active));
  // What a switch leaves set while its test or blending is off counts for nothing.
  const auto add_when = [&state](GLenum enabled, std::initializer_list<GLenum> values) {
    const bool on = gl.IsEnabled(enabled);
    state.push_back(on);
    for (GLenum value : values) state.push_back(on ? integer(value) : 0);
  };
  add_when(GL_BLEND, {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA,
                      GL_BLEND_EQUATION_RGB});
  add_when(GL_DEPTH_TEST, {GL_DEPTH_FUNC, GL_DEPTH_WRITEMASK});
  add_when(GL_STENCIL_TEST, {GL_STENCIL_FUNC});
  add_when(GL_CULL_FACE, {});
  GLboolean mask[4] = {};
  gl.GetBooleanv(GL_COLOR_WRITEMASK, mask);
  for (GLboolean channel : mask) state.push_back(channel);
  state.push_back(integer(GL_FRAMEBUFFER_BINDING) == 0);
  add_attachment(state, GL_COLOR_ATTACHMENT0,
                 {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE});
  add_attachment(state, GL_DEPTH_ATTACHMENT, {GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE});
  add_attachment(state, GL_STENCIL_ATTACHMENT, {GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE});
  return state;
}

decltype(gl.DrawArrays) real_arrays = nullptr;
decltype(gl.DrawElements) real_elements = nullptr;
decltype(gl.LinkProgram) real_link = nullptr;
int* links_counted = nullptr;

// Records the state of every draw, and counts the programs linked, while it lives.
class DrawStates {
 public:
  DrawStates() {
    recorded = &states;
    links_counted = &links;
    real_arrays = gl.DrawArrays;
    real_elements = gl.DrawElements;
    real_link = gl.LinkProgram;
    gl.LinkProgram = [](GLuint program) {
      ++*links_counted;
      real_link(program);
    };
    gl.DrawArrays = [](GLenum mode, GLint first, GLsizei count) {
      recorded->insert(current_state());
      real_arrays(mode, first, count);
    };
    gl.DrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
      recorded->insert(current_state());
      real_elements(mode, count, type, indices);
    };
  }
  ~DrawStates() {
    gl.DrawArrays = real_arrays;
    gl.DrawElements = real_elements;
    gl.LinkProgram = real_link;
    recorded = nullptr;
    links_counted = nullptr;
  }
  DrawStates(const DrawStates&) = delete;
  DrawStates& operator=(const DrawStates&) = delete;

  std::set<DrawState> states;
  int links = 0;
};

// The program's name, then the state's figures.
std::string text_of(const DrawState& state) {
  std::ostringstream text;
  for (int id = 0; id < SHADER_PROGRAM_COUNT; ++id) {
    if (static_cast<GLint>(shader_programs[id].program) == state[0])
      text << shader_program_name(static_cast<ShaderProgramId>(id)) << ": ";
  }
  for (GLint value : state) text << value << ' ';
  return text.str();
}

class RaceWarmUpTest : public RacePrepareTest {
 protected:
  void SetUp() override {
    test_gfx_prepare();
    // The software rasteriser's scale, at which the overlays keep the scene's alpha.
    race_set_scene_scale(0.5f);
  }
  void TearDown() override {
    RacePrepareTest::TearDown();
    race_scene_target_free();
    race_set_scene_scale(1);
  }
};

TEST_F(RaceWarmUpTest, TheRacesFramesDrawWithNoStateThePreRaceFramesDidNotDrawWith) {
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  pause_blur_request();
  std::set<DrawState> before;
  {
    DrawStates pre_race;
    for (int frame = 0; frame < 60 && race_needs_frame(); ++frame) {
      race_step(kRaceStep);
      race_render();
    }
    before = pre_race.states;
  }
  EXPECT_FALSE(race_needs_frame()) << "faded, and every step drawn";

  pause_blur_cancel();
  race_start();
  DrawStates racing;
  RenderTarget kept(kTestDrawableWidth, kTestDrawableHeight, RENDER_TARGET_COLOR | RENDER_TARGET_STENCIL,
                    gfx_bound_drawable());
  for (bool into_kept : {true, false, false}) {
    if (into_kept) kept.bind();
    race_step(kRaceStep);
    race_render();
    if (into_kept) gfx_unbind_render_target();
  }
  const Road& road = *race_state.roads[0];
  for (int point = 1; point < 10; ++point) {
    race_place_car_at_distance(0, road.start + (road.finish - road.start) * static_cast<float>(point) / 10);
    race_step(kRaceStep);
    race_render();
  }
  EXPECT_EQ(racing.links, 0) << "programs linked after the start";
  for (const DrawState& state : racing.states)
    EXPECT_TRUE(before.count(state)) << "not drawn before the start: " << text_of(state);
}

}  // namespace race_warm_up_test
}  // namespace
