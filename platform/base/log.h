#pragma once

// One log line per call, "<file:line> message", written to standard error (or to the sink a test
// installs). FATAL logs and aborts: it is how bundle data the program cannot run without stops it.

#define LOG(...) log_line_at(__FILE_NAME__, __LINE__, __VA_ARGS__)
#define FATAL(...) fatal_at(__FILE_NAME__, __LINE__, __VA_ARGS__)

void log_line_at(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

[[noreturn]] void fatal_at(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Called by FATAL after its line reached the sink, before the program aborts. A handler that
// throws takes over from the abort: the fuzz drivers treat a loader's stop on broken bundle data as
// its refusal. Null restores the plain abort.
using FatalHandler = void (*)();
void log_set_fatal_handler(FatalHandler handler);

// Receives each finished line (without the trailing newline). Null restores standard error.
using LogSink = void (*)(const char* line, void* user);
void log_set_sink(LogSink sink, void* user);
