/*
 * Runs the vertex and fragment source of every program through glslangValidator, finding each file
 * by the program's name. The tool is looked for first, since without it every source would be
 * reported as failing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/gfx/shader_programs.h"

// The reference compiler is stricter than the driver about GLSL ES 1.00; every source must pass it.
TEST(ShaderSources, PassTheReferenceCompiler) {
  ASSERT_EQ(std::system("command -v glslangValidator > /dev/null"), 0)
      << "glslangValidator is missing (package glslang-tools, scripts/install-deps.sh)";
  const std::string folder = std::string(DUSTREK_TEST_BUNDLE_DIR) + "/shaders/";
  for (int id = 0; id < SHADER_PROGRAM_COUNT; ++id) {
    const char* name = shader_program_name(static_cast<ShaderProgramId>(id));
    for (const char* stage : {"vert", "frag"}) {
      std::string file = folder + name + (stage[0] == 'v' ? ".vsh" : ".fsh");
      // Output is discarded; a failure prints the command, ready to be run by hand.
      std::string command = "glslangValidator -S " + std::string(stage) + " " + file + " > /dev/null";
      EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
  }
}
