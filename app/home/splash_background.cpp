#include "app/home/splash_background.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "platform/base/paths.h"
#include "ui/graphics_context.h"
#include "ui/ui_image.h"

namespace {

constexpr const char* kArt = "splash_bg";

// The whole pixels a length of that many pixels touches, as the view's content is made.
int pixels_of(float length) { return static_cast<int>(std::ceil(length)); }

// The bundle file imageNamed takes for the art on this screen.
std::optional<std::string> art_path() {
  if (UIImage::screenScale() >= 2) {
    if (std::optional<std::string> path = utils_bundle_path((std::string(kArt) + "@2x.png").c_str()))
      return path;
  }
  return utils_bundle_path((std::string(kArt) + ".png").c_str());
}

// The art drawn over `points` at `scale` pixels per point into a fresh picture, the pixels the view
// would have drawn itself.
std::shared_ptr<UIImage> draw_art(const UIImage& art, Size points, Size scale, int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale.width, scale.height);
  GraphicsContext(cr).drawImage(art, rect_make(0, 0, points.width, points.height));
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return UIImage::imageWithSurface(surface, scale.width);
}

// Straight-alpha RGBA of premultiplied ARGB32 pixels.
std::vector<uint8_t> straight_rgba(const std::vector<uint32_t>& argb) {
  std::vector<uint8_t> rgba(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); ++i) {
    const uint32_t p = argb[i], a = p >> 24;
    auto straight = [a](uint32_t c) { return static_cast<uint8_t>(a == 0 ? 0 : (c * 255 + a / 2) / a); };
    uint8_t* out = &rgba[i * 4];
    out[0] = straight((p >> 16) & 255);
    out[1] = straight((p >> 8) & 255);
    out[2] = straight(p & 255);
    out[3] = static_cast<uint8_t>(a);
  }
  return rgba;
}

// Encoding the copy costs more than drawing it, so it is written on a thread of its own while the
// splash shows; the thread is waited for at exit, so a launch that ends at once still leaves it.
class CopyKeeper {
 public:
  ~CopyKeeper() { wait(); }

  void keep(const UIImage& picture, std::string path) {
    wait();
    const int width = picture.pixelWidth(), height = picture.pixelHeight();
    cairo_surface_t* surface = picture.surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      std::memcpy(&argb[static_cast<size_t>(y) * width], data + static_cast<size_t>(y) * stride,
                  static_cast<size_t>(width) * 4);
    }
    worker_ = std::thread([argb = std::move(argb), width, height, path = std::move(path)] {
      if (!path_make_dirs(path_cache_dir())) return;
      const std::vector<uint8_t> rgba = straight_rgba(argb);
      image_write_png(path, rgba.data(), width, height);
    });
  }

  void wait() {
    if (worker_.joinable()) worker_.join();
  }

 private:
  std::thread worker_;
};

CopyKeeper& copy_keeper() {
  static CopyKeeper keeper;
  return keeper;
}

}  // namespace

SplashBackground::SplashBackground(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void SplashBackground::drawRect(GraphicsContext& context, const Rect& rect) {
  cairo_t* cr = context.cairo();
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  const Size scale{static_cast<float>(matrix.xx), static_cast<float>(matrix.yy)};
  const std::shared_ptr<UIImage> picture = splash_background_picture(rect.size, scale);
  if (!picture) return;
  // Pixel for pixel where the view's own pixels start.
  double x = rect.minX(), y = rect.minY();
  cairo_user_to_device(cr, &x, &y);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, picture->surface(), std::round(x), std::round(y));
  cairo_paint(cr);
  cairo_restore(cr);
}

std::string splash_background_cache_name(Size points, Size scale) {
  const std::optional<std::string> path = art_path();
  if (!path) return {};
  const ByteBuffer bytes = utils_read_file(*path);
  const Size covered{points.width * scale.width, points.height * scale.height};
  std::string key(reinterpret_cast<const char*>(bytes.data), static_cast<size_t>(bytes.length));
  key.append(reinterpret_cast<const char*>(&covered), sizeof covered);
  const size_t hash = std::hash<std::string>{}(key);
  char name[96];
  std::snprintf(name, sizeof name, "%s_%dx%d_%016zx.png", kArt, pixels_of(covered.width),
                pixels_of(covered.height), hash);
  return name;
}

std::shared_ptr<UIImage> splash_background_picture(Size points, Size scale) {
  const int width = pixels_of(points.width * scale.width), height = pixels_of(points.height * scale.height);
  if (width <= 0 || height <= 0) return nullptr;
  const std::string name = splash_background_cache_name(points, scale);
  if (name.empty()) return nullptr;
  const std::optional<std::string> path = utils_cache_path(name);
  if (path) {
    std::shared_ptr<UIImage> kept = UIImage::imageWithContentsOfFile(*path, scale.width);
    if (kept && kept->pixelWidth() == width && kept->pixelHeight() == height) return kept;
  }
  const std::shared_ptr<UIImage> art = UIImage::imageNamed(kArt);
  if (!art) return nullptr;
  std::shared_ptr<UIImage> picture = draw_art(*art, points, scale, width, height);
  if (path) copy_keeper().keep(*picture, *path);
  return picture;
}

void splash_background_wait_for_copy() { copy_keeper().wait(); }
