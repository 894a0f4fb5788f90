#pragma once

#include <memory>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _RsvgHandle RsvgHandle;

// The SVG file of a country's flag (a lower-case two-letter code) in the flag set's folder.
std::string art_flag_file(const std::string& flags_dir, const std::string& code);

// A country's flag of the flag set, read once from its SVG file and drawn at any size.
class ArtFlag {
 public:
  // None, with the reason, when the file cannot be read as an SVG picture of some size.
  static std::unique_ptr<ArtFlag> load(const std::string& file, std::string* error);
  ~ArtFlag();
  ArtFlag(const ArtFlag&) = delete;
  ArtFlag& operator=(const ArtFlag&) = delete;

  // Stretched over (width, height) from the origin, the flag set's 4:3 drawing on the picture's own
  // shape, with a thin edge that keeps a white flag apart from a white screen. False when the
  // drawing could not be drawn whole.
  bool draw(cairo_t* cr, double width, double height) const;

 private:
  ArtFlag(RsvgHandle* handle, double width, double height);

  RsvgHandle* handle_;
  double width_, height_;  // the drawing's own size
};
