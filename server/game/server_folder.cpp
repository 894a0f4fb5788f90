/*
 * Prepares the folder the server keeps its state in and builds the strings that point the game at
 * it. makePrivate has to succeed before authority or the database path is used, since authority
 * writes a private key there; main keeps that order. The object holds only the root path, so each
 * call looks at the disk afresh. Failures are logged here and come back as false or an empty
 * optional, leaving the caller to stop.
 */
#include "server/game/server_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/base/log.h"
#include "platform/base/paths.h"

namespace {

constexpr int kAuthorityDays = 3650;
constexpr auto kPrivateFolder = std::filesystem::perms::owner_all;
constexpr auto kPrivateFile = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
constexpr unsigned kPrivateFileMode = 0600;

// Sets the mode of the folder or file at `path`; false, logged, when it cannot be set.
bool set_private(const std::filesystem::path& path, std::filesystem::perms mode) {
  std::error_code error;
  // Replace sets exactly these bits, dropping group and other access. The call follows links, so
  // the walk below turns links away before it gets here.
  std::filesystem::permissions(path, mode, std::filesystem::perm_options::replace, error);
  if (!error) return true;
  LOG("cannot make %s the owner's alone: %s", path.c_str(), error.message().c_str());
  return false;
}

// The text as one shell word: as it is when it holds only safe characters, else in single quotes.
std::string shell_word(const std::string& text) {
  // An empty text passes this search too, so it is tested apart: unquoted, it would vanish from
  // the command line.
  const bool safe = text.find_first_not_of(
                        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                        "_-./:=@%+,[]") == std::string::npos;
  if (safe && !text.empty()) return text;
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // reopens them: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string ServerFolder::defaultRoot() { return path_data_dir() + "-server"; }

bool ServerFolder::makePrivate() const {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::exists(root_, error) && !fs::is_directory(root_, error)) {
    LOG("the server's data folder %s is not a folder", root_.c_str());
    return false;
  }
  if (!path_make_dirs(root_, 0700)) {
    LOG("cannot make the server's data folder %s", root_.c_str());
    return false;
  }
  if (!set_private(root_, kPrivateFolder)) return false;
  // The folder is closed to others first, so nothing in it changes behind this walk.
  for (fs::recursive_directory_iterator entry(root_, error), end; !error && entry != end;
       entry.increment(error)) {
    // Looks at the entry itself; a plain status would describe a link's target and hide the link.
    const fs::file_status status = entry->symlink_status(error);
    if (error) break;
    if (fs::is_symlink(status)) {
      LOG("the server's data folder holds the link %s, which it cannot make the owner's alone; remove it",
          entry->path().c_str());
      return false;
    }
    // A subfolder gets its mode before the increment descends into it, so the owner can read it by
    // then.
    if (!set_private(entry->path(), fs::is_directory(status) ? kPrivateFolder : kPrivateFile)) return false;
  }
  // A failed step also ends the loop, so only this check tells a broken walk from a finished one.
  if (error) {
    LOG("cannot read the server's data folder %s: %s", root_.c_str(), error.message().c_str());
    return false;
  }
  return true;
}

std::string ServerFolder::database() const { return path_join(root_, "game_server.sqlite3"); }

std::string ServerFolder::authorityCertificate() const { return path_join(root_, "authority.pem"); }

std::string ServerFolder::authorityKey() const { return path_join(root_, "authority-key.pem"); }

std::optional<TlsCredential> ServerFolder::authority() const {
  // One file of the pair is enough to refuse a new authority, so a half-lost pair is never
  // overwritten.
  if (path_exists(authorityCertificate()) || path_exists(authorityKey())) {
    std::optional<TlsCredential> kept = TlsCredential::readPem(authorityCertificate(), authorityKey());
    if (!kept)
      LOG("the certificate authority in %s does not read; remove both its files to make a new one",
          root_.c_str());
    return kept;
  }
  TlsCredential made = TlsCredential::makeAuthority("Dustrek game server on this machine", kAuthorityDays);
  if (!made.writePem(authorityCertificate(), authorityKey(), kPrivateFileMode)) {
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
