/*
 * Forks the server program with its output led into a pipe, which a reader thread empties into the
 * shared text under a mutex. The constructor polls that text for the settings line, from which the
 * address, authority file and port are later parsed. The child's end is collected by reap(), and
 * stop() and wait() return the exit code it stored.
 */
#include "tests/support/server_program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <regex>
#include <thread>

namespace {

// Starting makes a certificate and may publish the default tracks; a sanitizer build is slow.
constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kStopLimit = std::chrono::seconds(30);

// The value ends at a space or quote: key `a` in "--setting a=b c" gives "b". An absent key gives
// an empty string.
std::string setting_value(const std::string& line, const std::string& key) {
  std::smatch found;
  if (!std::regex_search(line, found, std::regex(key + "=([^ ']+)"))) return "";
  return found[1];
}

}  // namespace

// The reader thread holds a plain pointer to this state, so it has to be joined before the state
// goes.
struct ServerProgram::State {
  pid_t child = -1;
  int exitCode = -1;
  bool ended = false;
  std::thread reader;
  mutable std::mutex mutex;
  std::string printed;

  std::string text() const {
    std::lock_guard<std::mutex> lock(mutex);
    return printed;
  }
  // Waits up to `limit` for the child's end; false when it is still running.
  bool reap(std::chrono::seconds limit) {
    // waitpid hands over a child's end once, so later calls answer from the stored result.
    if (ended) return true;
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // The body runs at least once, so a limit of zero makes a single check without sleeping.
    do {
      const pid_t done = waitpid(child, &status, WNOHANG);
      if (done == child) {
        ended = true;
        // A child ended by a signal has no exit code and is stored as -1.
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
      }
      if (done < 0 && errno != EINTR) return false;
      if (limit.count() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }
};

ServerProgram::ServerProgram(const std::string& folder, int port, const std::vector<std::string>& extra)
    : state_(std::make_unique<State>()) {
  std::vector<std::string> arguments = {DUSTREK_SERVER_PROGRAM, "--data", folder, "--port",
                                        std::to_string(port)};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  int ends[2];
  if (pipe(ends) != 0) return;
  state_->child = fork();
  if (state_->child == 0) {
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[0]);
    close(ends[1]);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit keeps the forked copy from running the parent's exit
    // handlers.
    _exit(127);
  }
  // With this write end open, the reader would not see the end of the output after the child ends,
  // and joining it would hang.
  close(ends[1]);
  if (state_->child < 0) {
    close(ends[0]);
    return;
  }
  // Read all along: a server that logs into a full pipe would stop answering.
  state_->reader = std::thread([state = state_.get(), fd = ends[0]] {
    char chunk[4096];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      std::lock_guard<std::mutex> lock(state->mutex);
      state->printed.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
  });
  const auto until = std::chrono::steady_clock::now() + kStartLimit;
  while (std::chrono::steady_clock::now() < until) {
    const std::string text = state_->text();
    // The line must follow an earlier newline and have its own, so a half-printed line is not
    // taken.
    const size_t at = text.find("\n--setting ");
    if (at != std::string::npos && text.find('\n', at + 1) != std::string::npos) {
      settingsLine_ = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
      return;
    }
    if (state_->reap(std::chrono::seconds(0))) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

ServerProgram::~ServerProgram() {
  if (state_->child > 0 && !state_->ended) {
    if (stop() < 0) {
      kill(state_->child, SIGKILL);
      state_->reap(kStopLimit);
    }
  }
  if (state_->reader.joinable()) state_->reader.join();
}

std::string ServerProgram::baseAddress() const {
  return setting_value(settingsLine_, "kTorvandaServerAddress");
}

std::string ServerProgram::authorityFile() const { return setting_value(settingsLine_, "kTorvandaCABundle"); }

int ServerProgram::port() const {
  std::smatch found;
  const std::string address = baseAddress();
  return std::regex_search(address, found, std::regex(":([0-9]+)/")) ? std::stoi(found[1]) : 0;
}

int ServerProgram::stop() {
  if (state_->child <= 0) return -1;
  if (!state_->ended) kill(state_->child, SIGINT);
  return wait();
}

int ServerProgram::wait() {
  if (state_->child <= 0 || !state_->reap(kStopLimit)) return -1;
  // Once the reader is joined, output() holds the program's last words too.
  if (state_->reader.joinable()) state_->reader.join();
  return state_->exitCode;
}

std::string ServerProgram::output() const { return state_->text(); }
