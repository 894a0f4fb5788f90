/*
 * Imitates an asynchronous record store: requests are queued as closures, and a single worker
 * thread runs them one by one in the order they came, doing the file work and then the completion.
 * The mutex guards the queue and the two flags, and one condition variable serves both the worker
 * and waitIdle(). Destruction lets the worker finish what is queued before joining it.
 */
#include "tests/support/fake_cloud_records.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/base/paths.h"

FakeCloudRecords::FakeCloudRecords() : worker_([this] { run(); }) {}

FakeCloudRecords::~FakeCloudRecords() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

std::string FakeCloudRecords::pathFor(const std::string& name) const {
  return cloud_record_name_is_file_safe(name) ? dir_.path() + "/" + name + ".json" : std::string();
}

Json FakeCloudRecords::stored(const std::string& name) const {
  const std::string path = pathFor(name);
  if (path.empty()) return nullptr;
  std::ifstream file(path);
  if (!file) return nullptr;
  return Json::parse(file, nullptr, false);
}

void FakeCloudRecords::fetchRecord(const std::string& name, FetchCompletion completion) {
  enqueue([this, name, completion] {
    if (pathFor(name).empty()) return completion(nullptr, "record name refused");
    Json record = stored(name);
    if (!record.is_object()) return completion(nullptr, "record not found");
    completion(record, "");
  });
}

void FakeCloudRecords::saveRecord(const std::string& name, const Json& record, SaveCompletion completion) {
  enqueue([this, name, record, completion] {
    const std::string path = pathFor(name);
    if (path.empty()) return completion("record name refused");
    completion(path_write_file_atomic(path, record.dump()) ? "" : "record not written");
  });
}

void FakeCloudRecords::enqueue(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  changed_.notify_all();
}

// Must not be called from a completion: `busy_` stays true until that completion returns, so the
// wait would never end.
void FakeCloudRecords::waitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void FakeCloudRecords::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Reached with an empty queue only when stopping, so pending work is finished first.
    if (queue_.empty()) return;
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    // Unlocked while working, so a completion can queue further requests without deadlock.
    lock.unlock();
    work();
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}
