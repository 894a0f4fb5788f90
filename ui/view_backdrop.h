#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/model/mat4.h"
#include "platform/gl/gl_api.h"
#include "ui/color.h"
#include "ui/geometry.h"

struct RenderTarget;

// One view's picture as drawn (a backdrop's, a faded group's): what tells whether it would draw the
// same pixels again.
struct BackdropPicture {
  const void* view = nullptr;
  uint64_t raster = 0;  // the content's rasterisation it shows, 0 for none
  Color background;
  float alpha = 0;
  Rect bounds;
  Mat4 placement{};  // the view's bounds to window points
  // The rounded corners it clips its subviews to: radius (-1 where it does not clip) and corners.
  float clip_radius = -1;
  unsigned clip_corners = 0;
  // What the view and its subviews draw, window points: where a change of it shows. Not compared.
  Rect reach;
};
bool operator==(const BackdropPicture& a, const BackdropPicture& b);

// The lowest pictures of a screen (a full-screen background, the veils over it; all that lies under a
// full-screen view fading in or out) drawn once into a picture of the frame's size, with a stencil for
// rounded clips, and copied into the frames after it while they stay the same: a software rasteriser
// copies a pixel for a small part of what blending in a texel or two costs. GL thread only.
class ViewBackdrop {
 public:
  ViewBackdrop();
  ~ViewBackdrop();
  ViewBackdrop(const ViewBackdrop&) = delete;
  ViewBackdrop& operator=(const ViewBackdrop&) = delete;

  // Whether the picture holds `pictures` at width x height pixels, over what lies under them on the
  // screen or on a faded group's layer (`on_layer`), else whether to make it now. A
  // frame drawn whole makes it for about what drawing it straight costs; a frame that draws a part
  // makes it only when the pictures are those of the frame before (a backdrop that changes with every
  // frame, an animation, would be made for each and used by none).
  // With an `update_limit` (square points), pictures of the same views as before that changed within
  // that much of the frame (a pressed button springing back under a screen switch's cover) make the
  // picture, else draw it again where they changed: `changed()`.
  enum class Use { Copy, Make, Update, DrawStraight };
  Use use(std::vector<BackdropPicture> pictures, int width, int height, bool on_layer, bool whole_frame,
          float update_limit = 0);
  // For an update, where the pictures changed (window points): what they reached before and reach now.
  const Rect& changed() const { return changed_; }
  // Binds the picture's framebuffer with a viewport of its size, cleared as what the lowest picture
  // covers is (where its last pixels show only a part of it): opaque black on the screen (cleared so
  // each frame), clear on a faded group's layer; within `pixels` (x0, y0, x1, y1, rows from the bottom)
  // alone for an update. `finish` binds `framebuffer` again with `viewport`.
  void begin(const std::optional<std::array<int, 4>>& pixels = std::nullopt);
  void finish(GLuint framebuffer, const GLint viewport[4]);
  // Copies the picture's pixels x0 to x1 and y0 to y1 (rows from the bottom) into the bound
  // framebuffer, whose viewport begins at (`left`, `bottom`). The scissor test is left off.
  void copyInto(GLuint framebuffer, int x0, int y0, int x1, int y1, int left, int bottom) const;

  uint64_t last_used = 0;  // the compositor's frame

 private:
  // The target at width x height pixels, to be drawn.
  Use make(int width, int height);
  std::vector<BackdropPicture> pictures_;
  bool on_layer_ = false;
  bool made_ = false;
  Rect changed_;
  std::unique_ptr<RenderTarget> target_;
};
