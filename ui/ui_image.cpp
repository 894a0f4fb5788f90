/*
 * Loads bitmaps into premultiplied ARGB32 Cairo surfaces and derives variants from them. A name is
 * looked up in the cache, then as an @2x or plain bundle file, which is decoded, converted in
 * place and wrapped in a shared Pixels. Variants with other insets or another mode share that
 * Pixels, while mirrored and grey ones get a surface of their own. The reading methods turn the
 * pixels back into straight alpha. The screen scale, the name cache and the miss handler are
 * global and take no lock, so they belong to one thread.
 */
#include "ui/ui_image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "common/texture/image_file.h"
#include "common/utils/files.h"

namespace {

float screen_scale = 1;
UIImage::MissHandler& miss_handler() {
  static UIImage::MissHandler handler;
  return handler;
}
// Pictures of this many bytes and more (the full-screen splash art) stay in the name cache only while
// something shows them: kept for good they would outweigh the rest of the cache.
constexpr size_t kLargeImageBytes = 4 << 20;

// The weak pointer finds the picture whatever its size; the strong one only adds the ownership
// that keeps a small picture alive.
struct NamedImage {
  std::shared_ptr<UIImage> kept;  // null for a large picture
  std::weak_ptr<UIImage> image;
};

std::map<std::string, NamedImage>& named_images() {
  static std::map<std::string, NamedImage> images;
  return images;
}

bool file_exists(const std::string& path) {
  // The overload with an error code answers false for an unreachable path instead of throwing.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Straight-alpha RGBA to Cairo's premultiplied ARGB32; `out` may lie over `rgba` itself.
void premultiply(const uint8_t* rgba, uint32_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = rgba + i * 4;
    // The four bytes are read before the word is written over them, which is what allows the input
    // and output to overlap.
    const uint32_t r = p[0], g = p[1], b = p[2], a = p[3];
    if (a == 255) {
      out[i] = 0xff000000u | r << 16 | g << 8 | b;
    } else {
      // Divides with rounding: 255 at alpha 128 gives (32640 + 127) / 255 = 128, so a channel
      // never exceeds its alpha, as Cairo requires.
      auto scaled = [a](uint32_t c) { return (c * a + 127) / 255; };
      out[i] = a << 24 | scaled(r) << 16 | scaled(g) << 8 | scaled(b);
    }
  }
}

// Cairo uses only the address of this key, so its contents do not matter.
const cairo_user_data_key_t kDecodedPixelsKey{};

// A surface over the decoded pixels themselves, converted where they lie, which frees them with
// itself: a large picture is neither copied nor zero-filled first.
cairo_surface_t* surface_over(DecodedImage image) {
  const int stride = image.width * 4;
  // Decoded rows are packed tightly and can serve as they are only if Cairo wants the same stride.
  // Cairo answers -1 for a width it cannot handle, which ends here as well.
  if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image.width) != stride) return nullptr;
  uint8_t* data = image.rgba.get();
  premultiply(data, reinterpret_cast<uint32_t*>(data), static_cast<size_t>(image.width) * image.height);
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, image.width, image.height, stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kDecodedPixelsKey, data, [](void* pixels) {
        DecodedPixelsFree{}(static_cast<uint8_t*>(pixels));
      }) != CAIRO_STATUS_SUCCESS) {
    // The pixels are not attached to the surface on this path, so destroying it leaves them alone
    // and image still frees them, once.
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Ownership passes to the surface here, after its destroy callback is attached. Without the
  // release the pixels would be freed twice; with an earlier one they would leak on failure.
  image.rgba.release();
  return surface;
}

}  // namespace

UIImage::Pixels::~Pixels() { cairo_surface_destroy(surface); }

UIImage::UIImage(std::shared_ptr<Pixels> pixels, float scale) : pixels_(std::move(pixels)), scale_(scale) {}
UIImage::~UIImage() = default;

// The mirrored, grey, resizable and re-moded variants all come through here, so a new field of the
// image must be copied here too.
std::shared_ptr<UIImage> UIImage::copyWith(std::shared_ptr<Pixels> pixels) const {
  std::shared_ptr<UIImage> copy(new UIImage(std::move(pixels), scale_));
  copy->cap_insets_ = cap_insets_;
  copy->rendering_mode_ = rendering_mode_;
  return copy;
}

