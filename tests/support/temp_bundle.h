#pragma once

#include <string>

#include "common/utils/byte_buffer.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

// A fresh, empty bundle folder that DUSTREK_BUNDLE points at while the object lives; tests write
// the few bundle files they read into it. The folder is removed and the variable restored at the end.
class TempBundle {
 public:
  TempBundle();
  TempBundle(const TempBundle&) = delete;
  TempBundle& operator=(const TempBundle&) = delete;

  // Writes the bundle file `name` with the bytes.
  void write(const std::string& name, const std::string& bytes) const;
  void write(const std::string& name, const ByteBuffer& bytes) const;
  const std::string& dir() const { return dir_.path(); }

 private:
  TempDir dir_;
  ScopedEnv env_;
};
