#pragma once

#include <array>
#include <memory>

#include "platform/gl/gl_api.h"
#include "ui/geometry.h"

class UIImage;

// The dirt along the garage's top and bottom edges, drawn into the scene's own frame over the room
// and the car rather than as views over it: the compositor would blend their pixels at the screen's
// resolution again for every frame the camera turns, where the scene's frame carries them for free
// (a software rasteriser draws that frame at a share of the screen's pixels, and dirt needs no more).
class GarageDirtBands {
 public:
  // Each image stretched over its frame, in the scene view's points.
  GarageDirtBands(std::shared_ptr<UIImage> top, const Rect& top_frame, std::shared_ptr<UIImage> bottom,
                  const Rect& bottom_frame);
  ~GarageDirtBands();
  GarageDirtBands(const GarageDirtBands&) = delete;
  GarageDirtBands& operator=(const GarageDirtBands&) = delete;

  // Blends the bands over the bound framebuffer, whose viewport shows a view of `size` points.
  // Their textures are made on the first call.
  void draw(Size size);

 private:
  struct Band {
    std::shared_ptr<UIImage> image;
    Rect frame;
    GLuint texture = 0;
  };
  std::array<Band, 2> bands_;
};
