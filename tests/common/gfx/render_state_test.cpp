/*
 * Checks that gfx_set_render_state ends the process on bits it refuses, that the shader table's
 * caches start at their sentinel values, and that fog twins sit next to their clear programs. The
 * tests read plain tables or die before any GL call, so none of them prepares a GL context.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"

// From the state a reset leaves, these stop the program before any GL call.
TEST(RenderStateDeathTest, ContradictoryBitsStopTheProgram) {
  const struct {
    RenderState state;
    // EXPECT_DEATH takes this as a regular expression, hence the escaped star after BLEND_.
    const char* message;
  } rows[] = {
      {DEPTH_LESS | DEPTH_LEQUAL, "more than one depth bit"},
      {DEPTH_ALWAYS | DEPTH_LESS | DEPTH_LEQUAL, "more than one depth bit"},
      {BLEND_ALPHA | BLEND_ADD, "v pozadovanem stavu je kombinace vice BLEND_\\* konstant!"},
      {512, "v pozadovanem stavu je kombinace vice BLEND_\\* konstant!"},
      {DEPTH_LESS | 512, "v pozadovanem stavu je kombinace vice BLEND_\\* konstant!"},
  };
  for (const auto& row : rows) {
    // Each call dies in a child process, so every row starts from the same untouched state.
    EXPECT_DEATH(gfx_set_render_state(row.state), row.message) << row.state;
  }
}

// Until the first upload the caches hold values no real upload has, so the first one always goes out.
TEST(ShaderProgramCaches, StartWhereNoRealValueIs) {
  for (const ShaderProgram& program : shader_programs) {
    EXPECT_EQ(program.cached_translucency, -1.0f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(program.cached_ambient[i], -1.0f);
      EXPECT_EQ(program.cached_diffuse[i], -1.0f);
    }
    for (int i = 0; i < 16; ++i) {
      // Identity except for the translation: 12 to 14 give FLT_MAX, while 15 falls through to 15 %
      // 5 == 0 and gives 1.
      float expected = i >= 12 && i < 15 ? FLT_MAX : (i % 5 == 0 ? 1.0f : 0.0f);
      EXPECT_EQ(program.cached_model[i], expected) << i;
    }
  }
}

TEST(ShaderProgramTable, FogTwinIsTheNextId) {
  int fogged_programs = 0;
  for (int id = 0; id + 1 < SHADER_PROGRAM_COUNT; ++id) {
    std::string name = shader_program_name(static_cast<ShaderProgramId>(id));
    std::string next = shader_program_name(static_cast<ShaderProgramId>(id + 1));
    bool has_twin = next == name + "_fog";
    // The length test comes first because size() - 4 would wrap on a shorter name and make substr
    // throw.
    bool fogged = name.size() > 4 && name.substr(name.size() - 4) == "_fog";
    // Every fogged program directly follows its clear twin.
    fogged_programs += fogged;
    if (fogged) {
      EXPECT_EQ(shader_program_name(static_cast<ShaderProgramId>(id - 1)) + std::string("_fog"), name);
    }
    if (has_twin) {
      EXPECT_FALSE(fogged);
    }
  }
  // The fixed count keeps the pairing checks from passing merely because no name ends in _fog.
  EXPECT_EQ(fogged_programs, 13);
  EXPECT_STREQ(shader_program_name(SHADER_MODEL_TRANSPARENT), "model_transparent");
  EXPECT_STREQ(shader_program_name(SHADER_STENCIL_VOLUME), "stencil_volume");
  EXPECT_STREQ(shader_program_name(SHADER_CAR_GARAGE), "car_garage");
  EXPECT_STREQ(shader_program_name(SHADER_BLUR_LERP), "blur_lerp");
}
