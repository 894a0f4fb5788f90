#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/json_store_file.h"
#include "platform/services/social_sign_in.h"

// The social service of this machine: one local account, made at its first sign-in (a random user
// id and access token, kept for good in the player's data folder in a file only its owner may read)
// and signed in and out by the player; the session survives a restart as the kit's does. Its graph
// knows the account's id and the player's name, and no friends; it has no pictures. The token goes
// only where a request needs it: never to the log.
// The account is the player's identity on the game server: a file that does not read as one (cut
// short, no regular file, a value of the wrong type) is set aside and kept, never written over, and
// the lost sign-in is reported (signInLost) so the player can be told to sign in again.
class LocalSocialSignIn : public SocialSignIn {
 public:
  // The account lies in "social_account.json" in `folder`; `name` gives the player's name.
  LocalSocialSignIn(std::string folder, std::function<std::string()> name);

  std::optional<SocialAccessToken> currentAccessToken() const override;
  std::string graphAddress() const override { return {}; }
  void applicationDidFinishLaunching() override;
  bool signInLost() const override;
  void activateApp() override {}
  // Signs the account in, making it first when there is none; fails when it cannot be kept.
  void logIn(const std::vector<std::string>& readPermissions, LoginDone done) override;
  void logOut() override;
  void clearCurrentAccessToken() override;
  // "me": {"id", "name", "data": []} while signed in; anything else fails.
  void graphRequest(const std::string& path, const Json& parameters, GraphDone done) override;

 private:
  struct Account {
    std::string userID;
    std::string token;
    bool signedIn = false;
  };

  // The account on disk, read once.
  const std::optional<Account>& account() const;
  bool save(const Account& account);

  mutable JsonStoreFile file_;
  std::function<std::string()> name_;
  mutable bool read_ = false;
  mutable bool lost_ = false;
  mutable std::optional<Account> account_;
};
