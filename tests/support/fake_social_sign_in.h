#pragma once

#include <optional>
#include <string>

#include "platform/services/social_sign_in.h"

// The social service as tests drive it: signed out until signIn, with the graph at the address given
// (the test game server serves the pictures there).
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

  // How often the hooks were called.
  int launches = 0;
  int activations = 0;

 private:
  std::optional<SocialAccessToken> token_;
  std::string graph_;
};
