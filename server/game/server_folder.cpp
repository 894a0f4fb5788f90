#include "server/game/server_folder.h"

#include "platform/base/log.h"
#include "platform/base/paths.h"

namespace {

constexpr int kAuthorityDays = 3650;

// The text as one shell word: as it is when it holds only safe characters, else in single quotes.
std::string shell_word(const std::string& text) {
  const bool safe = text.find_first_not_of(
                        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                        "_-./:=@%+,[]") == std::string::npos;
  if (safe && !text.empty()) return text;
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string ServerFolder::defaultRoot() { return path_data_dir() + "-server"; }

bool ServerFolder::make() const {
  if (path_make_dirs(root_, 0700)) return true;
  LOG("cannot make the server's data folder %s", root_.c_str());
  return false;
}

std::string ServerFolder::database() const { return path_join(root_, "game_server.sqlite3"); }

std::string ServerFolder::authorityCertificate() const { return path_join(root_, "authority.pem"); }

std::string ServerFolder::authorityKey() const { return path_join(root_, "authority-key.pem"); }

std::optional<TlsCredential> ServerFolder::authority() const {
  if (path_exists(authorityCertificate()) || path_exists(authorityKey())) {
    std::optional<TlsCredential> kept = TlsCredential::readPem(authorityCertificate(), authorityKey());
    if (!kept)
      LOG("the certificate authority in %s does not read; remove both its files to make a new one",
          root_.c_str());
    return kept;
  }
  TlsCredential made = TlsCredential::makeAuthority("Dustrek game server on this machine", kAuthorityDays);
  if (!made.writePem(authorityCertificate(), authorityKey())) {
    LOG("cannot write the certificate authority into %s", root_.c_str());
    return std::nullopt;
  }
  LOG("made the certificate authority %s", authorityCertificate().c_str());
  return made;
}

std::string server_base_address(const std::string& address, int port) {
  const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
  return "https://" + host + ":" + std::to_string(port) + "/";
}

std::string game_settings_line(const std::string& baseAddress, const std::string& authorityFile) {
  return "--setting " + shell_word("kTorvandaServerAddress=" + baseAddress) + " --setting " +
         shell_word("kTorvandaCABundle=" + authorityFile);
}
