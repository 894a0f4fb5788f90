#include "common/texture/pictures_ahead.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "common/gfx/gfx_state.h"
#include "common/utils/files.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/gl/gl_context.h"

struct PicturesDecodedAhead::Work {
  struct Picture {
    std::string name;
    ByteBuffer file;
    std::optional<DecodedImage> image;
  };
  std::vector<Picture> pictures;
  std::mutex mutex;
  std::condition_variable decoded;
  size_t decoded_count = 0;  // the worker decodes in order: pictures before this index are done
  std::thread worker;

  void wait_for(size_t index) {
    std::unique_lock lock(mutex);
    decoded.wait(lock, [&] { return decoded_count > index; });
  }
  void wait() {
    if (worker.joinable()) worker.join();
  }
};

PicturesDecodedAhead::Work* PicturesDecodedAhead::current_ = nullptr;

PicturesDecodedAhead::PicturesDecodedAhead(const std::vector<std::string>& names) : work_(new Work) {
  if (current_) FATAL("pictures decoded ahead: a second set while one is held");
  current_ = work_.get();
  // A context that draws nothing loads only the pictures' sizes.
  if (gfx_state.context && !gl_context_draws(gfx_state.context)) return;
  // The files are read here: the worker only decodes, and reaches nothing the GL thread uses.
  for (const std::string& name : names) {
    const std::optional<std::string> path = utils_bundle_path(name.c_str());
    if (path && path_exists(*path)) work_->pictures.push_back({name, utils_read_file(*path), std::nullopt});
  }
  work_->worker = std::thread([work = work_.get()] {
    for (Work::Picture& picture : work->pictures) {
      picture.image = image_decode_in_place(picture.file, picture.name.c_str());
      picture.file = ByteBuffer();
      const std::lock_guard lock(work->mutex);
      ++work->decoded_count;
      work->decoded.notify_all();
    }
  });
}

PicturesDecodedAhead::~PicturesDecodedAhead() {
  work_->wait();
  current_ = nullptr;
}

std::optional<DecodedImage> PicturesDecodedAhead::take(const std::string& name) {
  if (!current_) return std::nullopt;
  // Only a picture of the set is waited for, and only until the worker has decoded it.
  for (size_t i = 0; i < current_->pictures.size(); ++i) {
    Work::Picture& picture = current_->pictures[i];
    if (picture.name != name) continue;
    current_->wait_for(i);
    return std::exchange(picture.image, std::nullopt);
  }
  return std::nullopt;
}
