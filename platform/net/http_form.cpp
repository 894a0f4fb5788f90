/*
 * Turns a JSON object into the text used as a query or a form body. Each pair is encoded on its
 * own and joined with "&", so separators inside a key or value cannot split it. Parameters that
 * are not an object give an empty text.
 */
#include "platform/net/http_form.h"

#include "platform/base/json.h"

namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// The text of one scalar value; false for null, which is left out.
bool form_value_text(const Json& value, std::string& text) {
  if (value.is_null()) return false;
  if (value.is_string()) {
    text = value.get<std::string>();
  } else if (value.is_boolean()) {
    text.assign(1, value.get<bool>() ? '1' : '0');
  } else {
    // Numbers come out as JSON writes them, 12 as "12"; an object nested here becomes its JSON
    // text.
    text = value.dump();
  }
  return true;
}

void append_pair(std::string& out, const std::string& key, const std::string& value) {
  if (!out.empty()) out += '&';
  out += http_percent_encode(key);
  out += '=';
  out += http_percent_encode(value);
}

}  // namespace

std::string http_percent_encode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Bytes are taken as unsigned so that the shift gives an index from 0 to 15: "/" is 0x2F and
  // becomes "%2F".
  for (unsigned char c : text) {
    if (is_unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string http_form_encode(const Json& params) {
  std::string out;
  if (!params.is_object()) return out;
  std::string text;
  for (const auto& [key, value] : params.items()) {
    if (value.is_array()) {
      for (const auto& element : value) {
        // {"ids": [3, null, 5]} gives "ids%5B%5D=3&ids%5B%5D=5"; an empty array adds nothing.
        if (form_value_text(element, text)) append_pair(out, key + "[]", text);
      }
    } else if (form_value_text(value, text)) {
      append_pair(out, key, text);
    }
  }
  return out;
}
