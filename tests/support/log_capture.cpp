/*
 * Points the process-wide log sink at this object. Captures do not nest: destruction clears the
 * sink instead of putting back an earlier one.
 */
#include "tests/support/log_capture.h"

#include "platform/base/log.h"

LogCapture::LogCapture() {
  log_set_sink([](const char* line, void* user) { static_cast<LogCapture*>(user)->lines_.push_back(line); },
               this);
}

LogCapture::~LogCapture() { log_set_sink(nullptr, nullptr); }

bool LogCapture::contains(const std::string& text) const {
  for (const auto& line : lines_) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}
