#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/texture/image_file.h"

// Bundle pictures decoded on a worker thread while the GL thread does other work: while a set is
// held, a texture loaded from one of its pictures takes the decoded pixels instead of decoding the
// file again. A name the bundle lacks is left out; on a context that draws nothing (whose textures
// take only sizes) nothing is decoded. One set at a time, made and dropped on the GL thread.
class PicturesDecodedAhead {
 public:
  explicit PicturesDecodedAhead(const std::vector<std::string>& names);
  // Waits for the worker and frees the pictures no texture took.
  ~PicturesDecodedAhead();
  PicturesDecodedAhead(const PicturesDecodedAhead&) = delete;
  PicturesDecodedAhead& operator=(const PicturesDecodedAhead&) = delete;

  // The decoded pixels of the bundle picture `name` when the set held names it (each is given once),
  // once the worker has decoded it; else at once no value.
  static std::optional<DecodedImage> take(const std::string& name);

 private:
  struct Work;
  static Work* current_;
  std::unique_ptr<Work> work_;
};
