#pragma once

#include <memory>
#include <string>

#include "ui/view.h"

class UIImage;

// The splash's full-screen background art, stretched over the view. The art is far larger than any
// screen, so the view draws a copy made once at the pixels it is shown in and kept in the game's cache
// folder: a later launch reads the screen-sized pixels back and scales nothing. Main thread only.
class SplashBackground : public View {
 public:
  explicit SplashBackground(const Rect& frame);

  bool drawsContent() const override { return true; }
  void drawRect(GraphicsContext& context, const Rect& rect) override;
};

// The pixels a view of `points` draws at `scale` pixels per point, the art stretched over it: from
// the cache folder when a copy for that size and the same bundle picture is there and its pixels check,
// else drawn from the bundle picture and kept there (written on a thread of its own). Null without the
// bundle picture.
std::shared_ptr<UIImage> splash_background_picture(Size points, Size scale);

// Starts making those pixels on a thread of its own, so the art is decoded beside the rest of the
// launch; the next splash_background_picture takes them when it asks for the same size.
void splash_background_prepare(Size points, Size scale);

// Waits until the copy last made is written to the cache folder.
void splash_background_wait_for_copy();

// The cache file of that copy; empty without the bundle picture. Named by the pixels the view covers
// and by the bundle picture's bytes, so a copy for another screen or from an older bundle is never taken.
std::string splash_background_cache_name(Size points, Size scale);
