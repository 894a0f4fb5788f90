/*
 * Turns SVG path text into a flat list of operations in one scan from left to right. The last
 * command letter stays in force while more numbers follow it, and the current point is carried
 * along so that H and V can be stored as full lines. The first fault ends the scan with its reason
 * in `error`.
 */
#include "tools/ui_art/art_path.h"

#include <cctype>
#include <cstdlib>

namespace {

int operand_count(char command) {
  switch (command) {
    case 'M':
    case 'L':
      return 2;
    case 'H':
    case 'V':
      return 1;
    case 'C':
      return 6;
    case 'Q':
      return 4;
    default:
      return 0;
  }
}

}  // namespace

std::optional<std::vector<ArtPathOp>> art_parse_path(const std::string& text, std::string* error) {
  std::vector<ArtPathOp> ops;
  const char* p = text.c_str();
  char command = 0;
  double x = 0, y = 0;  // the current point, for H and V
  auto skip = [&p] {
    while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n') ++p;
  };
  for (skip(); *p; skip()) {
    if (std::isalpha(static_cast<unsigned char>(*p))) {
      command = *p++;
      if (command == 'Z') {
        ops.push_back({'Z', {}});
        // Z takes no numbers, so a number straight after it must not repeat it.
        command = 0;
        continue;
      }
      if (operand_count(command) == 0) {
        *error = std::string("unknown path command '") + command + "' (absolute M L H V C Q Z only)";
        return std::nullopt;
      }
    } else if (command == 0) {
      *error = "a path must start with a command";
      return std::nullopt;
    }
    ArtPathOp op{command, {}};
    for (int i = 0; i < operand_count(command); ++i) {
      skip();
      char* end = nullptr;
      op.v[i] = std::strtod(p, &end);
      if (end == p) {
        *error = std::string("'") + command + "' lacks a number";
        return std::nullopt;
      }
      p = end;
    }
    // After "M 2 3", "H 8" is stored as the line to (8, 3).
    if (command == 'H') op = {'L', {op.v[0], y}};
    if (command == 'V') op = {'L', {x, op.v[0]}};
    // Counted from the stored command, since H and V are two-number lines by now; the last pair is
    // the end point.
    const int n = operand_count(op.command);
    x = op.v[n - 2];
    y = op.v[n - 1];
    ops.push_back(op);
    // A repeated move draws lines, as in SVG.
    if (command == 'M') command = 'L';
  }
  if (ops.empty() || ops.front().command != 'M') {
    *error = "a path must start with M";
    return std::nullopt;
  }
  return ops;
}
