#pragma once

#include <optional>
#include <string>

// The social network's access token: the signed-in user's id and the token text the game server
// checks. The text is a credential: it goes only where a request needs it, never to a log.
struct SocialAccessToken {
  std::string userID;
  std::string tokenString;
};

// The social sign-in service as the program uses it: the current token (the service keeps it between
// runs) and where a user's profile picture is fetched.
class SocialSignIn {
 public:
  virtual ~SocialSignIn() = default;

  // The program's service: this platform has no social kit, so nobody is ever signed in.
  static SocialSignIn& standard();

  // None while nobody is signed in.
  virtual std::optional<SocialAccessToken> currentAccessToken() const = 0;
  // Base address of the service's user graph: a user's large picture is "<id>/picture" below it with
  // "type=large"; empty when unknown.
  virtual std::string graphAddress() const = 0;

  // The application finished launching (the service restores its session).
  virtual void applicationDidFinishLaunching() = 0;
  // The application became active while analytics are allowed (the service counts the activation).
  virtual void activateApp() = 0;
};

// The stand-in: no token, no graph, and nothing to restore or count.
class SignedOutSocialSignIn : public SocialSignIn {
 public:
  std::optional<SocialAccessToken> currentAccessToken() const override { return std::nullopt; }
  std::string graphAddress() const override { return {}; }
  void applicationDidFinishLaunching() override {}
  void activateApp() override {}
};
