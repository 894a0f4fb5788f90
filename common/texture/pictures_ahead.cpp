#include "common/texture/pictures_ahead.h"

#include <thread>
#include <utility>

#include "common/utils/files.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"

struct PicturesDecodedAhead::Work {
  struct Picture {
    std::string name;
    ByteBuffer file;
    std::optional<DecodedImage> image;
  };
  std::vector<Picture> pictures;
  std::thread worker;

  void wait() {
    if (worker.joinable()) worker.join();
  }
};

PicturesDecodedAhead::Work* PicturesDecodedAhead::current_ = nullptr;

PicturesDecodedAhead::PicturesDecodedAhead(const std::vector<std::string>& names) : work_(new Work) {
  if (current_) FATAL("pictures decoded ahead: a second set while one is held");
  // The files are read here: the worker only decodes, and reaches nothing the GL thread uses.
  for (const std::string& name : names) {
    const std::optional<std::string> path = utils_bundle_path(name.c_str());
    if (path && path_exists(*path)) work_->pictures.push_back({name, utils_read_file(*path), std::nullopt});
  }
  work_->worker = std::thread([work = work_.get()] {
    for (Work::Picture& picture : work->pictures) {
      picture.image = image_decode_in_place(picture.file, picture.name.c_str());
      picture.file = ByteBuffer();
    }
  });
  current_ = work_.get();
}

PicturesDecodedAhead::~PicturesDecodedAhead() {
  work_->wait();
  current_ = nullptr;
}

std::optional<DecodedImage> PicturesDecodedAhead::take(const std::string& name) {
  if (!current_) return std::nullopt;
  current_->wait();
  for (Work::Picture& picture : current_->pictures) {
    if (picture.name == name && picture.image) return std::exchange(picture.image, std::nullopt);
  }
  return std::nullopt;
}
