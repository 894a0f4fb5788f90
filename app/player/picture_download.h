#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/json_fwd.h"
#include "platform/net/http_client.h"

class KeyValueStore;
class RunLoop;

// Largest picture accepted, as downloaded and as decoded.
inline constexpr size_t kPictureMaxBytes = 2u << 20;
inline constexpr int kPictureMaxSide = 2048;

// Whether `address` may be downloaded from: an https address with a host.
bool picture_address_allowed(const std::string& address);

// The cache file of the picture of `id` ("<id>.jpg"), or none when the id is not 1 to 64 of
// [A-Za-z0-9_-]: ids come from the server and must not reach outside the cache folder.
std::optional<std::string> picture_cache_file(const std::string& id);

// The picture as a highest-quality JPEG; none when the bytes are no picture or it is larger than
// kPictureMaxSide on either side.
std::optional<std::string> picture_jpeg_from_bytes(const std::string& bytes);

// Downloads pictures from https addresses and writes them as JPEG files. Handlers run on the loop's
// thread; the failure reasons name neither the address nor the file.
class PictureDownload {
 public:
  // Trusted authorities, time-out and user agent as for the game server ("kTorvandaCABundle", ...).
  PictureDownload(const KeyValueStore& settings, RunLoop& loop);

  using Done = std::function<void(const std::optional<std::string>& failure)>;
  // Fetches `address` with `params` in its query and writes the picture to `path`.
  void fetch(const std::string& address, const Json& params, const std::string& path, Done done);

 private:
  HttpClient http_;
};
