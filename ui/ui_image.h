#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/color.h"
#include "ui/geometry.h"

typedef struct _cairo_surface cairo_surface_t;

// Distances in points from the edges of a stretchable image to its stretching middle.
struct EdgeInsets {
  float top = 0, left = 0, bottom = 0, right = 0;

  bool operator==(const EdgeInsets&) const = default;
  bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
};

enum class ImageRenderingMode {
  Original,
  // Only the alpha counts: drawn in the tint colour of the view that shows it.
  Template,
};

// How an image fills the rectangle it is drawn into.
enum class ContentMode {
  ScaleToFill,
  ScaleAspectFit,
  ScaleAspectFill,
  Center,
  // Unscaled, centred horizontally along the top edge.
  Top,
};

// An immutable bitmap of the UI in points: pixels (kept as Cairo's premultiplied ARGB32) at a
// scale of pixels per point, with optional cap insets and rendering mode. Variants share pixels.
class UIImage {
 public:
  // A bundle image by name: "name" or "name.png" looks for PNG, "name.jpg" for JPEG. On a screen of
  // scale 2 or more "name@2x.ext" is taken first (at scale 2). Loaded once, then kept by name. Null
  // when there is no such file or it is not an image it can read. A picture of 4 MB or more is kept
  // only while something holds it.
  static std::shared_ptr<UIImage> imageNamed(const std::string& name);
  // The same picture read afresh and not kept by name: for pictures shown once (the splash's), whose
  // pixels then go with the last view that holds them.
  static std::shared_ptr<UIImage> imageNamedUncached(const std::string& name);
  // An image file anywhere, at the scale given. Null when it is missing or unreadable.
  static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path, float scale = 1);
  // A file of the caches folder (downloaded thumbnails, pictures); null when missing or unsafe.
  static std::shared_ptr<UIImage> imageFromCaches(const std::string& name);
  // Straight-alpha RGBA pixels, rows from the top.
  static std::shared_ptr<UIImage> imageWithRGBA(const uint8_t* rgba, int width, int height, float scale);
  // Pixels of the image surface (premultiplied ARGB32, which it takes over).
  static std::shared_ptr<UIImage> imageWithSurface(cairo_surface_t* surface, float scale);

  // The screen's pixels per point, which picks the @2x files (1 until set).
  static void setScreenScale(float scale);
  static float screenScale();
  // Forgets the images loaded by name.
  static void clearNameCache();
  // Told the name every time imageNamed finds no image (a miss logs nothing); empty: no one is told.
  using MissHandler = std::function<void(const std::string& name)>;
  static void setMissHandler(MissHandler handler);

  ~UIImage();
  UIImage(const UIImage&) = delete;
  UIImage& operator=(const UIImage&) = delete;

  Size size() const;
  float scale() const { return scale_; }
  int pixelWidth() const;
  int pixelHeight() const;
  const EdgeInsets& capInsets() const { return cap_insets_; }
  ImageRenderingMode renderingMode() const { return rendering_mode_; }

  // The same pixels stretching between the insets.
  std::shared_ptr<UIImage> resizableImageWithCapInsets(const EdgeInsets& insets) const;
  std::shared_ptr<UIImage> imageWithRenderingMode(ImageRenderingMode mode) const;
  // Flipped left to right (its insets too).
  std::shared_ptr<UIImage> imageMirrored() const;
  // Each pixel's luminance as grey, alpha kept.
  std::shared_ptr<UIImage> greyscaleImage() const;

  // Straight-alpha RGBA, rows from the top.
  std::vector<uint8_t> rgbaPixels() const;
  // Straight RGBA of one pixel (x, y in pixels from the top-left).
  struct Pixel {
    int r, g, b, a;
  };
  Pixel pixelAt(int x, int y) const;
  // Writes a PNG file; false when it cannot be written.
  bool writePNG(const std::string& path) const;

  cairo_surface_t* surface() const { return pixels_->surface; }

 private:
  struct Pixels {
    cairo_surface_t* surface;
    ~Pixels();
  };
  UIImage(std::shared_ptr<Pixels> pixels, float scale);
  std::shared_ptr<UIImage> copyWith(std::shared_ptr<Pixels> pixels) const;

  std::shared_ptr<Pixels> pixels_;
  float scale_;
  EdgeInsets cap_insets_;
  ImageRenderingMode rendering_mode_ = ImageRenderingMode::Original;
};
