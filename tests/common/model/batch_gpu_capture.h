/*
 * Lets tests read back what a batch uploads without a graphics context. Creating a
 * ScopedGpuCapture clears the shared record and points the batch_gpu function table at functions
 * that write into it; destroying it puts the default table back. Builds and frees must therefore
 * happen during its life, while the record itself stays readable through gpu_capture() until the
 * next one clears it.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/model/batch_cells.h"

// Stands in for the GPU while a batch builds: buffers keep a copy of their bytes (writes land in
// them), names count up from 1, deletions are counted. Installed for the life of a ScopedGpuCapture.

struct CapturedArray {
  ShaderProgramId program;
  GLuint vertex_buffer;
  GLuint index_buffer;
  const VertexLayout* layout;
};

struct GpuCapture {
  std::vector<std::vector<uint8_t>> buffers;  // name n is element n - 1
  std::vector<CapturedArray> arrays;
  int deleted_arrays = 0;
  int deleted_buffers = 0;

  template <typename T>
  std::vector<T> read(GLuint buffer) const {
    // Name 0 wraps to a huge index here, and at() throws instead of reading.
    const std::vector<uint8_t>& bytes = buffers.at(buffer - 1);
    // Bytes at the end that do not fill a whole T are dropped by the division.
    return read<T>(buffer, {0, static_cast<uint32_t>(bytes.size() / sizeof(T))});
  }

  // The elements of one range of the buffer.
  template <typename T>
  std::vector<T> read(GLuint buffer, CellRange range) const {
    const std::vector<uint8_t>& bytes = buffers.at(buffer - 1);
    EXPECT_LE((range.first + range.count) * sizeof(T), bytes.size());
    std::vector<T> out(range.count);
    if (!out.empty()) std::memcpy(out.data(), bytes.data() + range.first * sizeof(T), out.size() * sizeof(T));
    return out;
  }
};

inline GpuCapture& gpu_capture() {
  // An inline function's static is one object for the whole program, so all files that include
  // this header share the record.
  static GpuCapture capture;
  return capture;
}

class ScopedGpuCapture {
 public:
  ScopedGpuCapture() {
    gpu_capture() = GpuCapture();
    batch_gpu = {buffer, buffer, write, write, vertex_array, delete_array, delete_buffer};
  }
  ~ScopedGpuCapture() { batch_gpu = batch_gpu_default; }
  // A copy's destructor would restore the default table while the first capture is still in use.
  ScopedGpuCapture(const ScopedGpuCapture&) = delete;
  ScopedGpuCapture& operator=(const ScopedGpuCapture&) = delete;

 private:
  static GLuint buffer(const void* data, int size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes) {
      gpu_capture().buffers.emplace_back(bytes, bytes + size);
    } else {
      // No data means storage is only reserved; zeros fill it until write puts the content in.
      gpu_capture().buffers.emplace_back(static_cast<size_t>(size), uint8_t{0});
    }
    return static_cast<GLuint>(gpu_capture().buffers.size());
  }
  static void write(GLuint buffer, int offset, const void* data, int size) {
    std::vector<uint8_t>& bytes = gpu_capture().buffers.at(buffer - 1);
    ASSERT_LE(static_cast<size_t>(offset + size), bytes.size());
    if (size > 0) std::memcpy(bytes.data() + offset, data, static_cast<size_t>(size));
  }
  static GLuint vertex_array(ShaderProgramId program, GLuint vertex_buffer, GLuint index_buffer,
                             const VertexLayout* layout) {
    gpu_capture().arrays.push_back({program, vertex_buffer, index_buffer, layout});
    return static_cast<GLuint>(gpu_capture().arrays.size());
  }
  static void delete_array(GLuint* name) {
    if (*name) ++gpu_capture().deleted_arrays;
    *name = 0;
  }
  static void delete_buffer(GLuint* name) {
    if (*name) ++gpu_capture().deleted_buffers;
    *name = 0;
  }
};
