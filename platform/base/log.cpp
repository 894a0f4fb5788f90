/*
 * Formats printf-style messages into single lines and passes each to the installed sink, or to
 * standard error when there is none. Both entry points share write_line; the fatal one then runs
 * the handler and aborts. The sink, its user pointer and the handler are plain globals without a
 * lock.
 */
#include "platform/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

LogSink current_sink = nullptr;
FatalHandler current_fatal_handler = nullptr;
void* current_user = nullptr;

void write_line(const char* file, int line, const char* format, va_list args) {
  // Measuring the length uses up a va_list, so it runs on a copy and args stays fresh for the real
  // formatting.
  va_list copy;
  va_copy(copy, args);
  int body = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string message(body > 0 ? static_cast<size_t>(body) : 0, '\0');
  if (body > 0) std::vsnprintf(message.data(), message.size() + 1, format, args);
  while (!message.empty() && message.back() == '\n') message.pop_back();

  std::string text = std::string("<") + file + ":" + std::to_string(line) + "> " + message;
  if (current_sink) {
    current_sink(text.c_str(), current_user);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

}  // namespace

void log_line_at(const char* file, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_line(file, line, format, args);
  va_end(args);
}

void fatal_at(const char* file, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_line(file, line, format, args);
  va_end(args);
  if (current_fatal_handler) current_fatal_handler();
  // The sink may belong to a test; the reason must still reach standard error for death tests.
  if (current_sink) {
    // The first write_line used up args, so the list is started again; clearing the sink sends
    // this second copy to standard error.
    va_start(args, format);
    current_sink = nullptr;
    write_line(file, line, format, args);
    va_end(args);
  }
  std::fflush(stderr);
  std::abort();
}

void log_set_fatal_handler(FatalHandler handler) { current_fatal_handler = handler; }

void log_set_sink(LogSink sink, void* user) {
  current_sink = sink;
  current_user = user;
}