void UIImage::setScreenScale(float scale) {
  // Cached pictures were chosen for the old scale. Images already handed out keep their pixels and
  // their own scale.
  if (scale != screen_scale) clearNameCache();
  screen_scale = scale;
}
float UIImage::screenScale() { return screen_scale; }
void UIImage::clearNameCache() { named_images().clear(); }
void UIImage::setMissHandler(MissHandler handler) { miss_handler() = std::move(handler); }

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
  auto& cache = named_images();
  if (auto it = cache.find(name); it != cache.end()) {
    if (std::shared_ptr<UIImage> image = it->second.image.lock()) return image;
    // The entry of a large picture outlives its last holder; it is dropped here and the file is
    // read again.
    cache.erase(it);
  }
  std::shared_ptr<UIImage> image = imageNamedUncached(name);
  // A miss is not remembered, so the next call for the same name tries the files and tells the
  // handler again.
  if (image) {
    const size_t bytes =
        static_cast<size_t>(image->pixelWidth()) * static_cast<size_t>(image->pixelHeight()) * 4;
    // A picture of 1024 by 1024 takes 4194304 bytes and counts as large; one of 1024 by 1023 is
    // kept.
    cache[name] = {bytes < kLargeImageBytes ? image : nullptr, image};
  }
  return image;
}

std::shared_ptr<UIImage> UIImage::imageNamedUncached(const std::string& name) {
  std::string base = name, extension = "png";
  // A dot starts an extension only if no slash follows it: "a/c.jpg" splits into "a/c" and "jpg",
  // while "a.b/c" stays whole and gets "png".
  if (size_t dot = name.rfind('.'); dot != std::string::npos && name.find('/', dot) == std::string::npos) {
    base = name.substr(0, dot);
    extension = name.substr(dot + 1);
  }
  std::shared_ptr<UIImage> image;
  if (screen_scale >= 2) {
    std::optional<std::string> path = utils_bundle_path((base + "@2x." + extension).c_str());
    if (path) image = imageWithContentsOfFile(*path, 2);
  }
  // An @2x file that is missing or cannot be decoded falls back to the plain file at scale 1.
  if (!image) {
    std::optional<std::string> path = utils_bundle_path((base + "." + extension).c_str());
    if (path) image = imageWithContentsOfFile(*path, 1);
  }
  if (!image && miss_handler()) miss_handler()(name);
  return image;
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path, float scale) {
  if (!file_exists(path)) return nullptr;
  std::optional<DecodedImage> decoded = image_decode_in_place(utils_read_file(path), path.c_str());
  if (!decoded) return nullptr;
  cairo_surface_t* surface = surface_over(std::move(*decoded));
  return surface ? imageWithSurface(surface, scale) : nullptr;
}

std::shared_ptr<UIImage> UIImage::imageFromCaches(const std::string& name) {
  std::optional<std::string> path = utils_cache_path(name);
  if (!path) return nullptr;
  return imageWithContentsOfFile(*path, 1);
}

std::shared_ptr<UIImage> UIImage::imageWithRGBA(const uint8_t* rgba, int width, int height, float scale) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    // The source rows are width * 4 bytes apart while the surface's follow Cairo's own stride, so
    // each row is converted separately.
    premultiply(rgba + static_cast<size_t>(y) * width * 4, reinterpret_cast<uint32_t*>(data + y * stride),
                static_cast<size_t>(width));
  }
  // Cairo needs a flush before its pixels are touched directly and this call afterwards, or it may
  // go on using stale contents.
  cairo_surface_mark_dirty(surface);
  return imageWithSurface(surface, scale);
}

// Takes over the caller's reference, so the caller must not destroy the surface afterwards. A
// scale of zero or less becomes 1, which keeps size from dividing by zero.
std::shared_ptr<UIImage> UIImage::imageWithSurface(cairo_surface_t* surface, float scale) {
  auto pixels = std::make_shared<Pixels>();
  pixels->surface = surface;
  return std::shared_ptr<UIImage>(new UIImage(std::move(pixels), scale > 0 ? scale : 1));
}

