#include "platform/services/local_social_sign_in.h"

#include <openssl/rand.h>

#include <array>

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"

namespace {

constexpr unsigned kAccountFolderMode = 0700;
constexpr unsigned kAccountFileMode = 0600;
constexpr size_t kUserIdDigits = 15;
constexpr size_t kTokenBytes = 32;

// `count` random bytes of the system's secure generator; none when it has none to give.
std::optional<std::string> random_bytes(size_t count) {
  std::string bytes(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
    return std::nullopt;
  return bytes;
}

std::optional<std::string> random_digits(size_t count) {
  std::optional<std::string> bytes = random_bytes(count);
  if (!bytes) return std::nullopt;
  std::string digits;
  for (char byte : *bytes) digits += static_cast<char>('0' + static_cast<unsigned char>(byte) % 10);
  // A user id of the social network never starts with a zero.
  if (digits[0] == '0') digits[0] = '1';
  return digits;
}

std::optional<std::string> random_token() {
  std::optional<std::string> bytes = random_bytes(kTokenBytes);
  if (!bytes) return std::nullopt;
  static const char* kDigits = "0123456789abcdef";
  std::string token;
  for (char byte : *bytes) {
    token += kDigits[static_cast<unsigned char>(byte) >> 4];
    token += kDigits[static_cast<unsigned char>(byte) & 15];
  }
  return token;
}

}  // namespace

LocalSocialSignIn::LocalSocialSignIn(std::string folder, std::function<std::string()> name)
    : file_(path_join(folder, "social_account.json")), name_(std::move(name)) {}

const std::optional<LocalSocialSignIn::Account>& LocalSocialSignIn::account() const {
  if (read_) return account_;
  read_ = true;
  std::string text;
  if (!path_read_file(file_, &text)) return account_;
  const Json stored = Json::parse(text, nullptr, false);
  const auto field = [&](const char* key) {
    auto found = stored.is_object() ? stored.find(key) : stored.end();
    return found != stored.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  Account account{field("user_id"), field("token"), stored.is_object() && stored.value("signed_in", false)};
  if (account.userID.empty() || account.token.empty()) {
    LOG("the local social account in %s does not read; a sign-in makes a new one", file_.c_str());
    return account_;
  }
  account_ = std::move(account);
  return account_;
}

bool LocalSocialSignIn::save(const Account& account) {
  const std::string folder = file_.substr(0, file_.rfind('/'));
  const Json stored = {
      {"user_id", account.userID}, {"token", account.token}, {"signed_in", account.signedIn}};
  if (!path_make_dirs(folder, kAccountFolderMode) ||
      !path_write_file_atomic(file_, stored.dump(), kAccountFileMode)) {
    LOG("the local social account cannot be kept in %s", file_.c_str());
    return false;
  }
  account_ = account;
  return true;
}

std::optional<SocialAccessToken> LocalSocialSignIn::currentAccessToken() const {
  const std::optional<Account>& kept = account();
  if (!kept || !kept->signedIn) return std::nullopt;
  return SocialAccessToken{kept->userID, kept->token};
}

void LocalSocialSignIn::applicationDidFinishLaunching() { account(); }

void LocalSocialSignIn::logIn(const std::vector<std::string>&, LoginDone done) {
  Account next;
  if (const std::optional<Account>& kept = account()) {
    next = *kept;
  } else {
    std::optional<std::string> userID = random_digits(kUserIdDigits);
    std::optional<std::string> token = random_token();
    if (!userID || !token) {
      if (done) done(SocialLoginResult{.error = "no random numbers for a new account"});
      return;
    }
    next = {*userID, *token, false};
  }
  next.signedIn = true;
  const bool kept = save(next);
  if (done)
    done(kept ? SocialLoginResult{}
              : SocialLoginResult{.error = "the account cannot be kept on this machine"});
}

void LocalSocialSignIn::logOut() {
  clearCurrentAccessToken();
  notifyLoggedOut();
}

void LocalSocialSignIn::clearCurrentAccessToken() {
  const std::optional<Account>& kept = account();
  if (!kept || !kept->signedIn) return;
  Account next = *kept;
  next.signedIn = false;
  // Signed out for this run even when the file keeps the session.
  if (!save(next)) account_ = next;
}

void LocalSocialSignIn::graphRequest(const std::string& path, const Json&, GraphDone done) {
  if (!done) return;
  const std::optional<SocialAccessToken> token = currentAccessToken();
  if (!token) return done(Json(), std::string("not signed in"));
  if (path != "me") return done(Json(), "the local account's graph has no " + path);
  done(Json{{"id", token->userID}, {"name", name_ ? name_() : std::string()}, {"data", Json::array()}},
       std::nullopt);
}
