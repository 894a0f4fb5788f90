#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/social_sign_in.h"

// The social service as tests drive it: signed out until signIn (or a sign-in through the login
// button that finds `account` set), with the graph at the address given (the test game server serves
// the pictures there) and the friends the "me" request answers.
class FakeSocialSignIn : public SocialSignIn {
 public:
  void signIn(const std::string& userID, const std::string& token) {
    token_ = SocialAccessToken{userID, token};
  }
  void signOut() { token_.reset(); }
  void setGraphAddress(const std::string& address) { graph_ = address; }

  std::optional<SocialAccessToken> currentAccessToken() const override { return token_; }
  std::string graphAddress() const override { return graph_; }
  void applicationDidFinishLaunching() override { ++launches; }
  void activateApp() override { ++activations; }

  // The next sign-in: an error wins, then the account; with neither the player cancels.
  void logIn(const std::vector<std::string>& readPermissions, LoginDone done) override {
    permissions = readPermissions;
    SocialLoginResult result;
    if (loginError) {
      result.error = loginError;
    } else if (account) {
      token_ = account;
    } else {
      result.cancelled = true;
    }
    if (done) done(result);
  }
  void logOut() override {
    token_.reset();
    notifyLoggedOut();
  }
  void clearCurrentAccessToken() override {
    token_.reset();
    ++clearings;
  }
  void graphRequest(const std::string& path, const Json& parameters, GraphDone done) override {
    graphRequests.push_back(path + " " + parameters.dump());
    if (graphError) {
      done(Json(), graphError);
    } else {
      done(Json{{"data", friends}}, std::nullopt);
    }
  }

  // How often the hooks were called.
  int launches = 0;
  int activations = 0;
  int clearings = 0;
  std::optional<SocialAccessToken> account;
  std::optional<std::string> loginError;
  std::vector<std::string> permissions;
  Json friends = Json::array();
  std::optional<std::string> graphError;
  std::vector<std::string> graphRequests;

 private:
  std::optional<SocialAccessToken> token_;
  std::string graph_;
};
