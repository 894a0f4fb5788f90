#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The engine's own JSON files in the bundle (themes, their atlases). They are part of the installed
// program, so every accessor below stops the program when a key is missing or holds another kind of
// value than the reader asks for, with a message naming the file and the key path, e.g.
// "theme1.json: \"daytime.day.dry.ambient\" must be an array of 3 numbers".

class BundleJsonValue;

// One parsed bundle file. Its values are views into it and stay valid while it lives.
class BundleJsonFile {
 public:
  // Reads and parses the bundle resource; a missing file or invalid JSON stops the program.
  explicit BundleJsonFile(const char* name);
  ~BundleJsonFile();
  BundleJsonFile(const BundleJsonFile&) = delete;
  BundleJsonFile& operator=(const BundleJsonFile&) = delete;

  BundleJsonValue root() const;

 private:
  struct Document;
  std::unique_ptr<Document> document_;
  std::string name_;
};

// A value inside a bundle file, with its key path for messages.
class BundleJsonValue {
 public:
  // Whether this object has the member (stops when this is not an object).
  bool has(const char* key) const;
  // The member, which must exist.
  BundleJsonValue operator[](const char* key) const;
  // Element of an array; the index must be below size().
  BundleJsonValue at(uint32_t index) const;
  // Length of an array.
  uint32_t size() const;
  // The member names of an object in file order (stops when this is not an object).
  std::vector<std::string> member_names() const;

  bool is_string() const;
  bool is_array() const;

  // Any JSON number, narrowed to f32.
  float number() const;
  // A JSON integer that fits 32 bits.
  int32_t integer() const;
  // True only for the literal true; any other value (false, 1, a string...) reads false.
  bool is_true() const;
  // A string as it is.
  std::string text() const;
  // Copies a string into a NUL-terminated field of `bytes` bytes; one that needs more than
  // bytes - 1 characters stops the program.
  void copy_text(char* field, size_t bytes) const;
  // Elements 0 to count - 1 of an array of at least count numbers, each narrowed to f32.
  void copy_numbers(float* out, uint32_t count) const;

  // Members that may be absent: the fallback (or an empty text) when they are.
  float number_or(const char* key, float fallback) const;
  int32_t integer_or(const char* key, int32_t fallback) const;
  bool flag_or(const char* key, bool fallback) const;
  void copy_text_or_empty(const char* key, char* field, size_t bytes) const;

  template <size_t N>
  void copy_text(char (&field)[N]) const {
    copy_text(field, N);
  }
  template <size_t N>
  void copy_text_or_empty(const char* key, char (&field)[N]) const {
    copy_text_or_empty(key, field, N);
  }

  // "file: \"path\"" as the messages write it.
  std::string where() const;
  // Stops the program with "file: \"path\" <problem>".
  [[noreturn]] void fail(const char* problem) const;

 private:
  friend class BundleJsonFile;
  BundleJsonValue(const void* value, const std::string* file, std::string path);

  const void* value_;  // the parsed value inside the file's document
  const std::string* file_;
  std::string path_;
};
