#pragma once

#include <optional>
#include <string>

#include "server/protocol/tls_credential.h"

// The game server's own data folder: its database, and the certificate authority it makes at its
// first start, whose certificate the game is told to trust. The database holds every player's key, so
// the folder and everything in it are the owner's alone.
class ServerFolder {
 public:
  explicit ServerFolder(std::string root) : root_(std::move(root)) {}

  // "$XDG_DATA_HOME/dustrek-server" (or its default under $HOME).
  static std::string defaultRoot();

  // Creates the folder when missing and makes it the owner's alone: the folder and the folders in it
  // 0700, its files 0600. False, logged with the reason, when it cannot (the path is no folder, a
  // mode cannot be set, or it holds a link, whose target would stay as it is).
  bool makePrivate() const;
  const std::string& root() const { return root_; }
  std::string database() const;
  std::string authorityCertificate() const;
  // The authority kept in the folder, made and written at the first start; none, logged, when it
  // can neither be read nor made.
  std::optional<TlsCredential> authority() const;

 private:
  std::string authorityKey() const;

  std::string root_;
};

// The base address the game asks for `address` and `port`: "https://127.0.0.1:47100/".
std::string server_base_address(const std::string& address, int port);

// The game's command-line arguments that point it at the server: its address and the authority to
// trust, each value quoted for a shell where it needs it.
std::string game_settings_line(const std::string& baseAddress, const std::string& authorityFile);
