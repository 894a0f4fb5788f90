/*
 * Fetches a picture and turns it into a JPEG file in stages, each of which can end the work with a
 * failure reason. The address is checked first, then the client is pointed at its host and the
 * request sent; the reply is decoded, encoded again and written out. What reaches the disk is
 * therefore the program's own encoding of the pixels, not the bytes received. The helpers for
 * addresses, cache names and conversion keep no state and can be used without a download.
 */
#include "app/player/picture_download.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cctype>
#include <memory>

#include "platform/base/paths.h"

namespace {

constexpr const char* kHttpsPrefix = "https://";
constexpr int kJpegQuality = 100;

// Lets unique_ptr release pixels with the decoder's own free function on every way out.
struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// The encoder calls this repeatedly with pieces of the file; context is the string that collects
// them in order.
void append_bytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Plain ASCII ranges rather than isalnum, so the result does not depend on the locale.
bool id_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Where the host ends in an allowed address (the start of its path, or its end).
size_t origin_end(const std::string& address) {
  // The search starts at index 8, past the two slashes of the scheme, so the first slash found is
  // the one that starts the path.
  size_t slash = address.find('/', std::char_traits<char>::length(kHttpsPrefix));
  return slash == std::string::npos ? address.size() : slash;
}

}  // namespace

bool picture_address_allowed(const std::string& address) {
  const size_t prefix = std::char_traits<char>::length(kHttpsPrefix);
  // Also guarantees that the loop below has eight characters to read.
  if (address.size() <= prefix) return false;
  for (size_t i = 0; i < prefix; ++i) {
    if (std::tolower(static_cast<unsigned char>(address[i])) != kHttpsPrefix[i]) return false;
  }
  for (unsigned char c : address) {
    // Refuses spaces, control characters and DEL anywhere in the address. The unsigned type keeps
    // bytes from 0x80 up from looking negative and being refused here.
    if (c <= ' ' || c == 0x7F) return false;
  }
  // If a slash follows the prefix at once, the host ends at 8, which is not beyond the prefix, and
  // the address is refused.
  return origin_end(address) > prefix;
}

std::optional<std::string> picture_cache_file(const std::string& id) {
  if (id.empty() || id.size() > 64) return std::nullopt;
  for (char c : id) {
    if (!id_character(c)) return std::nullopt;
  }
  return path_join(path_cache_dir(), id + ".jpg");
}

std::optional<std::string> picture_jpeg_from_bytes(const std::string& bytes) {
  if (bytes.empty() || bytes.size() > kPictureMaxBytes) return std::nullopt;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  // The size limit above keeps this cast to int from losing anything.
  const int length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  // The size is checked before decoding, so a small file claiming a huge picture costs nothing.
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return std::nullopt;
  if (width < 1 || height < 1 || width > kPictureMaxSide || height > kPictureMaxSide) return std::nullopt;
  // The last argument asks for three channels whatever the file holds, matching the 3 given to the
  // encoder. At the largest size this is 2048 x 2048 x 3 = 12,582,912 bytes.
  std::unique_ptr<stbi_uc, StbFree> pixels(
      stbi_load_from_memory(data, length, &width, &height, &channels, 3));
  if (!pixels) return std::nullopt;
  std::string jpeg;
  if (!stbi_write_jpg_to_func(append_bytes, &jpeg, width, height, 3, pixels.get(), kJpegQuality)) {
    return std::nullopt;
  }
  return jpeg;
}

// The base address starts empty because fetch sets it for each download. The reply limit equals
// the one picture_jpeg_from_bytes applies.
PictureDownload::PictureDownload(const KeyValueStore& settings, RunLoop& loop)
    : http_(
          [&] {
            HttpClientConfig config = http_client_config_from_settings(settings, "");
            config.max_reply_bytes = kPictureMaxBytes;
            return config;
          }(),
          loop) {}

void PictureDownload::fetch(const std::string& address, const Json& params, const std::string& path,
                            Done done) {
  if (!picture_address_allowed(address)) {
    // This failure is reported before fetch returns, so a caller must be ready for done to run
    // during the call.
    done("picture address is not https");
    return;
  }
  // Each address has its own host: the client's base becomes the address's origin.
  const size_t end = origin_end(address);
  HttpClientConfig config = http_.config();
  config.base_address = address.substr(0, end);
  http_.setConfig(std::move(config));
  // The slash itself is dropped: a path of /a/b.png gives "a/b.png", and an address without a path
  // gives an empty text.
  const std::string below = end < address.size() ? address.substr(end + 1) : std::string();
  http_.GET(
      below, params,
      [path, done](const HttpResponse& response) {
        std::optional<std::string> jpeg = picture_jpeg_from_bytes(response.body);
        if (!jpeg) return done("not a picture of an accepted size");
        // The folder is made only once there is a picture to store, and is open to its owner
        // alone.
        path_make_dirs(path.substr(0, path.find_last_of('/')), 0700);
        if (!path_write_file_atomic(path, *jpeg)) return done("picture file cannot be written");
        done(std::nullopt);
      },
      [done](const HttpError& error) { done(error.reason); });
}