int UIImage::pixelWidth() const { return cairo_image_surface_get_width(pixels_->surface); }
int UIImage::pixelHeight() const { return cairo_image_surface_get_height(pixels_->surface); }
Size UIImage::size() const {
  return {static_cast<float>(pixelWidth()) / scale_, static_cast<float>(pixelHeight()) / scale_};
}

std::shared_ptr<UIImage> UIImage::resizableImageWithCapInsets(const EdgeInsets& insets) const {
  auto copy = copyWith(pixels_);
  copy->cap_insets_ = insets;
  return copy;
}

std::shared_ptr<UIImage> UIImage::imageWithRenderingMode(ImageRenderingMode mode) const {
  auto copy = copyWith(pixels_);
  copy->rendering_mode_ = mode;
  return copy;
}

std::shared_ptr<UIImage> UIImage::imageMirrored() const {
  int w = pixelWidth(), h = pixelHeight();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_matrix_t flip;
  // Maps x to w - x: with w = 10, the column from 0 to 1 lands on 9 to 10.
  cairo_matrix_init(&flip, -1, 0, 0, 1, w, 0);
  cairo_set_matrix(cr, &flip);
  cairo_set_source_surface(cr, pixels_->surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto pixels = std::make_shared<Pixels>();
  pixels->surface = surface;
  auto copy = copyWith(std::move(pixels));
  // The unstretched left border now lies on the right, so its inset has to move with it.
  std::swap(copy->cap_insets_.left, copy->cap_insets_.right);
  return copy;
}

std::shared_ptr<UIImage> UIImage::greyscaleImage() const {
  int w = pixelWidth(), h = pixelHeight();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(pixels_->surface);
  cairo_surface_flush(surface);
  const unsigned char* src = cairo_image_surface_get_data(pixels_->surface);
  unsigned char* dst = cairo_image_surface_get_data(surface);
  int src_stride = cairo_image_surface_get_stride(pixels_->surface);
  int dst_stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(src + y * src_stride);
    auto* out = reinterpret_cast<uint32_t*>(dst + y * dst_stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = in[x];
      // Luminance of premultiplied values stays premultiplied.
      uint32_t grey = (((p >> 16) & 255) * 77 + ((p >> 8) & 255) * 150 + (p & 255) * 29 + 128) >> 8;
      out[x] = (p & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
    }
  }
  cairo_surface_mark_dirty(surface);
  auto pixels = std::make_shared<Pixels>();
  pixels->surface = surface;
  return copyWith(std::move(pixels));
}

// x and y must lie within the pixel width and height, as they index the surface's memory directly.
UIImage::Pixel UIImage::pixelAt(int x, int y) const {
  cairo_surface_flush(pixels_->surface);
  const unsigned char* data = cairo_image_surface_get_data(pixels_->surface);
  uint32_t p =
      reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(pixels_->surface))[x];
  int a = static_cast<int>(p >> 24);
  // Undoes the premultiplication with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
  // fully transparent pixel has no colour left to recover and reads as zeros.
  auto straight = [a](uint32_t c) { return a == 0 ? 0 : static_cast<int>((c * 255 + a / 2) / a); };
  return {straight((p >> 16) & 255), straight((p >> 8) & 255), straight(p & 255), a};
}

std::vector<uint8_t> UIImage::rgbaPixels() const {
  int w = pixelWidth(), h = pixelHeight();
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Pixel p = pixelAt(x, y);
      uint8_t* out = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      out[0] = static_cast<uint8_t>(p.r);
      out[1] = static_cast<uint8_t>(p.g);
      out[2] = static_cast<uint8_t>(p.b);
      out[3] = static_cast<uint8_t>(p.a);
    }
  }
  return rgba;
}

bool UIImage::writePNG(const std::string& path) const {
  // PNG stores straight alpha, so the premultiplied surface cannot be written as it lies.
  std::vector<uint8_t> rgba = rgbaPixels();
  return image_write_png(path, rgba.data(), pixelWidth(), pixelHeight());
}
