#pragma once

#include <memory>
#include <string>
#include <vector>

// The game server program (`dustrek_server`) run as a child process over a data folder, its
// standard output and error collected as it runs. The program stops (as on Ctrl-C) when the object
// goes, unless it ended before.
class ServerProgram {
 public:
  // Starts it with `--data folder --port port` (0: a free port) and the extra arguments, and waits
  // until it prints the game's settings line or ends; check started().
  ServerProgram(const std::string& folder, int port, const std::vector<std::string>& extra = {});
  ~ServerProgram();
  ServerProgram(const ServerProgram&) = delete;
  ServerProgram& operator=(const ServerProgram&) = delete;

  bool started() const { return !settingsLine_.empty(); }
  // The line of "--setting" arguments it printed for the game.
  const std::string& settingsLine() const { return settingsLine_; }
  // Its base address ("https://127.0.0.1:<port>/") and the authority file, read from that line.
  std::string baseAddress() const;
  std::string authorityFile() const;
  int port() const;

  // Sends SIGINT and waits for the end: the exit code, -1 when it was killed or did not end in time.
  int stop();
  // Waits for the end of a program that ends by itself: its exit code, -1 as for stop.
  int wait();
  // Everything it printed so far.
  std::string output() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::string settingsLine_;
};
