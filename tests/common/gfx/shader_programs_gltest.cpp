/*
 * Checks the shader program table against a real GL context: what each linked program reads, when
 * programs get built, and which calls the state cache leaves out. gfx_use_program is the way in,
 * since it builds a program on first use and fills in its locations, so tests make a program
 * current before they look at its fields. supplied_inputs lists what the drawing code provides and
 * is compared with the linked programs in both directions. Tests about cost put the GL recorder
 * around just the calls being judged and count or compare what it saw.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"

namespace {

// The expected interface of one program. The lists are compared exactly, so an input missing from
// its row fails the test just as one too many does.
struct ProgramInputs {
  ShaderProgramId id;
  std::vector<AttributeSlot> attributes;
  std::vector<UniformSlot> uniforms;  // besides u_projection_view and u_model, which all have
};

// What the drawing code supplies to each program: every one of these must be active.
std::vector<ProgramInputs> supplied_inputs() {
  // The eye position may repeat one already in a row, as SHADER_CAR has it. The test turns the
  // lists into sets, so a duplicate does no harm.
  const std::vector<UniformSlot> fog = {UNIFORM_EYEPOS, UNIFORM_FOG_COLOR, UNIFORM_FOG_FAR,
                                        UNIFORM_FOG_INVLEN};
  const std::vector<UniformSlot> lit = {UNIFORM_LIGHTDIR, UNIFORM_AMBIENT, UNIFORM_DIFFUSE, UNIFORM_TEXTURE0};
  const std::vector<AttributeSlot> mesh = {ATTRIB_POSITION, ATTRIB_NORMAL, ATTRIB_TEX0};
  const std::vector<AttributeSlot> textured = {ATTRIB_POSITION, ATTRIB_TEX0};
  const std::vector<AttributeSlot> rough = {ATTRIB_POSITION, ATTRIB_NORMAL, ATTRIB_TEX0, ATTRIB_TEX1,
                                            ATTRIB_ALPHA};
  // Takes the first list by value and appends to that copy, leaving lit and the other shared lists
  // unchanged for the next row.
  auto with = [](std::vector<UniformSlot> a, const std::vector<UniformSlot>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Only clear programs are listed by hand. A new program needs a row here unless it is the _fog
  // twin of one that has a row.
  std::vector<ProgramInputs> rows = {
      {SHADER_SOLID, {ATTRIB_POSITION}, {UNIFORM_COLOR}},
      {SHADER_SOLID_VTXCOLOR, {ATTRIB_POSITION, ATTRIB_COLOR}, {UNIFORM_COLOR}},
      {SHADER_SPRITE, textured, {UNIFORM_TEXTURE0, UNIFORM_TRANSLUCENCY}},
      {SHADER_DECAL, textured, {UNIFORM_TEXTURE0, UNIFORM_AMBIENT_DIFFUSE}},
      {SHADER_DECAL_TRANSPARENT,
       {ATTRIB_POSITION, ATTRIB_TEX0, ATTRIB_TEX1},
       {UNIFORM_TEXTURE0, UNIFORM_TEXTURE1, UNIFORM_AMBIENT_DIFFUSE}},
      {SHADER_BLOBS, textured, {UNIFORM_TEXTURE0, UNIFORM_TRANSLUCENCY}},
      {SHADER_MODEL, mesh, lit},
      {SHADER_FOLIAGE, mesh, lit},
      {SHADER_MODELNODE, mesh, lit},
      {SHADER_MODEL_TRANSPARENT, mesh, with(lit, {UNIFORM_TRANSLUCENCY})},
      {SHADER_STENCIL_VOLUME, {ATTRIB_POSITION}, {}},
      {SHADER_STENCIL_FSQUAD, {ATTRIB_POSITION}, {UNIFORM_COLOR}},
      {SHADER_ROAD, mesh, lit},
      {SHADER_ROAD_TRANSITION, {ATTRIB_POSITION, ATTRIB_NORMAL, ATTRIB_TEX0, ATTRIB_ALPHA}, lit},
      {SHADER_ROUGH, rough, with(lit, {UNIFORM_TEXTURE1})},
      {SHADER_ROUGH_HILL, rough, with(lit, {UNIFORM_TEXTURE1, UNIFORM_TEXTURE2})},
      {SHADER_CAR, mesh,
       with(lit, {UNIFORM_TEXTURE1, UNIFORM_EYEPOS, UNIFORM_TRANSLUCENCY, UNIFORM_REFLECTION})},
      {SHADER_CAR_GARAGE, mesh,
       with(lit, {UNIFORM_TEXTURE1, UNIFORM_TEXTURE2, UNIFORM_EYEPOS, UNIFORM_TRANSLUCENCY,
                  UNIFORM_SPECULAR_SHININESS})},
      {SHADER_PARTICLE, {ATTRIB_POSITION, ATTRIB_TEX0, ATTRIB_COLOR}, {UNIFORM_TEXTURE0}},
      {SHADER_FONT, textured, {UNIFORM_TEXTURE0, UNIFORM_COLOR}},
      {SHADER_LIGHT_BEAM, textured, {UNIFORM_TEXTURE0}},
      {SHADER_CAR_FLARE, textured, {UNIFORM_TEXTURE0, UNIFORM_COLOR}},
      {SHADER_BLUR_35, {ATTRIB_POSITION}, {UNIFORM_TEXTURE0, UNIFORM_INV_PIXELOFFSET}},
      {SHADER_BLUR_63, {ATTRIB_POSITION}, {UNIFORM_TEXTURE0, UNIFORM_INV_PIXELOFFSET}},
      {SHADER_BLUR_LERP, {ATTRIB_POSITION}, {UNIFORM_TEXTURE0, UNIFORM_TEXTURE1, UNIFORM_LERP}},
  };
  // A fog twin takes what its clear twin takes, and the fog.
  size_t clear_rows = rows.size();
  // Bounded by the count taken before the loop, because push_back lengthens rows and the added
  // twins must not be visited themselves. Rows are reached by index, since a push_back may move
  // them and leave references dangling.
  for (size_t i = 0; i < clear_rows; ++i) {
    // Relies on a fog twin having the next id after its clear program. The range test below comes
    // before the name lookup, so the last id never asks for a name past the end.
    int twin = rows[i].id + 1;
    if (twin < SHADER_PROGRAM_COUNT && std::string(shader_program_name(static_cast<ShaderProgramId>(twin))) ==
                                           std::string(shader_program_name(rows[i].id)) + "_fog") {
      // The attributes are the same because fog adds uniforms only.
      rows.push_back({static_cast<ShaderProgramId>(twin), rows[i].attributes, with(rows[i].uniforms, fog)});
      // The road's fog twins draw it wet in the rain.
      if (rows[i].id == SHADER_ROAD || rows[i].id == SHADER_ROAD_TRANSITION)
        rows.back().uniforms.push_back(UNIFORM_WETNESS);
    }
  }
  return rows;
}

}  // namespace

TEST(ShaderPrograms, AllCompileLinkAndTakeWhatTheEngineSupplies) {
  test_gfx_prepare();
  std::vector<ProgramInputs> rows = supplied_inputs();
  // The 25 rows written by hand and 13 fog twins make 38. A program added to the table without a
  // row makes the sizes differ and stops the test here.
  ASSERT_EQ(rows.size(), static_cast<size_t>(SHADER_PROGRAM_COUNT));
  for (const ProgramInputs& row : rows) {
    // Builds the program if this is its first use, so it must come before the checks on its
    // locations.
    gfx_use_program(row.id);
    const ShaderProgram& program = shader_programs[row.id];
    SCOPED_TRACE(shader_program_name(row.id));
    GLint status = GL_FALSE;
    // A failed link leaves no usable locations, so this status explains any failures that follow
    // for the same program.
    gl.GetProgramiv(program.program, GL_LINK_STATUS, &status);
    EXPECT_EQ(status, GL_TRUE);
    // The linked program keeps no shader objects: their compiled forms would stay for nothing.
    GLint attached = -1;
    gl.GetProgramiv(program.program, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 0);

    // Slots are compared as plain ints so that the loop can go through every slot number and also
    // check the ones the row leaves out.
    std::set<int> attributes(row.attributes.begin(), row.attributes.end());
    for (int slot = 0; slot < ATTRIB_COUNT; ++slot) {
      const char* name = attribute_slot_name(static_cast<AttributeSlot>(slot));
      if (attributes.count(slot)) {
        // At its slot's number in every program: vertex arrays are shared between programs.
        EXPECT_EQ(program.attribute_locations[slot], slot) << name;
      } else {
        // Absent, never 0: a layout's pointer for it must not land in a real slot.
        EXPECT_EQ(program.attribute_locations[slot], -1) << name;
      }
    }
    std::set<int> uniforms(row.uniforms.begin(), row.uniforms.end());
    uniforms.insert(UNIFORM_PROJECTION_VIEW);
    // Flares and drops arrive in world coordinates: their program has no model matrix to be left unset.
    if (row.id != SHADER_CAR_FLARE) uniforms.insert(UNIFORM_MODEL);
    for (int slot = 0; slot < UNIFORM_COUNT; ++slot) {
      const char* name = uniform_slot_name(static_cast<UniformSlot>(slot));
      bool supplied = uniforms.count(slot) > 0;
      // Fails in both directions: for a supplied uniform that the linked program does not use, and
      // for an active one that nobody supplies.
      EXPECT_EQ(program.uniform_present[slot], supplied ? 1 : 0) << name;
      if (supplied) {
        // Asks GL again by name, so a location stored under the wrong slot shows up.
        EXPECT_EQ(program.uniform_locations[slot], gl.GetUniformLocation(program.program, name)) << name;
      } else {
        // GL ignores uploads to location -1, whereas 0 could be the location of a real uniform.
        EXPECT_EQ(program.uniform_locations[slot], -1) << name;
      }
    }
  }
}

TEST(ShaderPrograms, SamplersAndTheFullScreenQuadProjectionAreSetOnce) {
  test_gfx_prepare();
  const struct {
    ShaderProgramId id;
    // How many texture slots to check, counted from UNIFORM_TEXTURE0.
    int units;
  } rows[] = {{SHADER_SPRITE, 1},     {SHADER_ROUGH, 2},     {SHADER_ROUGH_HILL_FOG, 3},
              {SHADER_CAR_GARAGE, 3}, {SHADER_BLUR_LERP, 2}, {SHADER_LIGHT_BEAM, 1}};
  for (const auto& row : rows) {
    gfx_use_program(row.id);
    for (int unit = 0; unit < row.units; ++unit) {
      GLint value = -1;
      // Adding unit to the slot relies on the texture slots being numbered consecutively.
      gl.GetUniformiv(shader_programs[row.id].program,
                      shader_programs[row.id].uniform_locations[UNIFORM_TEXTURE0 + unit], &value);
      // Texture slot n must sample unit n. GL starts samplers at 0, so only units 1 and 2 prove
      // that something was set.
      EXPECT_EQ(value, unit) << shader_program_name(row.id);
    }
  }
  const ShaderProgram& quad = shader_programs[SHADER_STENCIL_FSQUAD];
  float projection[16] = {};
  gl.GetUniformfv(quad.program, quad.uniform_locations[UNIFORM_PROJECTION_VIEW], projection);
  // Identity with z negated. The memcmp is bitwise, so even a -0 in place of a 0 would fail.
  const float flip_z[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  EXPECT_EQ(std::memcmp(projection, flip_z, sizeof flip_z), 0);
  EXPECT_TRUE(gl.IsVertexArray(gfx_fullscreen_quad()));
}

TEST(ShaderPrograms, AProgramIsBuiltWhenFirstMadeCurrentAndOnlyThen) {
  test_gfx_prepare();
  ShaderProgram& program = shader_programs[SHADER_ROUGH_HILL];
  program.program = 0;  // as the launch leaves it
  // Makes another program current first, so that the recorded switch is a real one and not skipped
  // as a repeat.
  gfx_use_program(SHADER_SOLID);
  gl_recorder_start();
  gfx_use_program(SHADER_ROUGH_HILL);
  gl_recorder_stop();
  // Stops here on failure, because the uniform queries below need a program to ask.
  ASSERT_NE(program.program, 0u);
  EXPECT_EQ(gl_recorder_count(GlCall::LinkProgram), 1u);
  EXPECT_EQ(gfx_state.current_program, &program);
  // The first use must set the samplers as well as link: a newly linked program has all of them at
  // 0, so units 1 and 2 would be wrong.
  for (int unit = 0; unit < 3; ++unit) {
    GLint value = -1;
    gl.GetUniformiv(program.program, program.uniform_locations[UNIFORM_TEXTURE0 + unit], &value);
    EXPECT_EQ(value, unit);
  }
  const GLuint built = program.program;
  // Leaves and comes back, to show that a second switch reuses the built program and links
  // nothing.
  gfx_use_program(SHADER_SOLID);
  gl_recorder_start();
  gfx_use_program(SHADER_ROUGH_HILL);
  gl_recorder_stop();
  EXPECT_EQ(program.program, built);
  EXPECT_EQ(gl_recorder_count(GlCall::LinkProgram), 0u);
}

// Every program costs a compile on the launch's path to its first frame; the shadows' full-screen
// quad waits for its first use, and its program for the quad's first draw.
TEST(ShaderPrograms, TheLaunchBuildsNoProgram) {
  test_gfx_prepare();
  shader_programs[SHADER_STENCIL_FSQUAD].program = 0;  // as a fresh process has it
  gl_recorder_start();
  // Initialises again inside the recording, so a program linked on this path would be counted.
  gfx_init(test_gl_context());
  const GLuint quad = gfx_fullscreen_quad();
  gl_recorder_stop();
  EXPECT_EQ(gl_recorder_count(GlCall::LinkProgram), 0u);
  EXPECT_TRUE(gl.IsVertexArray(quad));
  // Asking for the quad makes its vertex array but must leave its program unbuilt.
  EXPECT_EQ(shader_programs[SHADER_STENCIL_FSQUAD].program, 0u);
  // A second request returns the same vertex array and does not make another.
  EXPECT_EQ(gfx_fullscreen_quad(), quad);
  // The vertex array was made before this program existed, so it could not ask for a location. It
  // works only if the position attribute is placed at its slot's own number.
  gfx_use_program(SHADER_STENCIL_FSQUAD);
  EXPECT_EQ(shader_programs[SHADER_STENCIL_FSQUAD].attribute_locations[ATTRIB_POSITION], ATTRIB_POSITION)
      << "the quad's vertex array points the slot where the program reads it";
}

TEST(ShaderPrograms, SwitchingToTheCurrentProgramIssuesNothing) {
  test_gfx_prepare();
  gl_recorder_start();
  // No program is current after the preparation, so the first switch goes out, the second is
  // dropped and the third goes out: three switches, two calls.
  gfx_use_program(SHADER_FONT);
  gfx_use_program(SHADER_FONT);
  gfx_use_program(SHADER_SOLID);
  gl_recorder_stop();
  EXPECT_EQ(gl_recorder_describe(),
            gl_calls_text({{GlCall::UseProgram, {double(shader_programs[SHADER_FONT].program)}},
                           {GlCall::UseProgram, {double(shader_programs[SHADER_SOLID].program)}}}));
}

// solid, solid_fog, sprite, model, model_fog, model_transparent and font compare the model matrix
// with their cache; every other program uploads it every time.
TEST(ShaderPrograms, ModelMatrixUploadsOnceOnlyForTheComparingPrograms) {
  test_gfx_prepare();
  const std::set<int> comparing = {SHADER_SOLID,     SHADER_SOLID_FOG,         SHADER_SPRITE, SHADER_MODEL,
                                   SHADER_MODEL_FOG, SHADER_MODEL_TRANSPARENT, SHADER_FONT};
  // Static, so the value goes on rising if the test is repeated in one process and does not start
  // over with matrices a cache might still hold.
  static float distinct = 1.0f;
  for (int id = 0; id < SHADER_PROGRAM_COUNT; ++id) {
    distinct += 1.0f;
    // Elements 12 to 14 are the translation. The first program gets x = 2, the next x = 3, so the
    // first upload differs from what the previous programs were given.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, distinct, 2, 3, 1};
    gfx_use_program(static_cast<ShaderProgramId>(id));
    gl_recorder_start();
    gfx_set_model_matrix(m);
    gfx_set_model_matrix(m);
    gl_recorder_stop();
    // The same matrix is set twice: a comparing program sends the first and drops the second, the
    // others send both. car_flare counts as 2 as well, since its calls are issued even though it
    // has no model matrix.
    size_t expected = comparing.count(id) ? 1 : 2;
    EXPECT_EQ(gl_recorder_count(GlCall::UniformMatrix4fv), expected)
        << shader_program_name(static_cast<ShaderProgramId>(id));
    // car_flare takes its quads in world coordinates and has no model matrix to read back.
    if (!shader_programs[id].uniform_present[UNIFORM_MODEL]) continue;
    float uploaded[16] = {};
    gl.GetUniformfv(shader_programs[id].program, shader_programs[id].uniform_locations[UNIFORM_MODEL],
                    uploaded);
    // Shows that the value reached the program, which the call count alone does not.
    EXPECT_EQ(uploaded[12], distinct);
  }
}

TEST(ShaderPrograms, QuadIndexBufferWrapsAtSixteenBits) {
  test_gfx_prepare();
  // Bound as an array buffer to be read, which leaves the element binding of the vertex arrays
  // alone.
  gfx_bind_array_buffer(gfx_state.quad_index_buffer);
  GLint size = 0;
  gl.GetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  // 28,000 quads of 6 indices at 2 bytes each make 336,000. The assertion also keeps the rows
  // below in range: the last index read is 6 * 27999 + 5 = 167,999, the final one in the buffer.
  ASSERT_EQ(size, 336000);
  const auto* indices =
      static_cast<const uint16_t*>(gl.MapBufferRange(GL_ARRAY_BUFFER, 0, size, GL_MAP_READ_BIT));
  ASSERT_NE(indices, nullptr);
  // Quad q uses vertices 4q to 4q + 3 as two triangles, cut to 16 bits. Quad 16,383 ends exactly
  // at 65,535. Quad 27,999 starts at 111,996, which wraps to 46,460.
  const struct {
    int first;
    std::vector<uint16_t> values;
  } rows[] = {
      {0, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
      {6 * 16383, {65532, 65533, 65534, 65532, 65534, 65535}},
      // 65,536 wraps to 0: quad 16,384 repeats the vertex numbers of quad 0.
      {6 * 16384, {0, 1, 2, 0, 2, 3}},
      {6 * 27999,
       {(27999 * 4) & 0xFFFF, ((27999 * 4) & 0xFFFF) + 1, ((27999 * 4) & 0xFFFF) + 2, (27999 * 4) & 0xFFFF,
        ((27999 * 4) & 0xFFFF) + 2, ((27999 * 4) & 0xFFFF) + 3}},
  };
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.values.size(); ++i)
      EXPECT_EQ(indices[row.first + i], row.values[i]) << row.first + i;
  }
  // Unmapping acts on the bound buffer, so it has to come before the binding is cleared.
  gl.UnmapBuffer(GL_ARRAY_BUFFER);
  gfx_bind_array_buffer(0);
}

TEST(ShaderProgramsDeathTest, ModelMatrixWithNoCurrentProgramStops) {
  test_gfx_prepare();  // a reset leaves no program current
  // Confirms the precondition, so that the death below can only come from the missing program.
  ASSERT_EQ(gfx_state.current_program, nullptr);
  EXPECT_DEATH(gfx_set_model_matrix(gfx_identity_matrix()), "model matrix set with no current program");
}
