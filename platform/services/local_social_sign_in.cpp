#include "platform/services/local_social_sign_in.h"

#include <openssl/rand.h>

#include <array>

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"

namespace {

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

// What is wrong with a stored account; none when each of its values is there with its type.
std::optional<std::string> account_damage(const Json& stored) {
  for (const char* key : {"user_id", "token"}) {
    const auto found = stored.find(key);
    if (found == stored.end() || !found->is_string() || found->get_ref<const std::string&>().empty())
      return std::string("\"") + key + "\" is not a text";
  }
  const auto signedIn = stored.find("signed_in");
  if (signedIn == stored.end() || !signedIn->is_boolean()) return std::string("\"signed_in\" is not a flag");
  return std::nullopt;
}

}  // namespace

LocalSocialSignIn::LocalSocialSignIn(std::string folder, std::function<std::string()> name)
    : file_(path_join(folder, "social_account.json"), "social account"), name_(std::move(name)) {}

const std::optional<LocalSocialSignIn::Account>& LocalSocialSignIn::account() const {
  if (read_) return account_;
  read_ = true;
  // A file that cannot be read, or is damaged, is kept as it is: the next sign-in makes a new account
  // beside it (or, when the file can be neither read nor set aside, fails).
  const std::optional<Json> stored = file_.read();
  if (!stored) {
    lost_ = true;
    return account_;
  }
  if (!file_.lastRead().exists) {
    lost_ = file_.damagedFileSetAside();
    return account_;
  }
  if (const std::optional<std::string> damage = account_damage(*stored)) {
    file_.setAside(*damage);
    lost_ = true;
    return account_;
  }
  account_ = Account{stored->at("user_id").get<std::string>(), stored->at("token").get<std::string>(),
                     stored->at("signed_in").get<bool>()};
  return account_;
}

bool LocalSocialSignIn::save(const Account& account) {
  const Json stored = {
      {"user_id", account.userID}, {"token", account.token}, {"signed_in", account.signedIn}};
  // The store makes the folder its owner's alone and the file readable by the owner only.
  if (!file_.write(stored)) {
    LOG("the local social account cannot be kept in %s", file_.path().c_str());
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

bool LocalSocialSignIn::signInLost() const {
  account();
  return lost_;
}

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
