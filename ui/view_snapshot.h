#pragma once

#include <memory>

#include "ui/ui_image.h"

class View;

// Pictures of what the UI shows, taken with GL on the UI's context (GL thread, with no render
// target bound).

// The view and its subviews drawn off-screen at `scale` pixels per point (GL views drawn through
// their delegates), its bounds filling the picture. Null for an empty view, and before the renderer
// started.
std::shared_ptr<UIImage> view_render_to_image(View& view, float scale);

// One pixel per point, whatever the screen's scale; null on a third-generation tablet.
std::shared_ptr<UIImage> convertViewToImage(View& view);

// What the bound framebuffer holds now (the screen as last drawn: GL scene and UI), `width` x
// `height` pixels from its top-left corner, as an image of `scale` pixels per point.
std::shared_ptr<UIImage> screen_snapshot(int width, int height, float scale);

// The image blurred on the GPU by about `radius` points (at a lower resolution where the blur
// allows, then stretched back to the image's size).
std::shared_ptr<UIImage> image_blur_gpu(const UIImage& image, float radius);

// The backdrop behind a dialog: `backdrop` drawn off-screen at one pixel per point and blurred.
// Null when the view cannot be drawn.
std::shared_ptr<UIImage> blurred_snapshot_of_view(View& backdrop, float radius);
