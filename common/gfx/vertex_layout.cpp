/*
 * Builds the table of vertex layouts and turns its entries into GL attribute calls. An entry gives
 * a stride plus an offset and a format byte per slot; enabling decodes the byte and points the
 * program's attribute at it, and disabling walks the same slots to undo that. Locations come from
 * the program, so the same one has to be current for an enable and its disable. A vertex array
 * records the enabling once, for one program and its buffers.
 */
#include "common/gfx/vertex_layout.h"

#include "common/gfx/gfx_state.h"

VertexLayout vertex_layouts[VERTEX_LAYOUT_COUNT];

namespace {

// Two of these worked out: 73 = 64 + 8 + 1 is normalised, type 1 (unsigned short), two components;
// 99 = 64 + 32 + 3 is normalised, type 4 (packed 10-10-10-2), four components.
constexpr uint8_t F1 = 24, F2 = 25, F3 = 26, F4 = 27;  // floats
constexpr uint8_t U16N2 = 73;                          // normalised unsigned shorts
constexpr uint8_t U8N2 = 65, U8N4 = 67;                // normalised unsigned bytes
constexpr uint8_t I10N4 = 99;                          // normalised signed 10-10-10-2

struct SlotFormat {
  AttributeSlot slot;
  uint16_t offset;
  uint8_t format;
};

// An attribute's address: inside client memory, or with a buffer bound (base null) the offset into
// it, which GL takes as a pointer.
const void* offset_pointer(const void* base, uint16_t offset) {
  return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset);
}

VertexLayout make_layout(uint16_t stride, std::initializer_list<SlotFormat> slots) {
  VertexLayout layout{};
  layout.stride = stride;
  // The zeroed struct will not do: format 0 is a valid one, a single unsigned byte, so slots not
  // listed must be marked absent.
  for (uint8_t& format : layout.formats) format = VERTEX_FORMAT_ABSENT;
  for (const SlotFormat& slot : slots) {
    layout.offsets[slot.slot] = slot.offset;
    layout.formats[slot.slot] = slot.format;
  }
  return layout;
}

// Every slot absent until mesh_init_vertex_layouts runs.
const bool layouts_absent = [] {
  // With each format absent, enabling an entry before the table is filled touches no attribute.
  for (VertexLayout& layout : vertex_layouts) layout = make_layout(0, {});
  return true;
}();

GLenum component_type(uint8_t format) {
  static const GLenum types[] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_SHORT, GL_FLOAT,
                                 GL_INT_2_10_10_10_REV};
  // 99 >> 3 is 12, and 12 & 7 is 4, the packed type. The absent value 255 would give 7, past the
  // five entries, so enable_layout tests for it first.
  return types[(format >> 3) & 7];
}

// Where each slot's attribute sits in the program: its linked locations once built; before that
// the slot's own number, which every program's build binds its attribute to.
struct SlotLocations {
  GLint at[ATTRIB_COUNT];
};

SlotLocations locations_of(const ShaderProgram& program) {
  SlotLocations locations;
  for (int slot = 0; slot < ATTRIB_COUNT; ++slot) {
    // A built program may hold a negative location for a slot it lacks; the enable and disable
    // loops skip those.
    locations.at[slot] = program.program != 0 ? program.attribute_locations[slot] : slot;
  }
  return locations;
}

// With a null base the wanted buffer must already be bound as array buffer, because
// VertexAttribPointer captures that binding at the call. With a client pointer none may be bound,
// or the address would be taken as an offset.
void enable_layout(const void* base, const VertexLayout* layout, const SlotLocations& locations) {
  for (int slot = 0; slot < ATTRIB_COUNT; ++slot) {
    uint8_t format = layout->formats[slot];
    GLint location = locations.at[slot];
    if (format == VERTEX_FORMAT_ABSENT || location < 0) continue;
    gl.EnableVertexAttribArray(static_cast<GLuint>(location));
    // For format 73, 73 & 3 is 1, so two components, and bit 64 makes 0 to 65535 read as 0.0 to
    // 1.0.
    gl.VertexAttribPointer(static_cast<GLuint>(location), (format & 3) + 1, component_type(format),
                           (format & 64) ? GL_TRUE : GL_FALSE, layout->stride,
                           offset_pointer(base, layout->offsets[slot]));
  }
}

