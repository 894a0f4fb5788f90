/*
 * Swaps the entries of the `gl` table for generated functions that append the call to a shared
 * list and then forward it to a saved copy of the table. Starting saves that copy before putting
 * the recorders in, and stopping writes it back. The list is kept after stopping, to be counted or
 * turned into text.
 */
#include "platform/gl/gl_recorder.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

namespace {

GlFunctions driver;
bool recording = false;
std::vector<GlRecordedCall> calls;

template <typename T>
double as_number(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return static_cast<double>(reinterpret_cast<std::uintptr_t>(value));
  } else {
    return static_cast<double>(value);
  }
}

template <typename... A>
constexpr uint16_t pointer_bits() {
  // Bit i stands for argument i: the types (int, int, const void*) give 1 << 2, which is 4.
  uint16_t bits = 0;
  int index = 0;
  ((bits |= std::is_pointer_v<A> ? static_cast<uint16_t>(1u << index) : 0, ++index), ...);
  return bits;
}

template <GlCall C, auto Member, typename F>
struct Recorded;

template <GlCall C, auto Member, typename R, typename... A>
struct Recorded<C, Member, R (*)(A...)> {
  static R call(A... args) {
    GlRecordedCall entry{C, {as_number(args)...}, static_cast<int>(sizeof...(A)), pointer_bits<A...>()};
    calls.push_back(entry);
    return (driver.*Member)(args...);
  }
};

}  // namespace

void gl_recorder_start() {
  calls.clear();
  // A second start must not save the table again: `driver` would then hold the recorders, and a
  // forwarded call would call itself without end.
  if (recording) return;
  driver = gl;
#define DUSTREK_GL_RECORD(name) \
  gl.name = &Recorded<GlCall::name, &GlFunctions::name, decltype(GlFunctions::name)>::call;
  DUSTREK_GL_FUNCTIONS(DUSTREK_GL_RECORD)
#undef DUSTREK_GL_RECORD
  recording = true;
}

void gl_recorder_stop() {
  if (!recording) return;
  gl = driver;
  recording = false;
}

void gl_recorder_clear() { calls.clear(); }

const std::vector<GlRecordedCall>& gl_recorder_calls() { return calls; }

size_t gl_recorder_count(GlCall call) {
  size_t count = 0;
  for (const GlRecordedCall& entry : calls) count += entry.call == call;
  return count;
}

std::string gl_describe_call(const GlRecordedCall& call) {
  std::string text = gl_call_name(call.call);
  text += '(';
  for (int i = 0; i < call.arg_count; ++i) {
    if (i > 0) text += ", ";
    if (call.pointer_args & (1u << i)) {
      text += "ptr";
      continue;
    }
    char number[32];
    // Nine significant digits are enough to tell two different floats apart; 0.1f prints as
    // 0.100000001.
    std::snprintf(number, sizeof number, "%.9g", call.args[i]);
    text += number;
  }
  return text + ")";
}

std::string gl_recorder_describe() {
  std::string text;
  for (const GlRecordedCall& entry : calls) text += gl_describe_call(entry) + "\n";
  return text;
}
