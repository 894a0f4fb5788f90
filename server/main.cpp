// The game server on this machine: `dustrek_server [--address A] [--port N] [--data FOLDER] [--help]`.
// It listens on a loopback address only, over HTTPS with a certificate of the authority it made at
// its first start, keeps its state in the data folder (the owner's alone) and prints the settings the
// game needs. Ctrl-C (or SIGTERM) stops it.
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "server/game/bundle_facts.h"
#include "server/game/default_tracks.h"
#include "server/game/game_server.h"
#include "server/game/game_store.h"
#include "server/game/server_folder.h"
#include "server/protocol/loopback_server.h"

namespace {

constexpr int kDefaultPort = 47100;
constexpr int kServerCertificateDays = 30;
constexpr int kUsage = 2;

struct ServerArguments {
  std::string address = "127.0.0.1";
  int port = kDefaultPort;
  std::string data = ServerFolder::defaultRoot();
  bool help = false;
};

void print_usage(FILE* to, const char* program) {
  std::fprintf(to,
               "usage: %s [--address 127.0.0.1] [--port %d] [--data FOLDER] [--help]\n"
               "  --address A    listen on this loopback address (127.0.0.0/8, ::1 or localhost)\n"
               "  --port N       listen on this port, 0 for any free one\n"
               "  --data FOLDER  keep the server's state there (%s)\n"
               "  --help         print this usage\n",
               program, kDefaultPort, ServerFolder::defaultRoot().c_str());
}

std::optional<ServerArguments> parse_arguments(int argc, char** argv) {
  ServerArguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      arguments.help = true;
      return arguments;
    }
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value || (flag != "--address" && flag != "--port" && flag != "--data")) {
      print_usage(stderr, argv[0]);
      return std::nullopt;
    }
    ++i;
    if (flag == "--address") {
      arguments.address = value;
    } else if (flag == "--data") {
      arguments.data = value;
    } else {
      char* end = nullptr;
      const long port = std::strtol(value, &end, 10);
      if (!end || *end != '\0' || port < 0 || port > 65535) {
        std::fprintf(stderr, "--port takes a number from 0 (any free port) to 65535\n");
        return std::nullopt;
      }
      arguments.port = static_cast<int>(port);
    }
  }
  if (!loopback_address(arguments.address)) {
    std::fprintf(stderr, "refused: %s is not a loopback address; the server listens on this machine only\n",
                 arguments.address.c_str());
    return std::nullopt;
  }
  return arguments;
}

// The names the server certificate carries for the address.
std::vector<std::string> certificate_names(const std::string& address) {
  if (address == "localhost") return {"localhost", "127.0.0.1"};
  return {address};
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<ServerArguments> arguments = parse_arguments(argc, argv);
  if (!arguments) return kUsage;
  if (arguments->help) {
    print_usage(stdout, argv[0]);
    return EXIT_SUCCESS;
  }
  // Every thread started from here on leaves the stop signals to the wait below. A shell starts a
  // background job with SIGINT ignored, which would drop the stop before the wait could take it.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  // Everything the server writes from here on is its owner's alone.
  umask(077);

  // The port first: a server that cannot listen writes nothing. No request is answered before start.
  std::optional<GameServer> game;
  LoopbackServer server([&game](const ReceivedRequest& request) { return game->answer(request); }, true);
  if (!server.bind(arguments->address, arguments->port)) return EXIT_FAILURE;

  const ServerFolder folder(arguments->data);
  std::optional<TlsCredential> authority = folder.makePrivate() ? folder.authority() : std::nullopt;
  if (!authority) return EXIT_FAILURE;
  const TlsCredential certificate =
      TlsCredential::makeServer(*authority, certificate_names(arguments->address), kServerCertificateDays);
  std::optional<GameServerConfig> config = game_server_config_from_bundle(path_bundle_dir());
  GameStore store(folder.database());
  if (!certificate.certificate() || !config || !store.ok()) return EXIT_FAILURE;
  if (!publish_default_tracks(store, path_bundle_dir(), *config)) return EXIT_FAILURE;
  if (!server.present(certificate)) return EXIT_FAILURE;

  game.emplace(store, std::move(*config));
  server.start();
  const std::string base = server_base_address(arguments->address, server.port());
  std::printf("Dustrek game server at %s, its data in %s\n", base.c_str(), folder.root().c_str());
  std::printf("Start the game against it with:\n%s\n",
              game_settings_line(base, folder.authorityCertificate()).c_str());
  std::printf("Ctrl-C stops the server.\n");
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stops, &signal);
  LOG("%s: stopping", strsignal(signal));
  server.stop();
  std::printf("Dustrek game server stopped.\n");
  return EXIT_SUCCESS;
}
