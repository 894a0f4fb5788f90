/*
 * Renders a picture into an off-screen target and returns its pixels with the view-projection
 * matrix in force after drawing.
 */
#include "tests/support/camera_frame.h"

#include <algorithm>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/race_car/chase_camera.h"
#include "platform/gl/gl_context.h"
#include "tests/support/camera_matrices.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_pictures.h"

CameraFrame test_draw_camera_frame(const CameraShot& shot, const float eye[3], const float target[3],
                                   const std::function<void()>& draw) {
  RenderTarget buffer(shot.width, shot.height, RENDER_TARGET_COLOR | RENDER_TARGET_DEPTH,
                      gl_context_drawable(test_gl_context()));
  // Binding comes first so that the viewport, the clear and the caller's drawing act on this
  // target.
  buffer.bind();
  gfx_set_viewport(shot.width, shot.height, 1);
  gl.ClearColor(shot.clear[0], shot.clear[1], shot.clear[2], 1);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ChaseCamera camera{};
  test_look_at(eye, target, camera.view);
  float projection[16];
  // The casts keep the aspect a fraction: 640 by 480 gives 1.333, where integer division would
  // give 1.
  test_perspective(shot.fov_degrees, static_cast<float>(shot.width) / static_cast<float>(shot.height),
                   shot.near, shot.far, projection);
  race_camera_apply(&camera, projection);
  draw();
  CameraFrame frame;
  std::copy_n(gfx_state.view_projection, 16, frame.view_projection);
  // Reads the pixels before the target is unbound, since the frame has to come from it.
  frame.rgba = test_read_frame(shot.width, shot.height);
  gfx_unbind_render_target();
  return frame;
}
