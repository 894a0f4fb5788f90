#pragma once

#include <string>

// The program's command line as a whole: every flag the game reads (each module still reads its own)
// with its operands, so that a mistyped flag is refused instead of being ignored.
struct CommandLineCheck {
  bool help = false;  // --help or -h: the usage is wanted
  std::string error;  // why the line is refused; empty when every argument is known
};

// Checks the arguments after the program's name: known flags, each with the operands it needs (an
// optional operand is taken when the next argument is no flag), and no other arguments.
CommandLineCheck command_line_check(int argc, const char* const* argv);

// The usage: a line per flag with its operands and what it does.
std::string command_line_usage();
