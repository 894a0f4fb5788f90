#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/services/cloud_record_database.h"
#include "tests/support/temp_dir.h"

// A signed-in private database: records are files named after the record in a temporary folder,
// and every completion runs on a worker thread of the fake's own.
class FakeCloudRecords : public CloudRecordDatabase {
 public:
  FakeCloudRecords();
  ~FakeCloudRecords() override;

  void fetchRecord(const std::string& name, FetchCompletion completion) override;
  void saveRecord(const std::string& name, const Json& record, SaveCompletion completion) override;

  // Blocks until every queued operation and its completion has run.
  void waitIdle();
  // The stored record, null when there is none.
  Json stored(const std::string& name) const;
  const std::string& folder() const { return dir_.path(); }

 private:
  void enqueue(std::function<void()> work);
  void run();
  std::string pathFor(const std::string& name) const;

  TempDir dir_{"cloud-records"};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};