// Needs the layout and locations of the matching enable; a different pair could leave arrays
// enabled for later draws to read.
void disable_layout(const VertexLayout* layout, const SlotLocations& locations) {
  for (int slot = 0; slot < ATTRIB_COUNT; ++slot) {
    GLint location = locations.at[slot];
    if (layout->formats[slot] == VERTEX_FORMAT_ABSENT || location < 0) continue;
    gl.DisableVertexAttribArray(static_cast<GLuint>(location));
  }
}

}  // namespace

void mesh_init_vertex_layouts() {
  const VertexLayout mesh =
      make_layout(28, {{ATTRIB_POSITION, 0, F3}, {ATTRIB_NORMAL, 12, F3}, {ATTRIB_TEX0, 24, U16N2}});
  const VertexLayout road =
      make_layout(44, {{ATTRIB_POSITION, 0, F3}, {ATTRIB_NORMAL, 12, F3}, {ATTRIB_TEX0, 24, F2}});
  // The road variants share the 44-byte stride. Each adds what it reads, alpha at 40 and then tex1
  // at 32, and the stride steps over the bytes a layout ignores.
  VertexLayout road_alpha = road;
  road_alpha.offsets[ATTRIB_ALPHA] = 40;
  road_alpha.formats[ATTRIB_ALPHA] = F1;
  VertexLayout road_two_textures = road_alpha;
  road_two_textures.offsets[ATTRIB_TEX1] = 32;
  road_two_textures.formats[ATTRIB_TEX1] = F2;

  // The packed normal takes 4 bytes, not 12, so this vertex ends at 12 + 4 + 4 = 20 where the mesh
  // layout needs 28.
  vertex_layouts[0] =
      make_layout(20, {{ATTRIB_POSITION, 0, F3}, {ATTRIB_NORMAL, 12, I10N4}, {ATTRIB_TEX0, 16, U16N2}});
  vertex_layouts[1] = make_layout(16, {{ATTRIB_POSITION, 0, F2}, {ATTRIB_TEX0, 8, F2}});
  vertex_layouts[2] = make_layout(20, {{ATTRIB_POSITION, 0, F3}, {ATTRIB_TEX0, 12, F2}});
  vertex_layouts[3] =
      make_layout(24, {{ATTRIB_POSITION, 0, F2}, {ATTRIB_TEX0, 8, F2}, {ATTRIB_TEX1, 16, F2}});
  vertex_layouts[4] = make_layout(12, {{ATTRIB_POSITION, 0, F3}});
  vertex_layouts[5] = make_layout(8, {{ATTRIB_POSITION, 0, F2}});
  vertex_layouts[6] = mesh;
  vertex_layouts[7] = make_layout(28, {{ATTRIB_POSITION, 0, F3}});
  vertex_layouts[8] = make_layout(12, {{ATTRIB_POSITION, 0, F2}, {ATTRIB_TEX0, 8, U16N2}});
  vertex_layouts[9] = make_layout(16, {{ATTRIB_POSITION, 0, F3}, {ATTRIB_TEX0, 12, U8N2}});
  vertex_layouts[10] = make_layout(28, {{ATTRIB_POSITION, 0, F3}, {ATTRIB_COLOR, 12, F4}});
  vertex_layouts[11] =
      make_layout(24, {{ATTRIB_POSITION, 0, F3}, {ATTRIB_TEX0, 12, F2}, {ATTRIB_COLOR, 20, U8N4}});
  vertex_layouts[12] =
      make_layout(20, {{ATTRIB_POSITION, 0, F3}, {ATTRIB_TEX0, 12, U8N2}, {ATTRIB_COLOR, 16, U8N4}});
  vertex_layouts[13] = road;
  vertex_layouts[14] = road_alpha;
  vertex_layouts[15] = road_two_textures;
  vertex_layouts[16] = make_layout(44, {{ATTRIB_POSITION, 0, F3}});
  // The road layouts' attributes as the road batches keep them, the normal packed.
  vertex_layouts[17] =
      make_layout(24, {{ATTRIB_POSITION, 0, F3}, {ATTRIB_NORMAL, 12, I10N4}, {ATTRIB_TEX0, 16, F2}});
  vertex_layouts[18] = make_layout(
      28,
      {{ATTRIB_POSITION, 0, F3}, {ATTRIB_NORMAL, 12, I10N4}, {ATTRIB_TEX0, 16, F2}, {ATTRIB_ALPHA, 24, F1}});
  vertex_layouts[19] = make_layout(36, {{ATTRIB_POSITION, 0, F3},
                                        {ATTRIB_NORMAL, 12, I10N4},
                                        {ATTRIB_TEX0, 16, F2},
                                        {ATTRIB_TEX1, 24, F2},
                                        {ATTRIB_ALPHA, 32, F1}});
}

