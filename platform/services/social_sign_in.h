#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"

// The social network's access token: the signed-in user's id and the token text the game server
// checks. The text is a credential: it goes only where a request needs it, never to a log.
struct SocialAccessToken {
  std::string userID;
  std::string tokenString;
};

// How a sign-in ended: cancelled by the player, failed with the kit's error, or done (a token is
// then current).
struct SocialLoginResult {
  bool cancelled = false;
  std::optional<std::string> error;
};

// The social sign-in service as the program uses it: the current token (the service keeps it between
// runs), where a user's profile picture is fetched, the sign-in behind its login button, the
// log-out and the requests of the user graph.
class SocialSignIn {
 public:
  using LoginDone = std::function<void(const SocialLoginResult& result)>;
  // The graph's answer (a JSON object) or the error that stopped it.
  using GraphDone = std::function<void(const Json& result, const std::optional<std::string>& error)>;

  virtual ~SocialSignIn() = default;

  // None while nobody is signed in.
  virtual std::optional<SocialAccessToken> currentAccessToken() const = 0;
  // Base address of the service's user graph: a user's large picture is "<id>/picture" below it with
  // "type=large"; empty when unknown.
  virtual std::string graphAddress() const = 0;

  // The application finished launching (the service restores its session).
  virtual void applicationDidFinishLaunching() = 0;
  // Whether the session kept from an earlier run could not be read back at the launch (its damaged
  // record was set aside and kept): the player must sign in again.
  virtual bool signInLost() const { return false; }
  // The application became active while analytics are allowed (the service counts the activation).
  virtual void activateApp() = 0;

  // The login button's tap: the kit's sign-in asking for the read permissions; `done` gets its end.
  virtual void logIn(const std::vector<std::string>& readPermissions, LoginDone done) = 0;
  // Signs out; the handler set here hears of every log-out.
  virtual void logOut() = 0;
  // Sets the current token and profile to none without a log-out (the handler hears nothing).
  virtual void clearCurrentAccessToken() = 0;
  void setLoggedOutHandler(std::function<void()> handler) { loggedOut_ = std::move(handler); }
  // A request of the user graph ("me" with {"fields": "friends"}, for instance).
  virtual void graphRequest(const std::string& path, const Json& parameters, GraphDone done) = 0;

 protected:
  void notifyLoggedOut() const {
    if (loggedOut_) loggedOut_();
  }

 private:
  std::function<void()> loggedOut_;
};
