#pragma once

#include <cstdint>

class HttpClient;

// Names one request of one client, for cancelling it; the default names none.
class HttpRequestHandle {
 public:
  HttpRequestHandle() = default;
  bool valid() const { return id_ != 0; }
  bool operator==(const HttpRequestHandle&) const = default;

 private:
  friend class HttpClient;
  explicit HttpRequestHandle(uint64_t id) : id_(id) {}
  uint64_t id_ = 0;
};
