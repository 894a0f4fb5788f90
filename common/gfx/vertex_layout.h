#pragma once

#include <cstdint>

#include "common/gfx/shader_programs.h"
#include "platform/gl/gl_api.h"

// Where each of the six attribute slots (position, tex0, tex1, normal, color, alpha) sits in a vertex.
// A format byte: 255 absent; else bits 0-1 component count - 1, bits 3-5 type (0 unsigned byte,
// 1 unsigned short, 2 short, 3 float, 4 signed 10-10-10-2 packed in 32 bits), bit 6 normalised.
struct VertexLayout {
  uint16_t stride;
  uint16_t offsets[ATTRIB_COUNT];
  uint8_t formats[ATTRIB_COUNT];
};

constexpr uint8_t VERTEX_FORMAT_ABSENT = 255;
constexpr int VERTEX_LAYOUT_COUNT = 20;

// The layout table, filled once by mesh_init_vertex_layouts (gfx_init calls it); entries 0 to 19.
extern VertexLayout vertex_layouts[VERTEX_LAYOUT_COUNT];

void mesh_init_vertex_layouts();

// A unit normal as the packed format's three signed normalised 10-bit numbers (x lowest, the top two
// bits 0): a third of three floats' bytes, each component read back within 1/1022 of its own.
inline uint32_t gfx_pack_normal(const float normal[3]) {
  uint32_t packed = 0;
  for (int i = 0; i < 3; ++i) {
    const float c = normal[i] < -1.0f ? -1.0f : (normal[i] > 1.0f ? 1.0f : normal[i]);
    const auto n = static_cast<int32_t>(c * 511.0f + (c < 0.0f ? -0.5f : 0.5f));
    packed |= (static_cast<uint32_t>(n) & 0x3FFu) << (10 * i);
  }
  return packed;
}

// Enables and points the current program's attributes of each present slot at base + offset (base:
// a client pointer, or 0 for the bound array buffer). Slots the program does not have are skipped.
void gfx_enable_vertex_layout(const void* base, const VertexLayout* layout);
void gfx_disable_vertex_layout(const VertexLayout* layout);

// A vertex array over the buffers for the program's attribute locations (draw it with that program);
// index_buffer 0 records no element buffer. It builds no program: for one not built yet every slot of
// the layout is enabled at the slot's number, where every program keeps its attribute.
GLuint gfx_create_vertex_array(ShaderProgramId program, GLuint vertex_buffer, GLuint index_buffer,
                               const VertexLayout* layout);

// GL_STATIC_DRAW vertex buffer; left unbound.
GLuint gfx_create_vertex_buffer(const void* data, int size);
// GL_DYNAMIC_DRAW vertex buffer, left bound as array buffer.
GLuint gfx_create_stream_buffer(const void* data, int size);
// GL_STATIC_DRAW index buffer, left bound as element buffer.
GLuint gfx_create_index_buffer(const void* data, int size);
