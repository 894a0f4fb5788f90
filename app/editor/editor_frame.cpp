/*
 * Turns a command line into one PNG of a track as the editor draws it, with no window.
 * editor_frame_requested only picks out the two paths; editor_frame_run reads the JSON, makes a
 * headless context, loads the resources, opens the track, draws once and reads the pixels back.
 * The context is made before the first graphics call and destroyed last.
 */
#include "app/editor/editor_frame.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/editor/editor_draw.h"
#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/gfx/gfx_read_pixels.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/resources/game_resources.h"
#include "common/texture/image_file.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/gl/gl_context.h"

namespace {

// No track document comes near this size.
constexpr size_t kEditorFrameTrackMaxBytes = 64u << 20;

std::optional<Json> read_track(const char* path) {
  std::string text;
  const FileRead found = path_read_bounded(path, kEditorFrameTrackMaxBytes, &text);
  if (found != FileRead::kRead) {
    LOG("editor frame: cannot read %s (%s)", path,
        path_read_problem(found, kEditorFrameTrackMaxBytes).c_str());
    return std::nullopt;
  }
  // With exceptions off, broken JSON comes back as a discarded value, so the check below catches
  // it as well as valid JSON of another kind, such as [1, 2].
  Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    LOG("editor frame: %s is not a JSON object", path);
    return std::nullopt;
  }
  if (document.contains("track_data")) return document["track_data"];
  return document;
}

bool write_frame(const char* path, int width, int height) {
  // Comes before the read-back, so the pixels copied for the PNG are already opaque.
  gfx_make_opaque();
  const std::vector<uint8_t> rows = gfx_read_pixels_top_down(width, height);
  return image_write_png(path, rows.data(), width, height);
}

}  // namespace

// With the flag at index 1 and four arguments, 1 + 2 < 4 and both paths are taken. With three, the
// request holds nulls but the answer is still true, which lets editor_frame_run print the usage
// line. Without the flag, *request stays untouched.
bool editor_frame_requested(int argc, char** argv, EditorFrameRequest* request) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--editor-frame") != 0) continue;
    *request =
        i + 2 < argc ? EditorFrameRequest{argv[i + 1], argv[i + 2]} : EditorFrameRequest{nullptr, nullptr};
    return true;
  }
  return false;
}

int editor_frame_run(const EditorFrameRequest& request, int width, int height) {
  if (!request.track_path) {
    LOG("usage: dustrek --editor-frame <track> <png>");
    return 2;
  }
  const std::optional<Json> document = read_track(request.track_path);
  if (!document) return 1;
  GlContext* context = gl_context_create_headless(width, height);
  if (!context) return 1;
  gfx_init(context);
  gfx_set_viewport(width, height, 1.0f);
  res_load_game_resources();
  // From here on there is a context to release, so a failure leaves the code at 1 and falls
  // through to the cleanup.
  int code = 1;
  if (editor_prepare(std::weak_ptr<EditorDelegate>(), *document, 1.0f)) {
    editor_draw();
    if (write_frame(request.png_path, width, height)) {
      LOG("editor frame of %s written to %s", request.track_path, request.png_path);
      code = 0;
    } else {
      LOG("editor frame: cannot write %s", request.png_path);
    }
  } else {
    LOG("editor frame: %s does not open in the editor", request.track_path);
  }
  editor_destroy();
  gl_context_destroy(context);
  return code;
}
