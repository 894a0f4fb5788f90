/*
 * Checks the failure paths of streaming buffers: a fence is deleted and cleared even when waiting
 * on it fails, while a failed map ends the process.
 */
#include <gtest/gtest.h>

#include "common/gfx/gfx_stream.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/log_capture.h"

namespace {

// Has ClientWaitSync's signature so that it can stand in for the loaded GL function.
GLenum failing_wait(GLsync, GLbitfield, GLuint64) { return GL_WAIT_FAILED; }

}  // namespace

TEST(GfxStream, FenceWaitsDeleteTheFenceWhateverTheWaitReports) {
  test_gfx_prepare();
  GLsync empty = nullptr;
  gl_recorder_start();
  gfx_wait_delete_sync(&empty);
  gl_recorder_stop();
  EXPECT_TRUE(gl_recorder_calls().empty());

  GLsync fence = gfx_insert_sync();
  ASSERT_NE(fence, nullptr);
  gfx_wait_delete_sync(&fence);
  EXPECT_EQ(fence, nullptr);

  // A failed wait is logged, and the buffer is rewritten regardless: the fence is gone.
  fence = gfx_insert_sync();
  const auto wait = gl.ClientWaitSync;
  gl.ClientWaitSync = failing_wait;
  LogCapture log;
  gl_recorder_start();
  gfx_wait_delete_sync(&fence);
  gl_recorder_stop();
  // Restored before the checks, so later tests wait on real fences again.
  gl.ClientWaitSync = wait;
  EXPECT_TRUE(log.contains("wait and delete sync failed"));
  EXPECT_EQ(gl_recorder_count(GlCall::DeleteSync), 1u);
  EXPECT_EQ(fence, nullptr);
}

// EXPECT_DEATH runs the block in a child process, so the replaced MapBufferRange does not reach
// the other tests.
TEST(GfxStreamDeathTest, AFailedMapStopsTheProgram) {
  test_gfx_prepare();
  EXPECT_DEATH(
      {
        gl.MapBufferRange = [](GLenum, GLintptr, GLsizeiptr, GLbitfield) -> void* { return nullptr; };
        GLsync fence = nullptr;
        gfx_map_stream_buffer(0, &fence, 64);
      },
      "cannot map stream buffer 0 \\(64 bytes\\)");
}