void gfx_enable_vertex_layout(const void* base, const VertexLayout* layout) {
  enable_layout(base, layout, locations_of(*gfx_state.current_program));
}

void gfx_disable_vertex_layout(const VertexLayout* layout) {
  disable_layout(layout, locations_of(*gfx_state.current_program));
}

GLuint gfx_create_vertex_array(ShaderProgramId program, GLuint vertex_buffer, GLuint index_buffer,
                               const VertexLayout* layout) {
  const SlotLocations locations = locations_of(shader_programs[program]);
  gfx_bind_vertex_array(0);
  gfx_bind_array_buffer(0);
  GLuint vertex_array = 0;
  gl.GenVertexArrays(1, &vertex_array);
  gfx_bind_vertex_array(vertex_array);
  gfx_bind_array_buffer(vertex_buffer);
  enable_layout(nullptr, layout, locations);
  // The element binding belongs to the bound vertex array, so it has to be made before that array
  // is unbound.
  gfx_bind_element_buffer(index_buffer);
  gfx_bind_vertex_array(0);
  // Runs on vertex array 0; done while the new one was bound, it would switch off the attributes
  // just recorded.
  disable_layout(layout, locations);
  gfx_bind_array_buffer(0);
  return vertex_array;
}

namespace {

// Generates a buffer and fills it while bound (through the cache) to target, outside any vertex array.
GLuint create_buffer(GLenum target, const void* data, int size, GLenum usage) {
  void (*bind)(GLuint) = target == GL_ARRAY_BUFFER ? gfx_bind_array_buffer : gfx_bind_element_buffer;
  // Element buffer bindings are stored in the bound vertex array, so without this an index buffer
  // would replace the one of whichever array was bound.
  gfx_bind_vertex_array(0);
  bind(0);
  GLuint buffer = 0;
  gl.GenBuffers(1, &buffer);
  bind(buffer);
  gl.BufferData(target, size, data, usage);
  return buffer;
}

}  // namespace

GLuint gfx_create_vertex_buffer(const void* data, int size) {
  GLuint buffer = create_buffer(GL_ARRAY_BUFFER, data, size, GL_STATIC_DRAW);
  gfx_bind_array_buffer(0);
  return buffer;
}

GLuint gfx_create_stream_buffer(const void* data, int size) {
  return create_buffer(GL_ARRAY_BUFFER, data, size, GL_DYNAMIC_DRAW);
}

GLuint gfx_create_index_buffer(const void* data, int size) {
  return create_buffer(GL_ELEMENT_ARRAY_BUFFER, data, size, GL_STATIC_DRAW);
}
