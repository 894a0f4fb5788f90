#pragma once

#include <string>

// The system clipboard's text. While the program has its window (SDL video is up) the text goes to
// the desktop's clipboard, where other programs paste it; without one (headless runs, tests) it is
// kept for the run, so the program itself reads back what it copied. Main thread only.
class Pasteboard {
 public:
  static Pasteboard& general();

  // False when the desktop refused the text (it is still kept for the run).
  bool setString(const std::string& text);
  // The clipboard's text ("" when it holds none).
  std::string string() const;

 private:
  std::string kept_;
};
