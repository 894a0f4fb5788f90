#include "app/home/splash_background.h"

#include <cairo.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "common/utils/files.h"
#include "platform/base/paths.h"
#include "ui/graphics_context.h"
#include "ui/ui_image.h"

namespace {

constexpr const char* kArt = "splash_bg";

// The whole pixels a length of that many pixels touches, as the view's content is made.
int pixels_of(float length) { return static_cast<int>(std::ceil(length)); }

struct ArtFile {
  std::string path;
  float scale = 1;
};

// The bundle file imageNamed takes for the art on this screen.
std::optional<ArtFile> art_file() {
  if (UIImage::screenScale() >= 2) {
    if (std::optional<std::string> path = utils_bundle_path((std::string(kArt) + "@2x.png").c_str()))
      return ArtFile{*path, 2};
  }
  if (std::optional<std::string> path = utils_bundle_path((std::string(kArt) + ".png").c_str()))
    return ArtFile{*path, 1};
  return std::nullopt;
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

// The copy keeps the picture's own pixels, premultiplied ARGB32 words of this machine row after row,
// so a later launch reads them straight into a picture with nothing to decode. A header before them
// names the copy and its size and holds the pixels' checksum: a copy written over, cut short or
// made by something else is drawn again from the art rather than shown.
struct CopyHeader {
  char magic[4] = {'D', 'S', 'B', '1'};
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t checksum = 0;
};

uint32_t add_to_checksum(uint32_t checksum, const unsigned char* bytes, size_t length) {
  return static_cast<uint32_t>(crc32_z(checksum, bytes, length));
}

// Null unless the file holds exactly a picture of that size whose pixels check.
std::shared_ptr<UIImage> read_copy(const std::string& path, int width, int height, float scale) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  CopyHeader header;
  const CopyHeader expected{.width = static_cast<uint32_t>(width), .height = static_cast<uint32_t>(height)};
  bool whole = std::fread(&header, sizeof header, 1, file) == 1 &&
               std::memcmp(header.magic, expected.magic, sizeof header.magic) == 0 &&
               header.width == expected.width && header.height == expected.height;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  whole = whole && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const size_t row = static_cast<size_t>(width) * 4;
  uint32_t checksum = add_to_checksum(0, nullptr, 0);
  for (int y = 0; whole && y < height; ++y) {
    unsigned char* pixels = data + static_cast<size_t>(y) * stride;
    whole = std::fread(pixels, 1, row, file) == row;
    checksum = add_to_checksum(checksum, pixels, row);
  }
  whole = whole && std::fgetc(file) == EOF && checksum == header.checksum;
  std::fclose(file);
  if (!whole) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_mark_dirty(surface);
  return UIImage::imageWithSurface(surface, scale);
}

// The copy is written on a thread of its own while the splash shows; the thread is waited for at exit,
// so a launch that ends at once still leaves it.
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
    const size_t row = static_cast<size_t>(width) * 4;
    CopyHeader header{.width = static_cast<uint32_t>(width), .height = static_cast<uint32_t>(height)};
    std::string copy(sizeof header + row * height, '\0');
    for (int y = 0; y < height; ++y) {
      std::memcpy(&copy[sizeof header + static_cast<size_t>(y) * row], data + static_cast<size_t>(y) * stride,
                  row);
    }
    worker_ = std::thread([copy = std::move(copy), header, path = std::move(path)]() mutable {
      const auto* pixels = reinterpret_cast<const unsigned char*>(copy.data() + sizeof header);
      header.checksum = add_to_checksum(add_to_checksum(0, nullptr, 0), pixels, copy.size() - sizeof header);
      std::memcpy(copy.data(), &header, sizeof header);
      if (path_make_dirs(path_cache_dir())) path_write_file_atomic(path, copy);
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

struct MadePicture {
  std::shared_ptr<UIImage> picture;
  std::optional<std::string> copy_path;  // where the picture is to be kept: drawn from the art, not read
};

// Touches no state shared with the main thread: it may run on a thread of its own.
MadePicture make_picture(const std::optional<ArtFile>& art, Size points, Size scale, int width, int height) {
  const std::string name = splash_background_cache_name(points, scale);
  if (!art || name.empty()) return {};
  const std::optional<std::string> path = utils_cache_path(name);
  if (path) {
    if (std::shared_ptr<UIImage> kept = read_copy(*path, width, height, scale.width)) return {kept, {}};
  }
  const std::shared_ptr<UIImage> decoded = UIImage::imageWithContentsOfFile(art->path, art->scale);
  if (!decoded) return {};
  return {draw_art(*decoded, points, scale, width, height), path};
}

// The picture made ahead of its first drawing, for the size it was made for.
struct PreparedPicture {
  Size points;
  Size scale;
  std::future<MadePicture> made;
};

std::optional<PreparedPicture>& prepared_picture() {
  static std::optional<PreparedPicture> prepared;
  return prepared;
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
  const std::optional<ArtFile> art = art_file();
  if (!art) return {};
  const ByteBuffer bytes = utils_read_file(art->path);
  const Size covered{points.width * scale.width, points.height * scale.height};
  std::string key(reinterpret_cast<const char*>(bytes.data), static_cast<size_t>(bytes.length));
  key.append(reinterpret_cast<const char*>(&covered), sizeof covered);
  const size_t hash = std::hash<std::string>{}(key);
  char name[96];
  std::snprintf(name, sizeof name, "%s_%dx%d_%016zx.argb", kArt, pixels_of(covered.width),
                pixels_of(covered.height), hash);
  return name;
}

void splash_background_prepare(Size points, Size scale) {
  const int width = pixels_of(points.width * scale.width), height = pixels_of(points.height * scale.height);
  if (width <= 0 || height <= 0) return;
  prepared_picture() = PreparedPicture{
      points, scale, std::async(std::launch::async, make_picture, art_file(), points, scale, width, height)};
}

std::shared_ptr<UIImage> splash_background_picture(Size points, Size scale) {
  const int width = pixels_of(points.width * scale.width), height = pixels_of(points.height * scale.height);
  if (width <= 0 || height <= 0) return nullptr;
  std::optional<PreparedPicture> prepared = std::exchange(prepared_picture(), std::nullopt);
  MadePicture made;
  if (prepared && prepared->points == points && prepared->scale == scale) {
    made = prepared->made.get();
  } else {
    made = make_picture(art_file(), points, scale, width, height);
  }
  if (made.picture && made.copy_path) copy_keeper().keep(*made.picture, *made.copy_path);
  return made.picture;
}

void splash_background_wait_for_copy() { copy_keeper().wait(); }
