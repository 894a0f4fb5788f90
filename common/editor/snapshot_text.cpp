/*
 * Walks the JSON tree recursively and appends to a single string, writing the punctuation itself
 * and leaving only string escaping to the library. Object members come out in the order the
 * container yields them; nothing is sorted here.
 */
#include "common/editor/snapshot_text.h"

#include <charconv>
#include <cmath>

#include "platform/base/json.h"

namespace {

constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

void append_number(double value, std::string& out) {
  // The longest shortest-form double takes 24 characters, as in -2.2250738585072014e-308, so the
  // conversions cannot run out of room.
  char digits[32];
  std::to_chars_result end;
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Below 2^53 the cast to int64_t is exact. A stored 3.0 gives 3, like the integer 3, and -0.0
  // gives 0, while 0.5 takes the other branch.
  if (value == std::trunc(value) && std::fabs(value) < kLargestExactInteger) {
    end = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(value));
  } else {
    end = std::to_chars(digits, digits + sizeof digits, value);
  }
  out.append(digits, end.ptr);
}

void append_string(const std::string& value, std::string& out) {
  // The replace handler turns invalid UTF-8 into the replacement character; the default one would
  // throw.
  out += Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void append_value(const Json& value, std::string& out) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        append_string(key, out);
        out += ':';
        append_value(member, out);
      }
      out += '}';
      break;
    }
    case Json::value_t::array: {
      out += '[';
      for (size_t i = 0; i < value.size(); ++i) {
        if (i > 0) out += ',';
        append_value(value[i], out);
      }
      out += ']';
      break;
    }
    case Json::value_t::string:
      append_string(value.get_ref<const std::string&>(), out);
      break;
    case Json::value_t::number_integer:
      // Stored integers bypass double, so values beyond 2^53 keep all their digits.
      out += std::to_string(value.get<int64_t>());
      break;
    case Json::value_t::number_unsigned:
      out += std::to_string(value.get<uint64_t>());
      break;
    case Json::value_t::number_float:
      append_number(value.get<double>(), out);
      break;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    default:
      out += "null";
      break;
  }
}

}  // namespace

std::string editor_snapshot_text(const Json& document) {
  std::string text;
  append_value(document, text);
  return text;
}
