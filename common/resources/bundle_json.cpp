/*
 * Parses a JSON file once and hands out light values that point into the parsed tree. Each value
 * also carries the path that led to it, so a failed check can name the file and the exact spot.
 * Reading starts at root(), steps down with [] and at(), and ends in a typed getter that checks
 * the JSON type first. Failures go through FATAL, and the code after each check counts on it not
 * returning.
 */
#include "common/resources/bundle_json.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstring>

#include "common/utils/files.h"
#include "platform/base/log.h"

struct BundleJsonFile::Document {
  rapidjson::Document json;
};

namespace {

const rapidjson::Value& json_of(const void* value) { return *static_cast<const rapidjson::Value*>(value); }

}  // namespace

BundleJsonFile::BundleJsonFile(const char* name) : document_(std::make_unique<Document>()), name_(name) {
  // Parse copies the strings it keeps into the document, so this local text may go away when the
  // constructor ends.
  std::string text = utils_read_bundle_text(name);
  // Runs before parsing because rapidjson's default parser recurses once per nesting level, so
  // deep input costs stack.
  utils_check_bundle_json_depth(text, name);
  document_->json.Parse(text.c_str(), text.size());
  if (document_->json.HasParseError()) {
    FATAL("%s: not valid JSON (%s at offset %zu)", name,
          rapidjson::GetParseError_En(document_->json.GetParseError()), document_->json.GetErrorOffset());
  }
}

// Defined here, where Document is complete, as unique_ptr needs that to delete it.
BundleJsonFile::~BundleJsonFile() = default;

BundleJsonValue BundleJsonFile::root() const {
  // The value borrows the document and name_, so neither it nor values derived from it may outlive
  // this object.
  return BundleJsonValue(&document_->json, &name_, std::string());
}

BundleJsonValue::BundleJsonValue(const void* value, const std::string* file, std::string path)
    : value_(value), file_(file), path_(std::move(path)) {}

std::string BundleJsonValue::where() const {
  return *file_ + ": " + (path_.empty() ? std::string("the top level") : "\"" + path_ + "\"");
}

void BundleJsonValue::fail(const char* problem) const { FATAL("%s %s", where().c_str(), problem); }

bool BundleJsonValue::has(const char* key) const {
  const rapidjson::Value& value = json_of(value_);
  if (!value.IsObject()) fail("must be an object");
  return value.HasMember(key);
}

std::vector<std::string> BundleJsonValue::member_names() const {
  const rapidjson::Value& value = json_of(value_);
  if (!value.IsObject()) fail("must be an object");
  std::vector<std::string> names;
  names.reserve(value.MemberCount());
  for (const auto& member : value.GetObject())
    names.emplace_back(member.name.GetString(), member.name.GetStringLength());
  return names;
}

BundleJsonValue BundleJsonValue::operator[](const char* key) const {
  std::string path = path_.empty() ? std::string(key) : path_ + "." + key;
  // The child's path goes into the message, while a parent that is no object fails inside has()
  // under its own path. The check must precede the lookup, since rapidjson asserts on a missing
  // member.
  if (!has(key)) BundleJsonValue(value_, file_, path).fail("is missing");
  return BundleJsonValue(&json_of(value_)[key], file_, std::move(path));
}

BundleJsonValue BundleJsonValue::at(uint32_t index) const {
  // size() also rejects anything but an array.
  if (index >= size()) fail("has too few elements");
  return BundleJsonValue(&json_of(value_)[index], file_, path_ + "[" + std::to_string(index) + "]");
}

uint32_t BundleJsonValue::size() const {
  const rapidjson::Value& value = json_of(value_);
  if (!value.IsArray()) fail("must be an array");
  return value.Size();
}

bool BundleJsonValue::is_string() const { return json_of(value_).IsString(); }

bool BundleJsonValue::is_array() const { return json_of(value_).IsArray(); }

float BundleJsonValue::number() const {
  const rapidjson::Value& value = json_of(value_);
  if (!value.IsNumber()) fail("must be a number");
  return static_cast<float>(value.GetDouble());
}

int32_t BundleJsonValue::integer() const {
  const rapidjson::Value& value = json_of(value_);
  // IsInt refuses 3.0 as well as values outside 32 bits.
  if (!value.IsInt()) fail("must be a whole number");
  return value.GetInt();
}

bool BundleJsonValue::is_true() const { return json_of(value_).IsTrue(); }

std::string BundleJsonValue::text() const {
  const rapidjson::Value& value = json_of(value_);
  if (!value.IsString()) fail("must be a text");
  return std::string(value.GetString(), value.GetStringLength());
}

void BundleJsonValue::copy_text(char* field, size_t bytes) const {
  const rapidjson::Value& value = json_of(value_);
  if (!value.IsString()) fail("must be a text");
  size_t length = value.GetStringLength();
  // An 8-byte field takes at most 7 characters, leaving room for the terminator copied below. The
  // strlen comparison catches an escaped NUL inside the text.
  if (length >= bytes || std::strlen(value.GetString()) != length) {
    FATAL("%s is longer than %zu characters or holds a NUL", where().c_str(), bytes - 1);
  }
  std::memcpy(field, value.GetString(), length + 1);
}

void BundleJsonValue::copy_numbers(float* out, uint32_t count) const {
  const rapidjson::Value& value = json_of(value_);
  bool numbers = value.IsArray() && value.Size() >= count;
  // A short array leaves numbers false, so no index passes the end. Extra elements are ignored,
  // and out stays untouched until all count elements have passed.
  for (uint32_t i = 0; numbers && i < count; ++i) numbers = value[i].IsNumber();
  if (!numbers) FATAL("%s must be an array of %u numbers", where().c_str(), count);
  for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<float>(value[i].GetDouble());
}

float BundleJsonValue::number_or(const char* key, float fallback) const {
  // The fallback covers only an absent key: a present null or text still fails in number().
  return has(key) ? (*this)[key].number() : fallback;
}

int32_t BundleJsonValue::integer_or(const char* key, int32_t fallback) const {
  return has(key) ? (*this)[key].integer() : fallback;
}

bool BundleJsonValue::flag_or(const char* key, bool fallback) const {
  // A present value other than the literal true, such as 1, gives false and not the fallback.
  return has(key) ? (*this)[key].is_true() : fallback;
}

void BundleJsonValue::copy_text_or_empty(const char* key, char* field, size_t bytes) const {
  if (has(key)) {
    (*this)[key].copy_text(field, bytes);
  } else {
    field[0] = 0;
  }
}
