/*
 * Answers sign-ins and graph requests at once with one fixed error, through a single service made
 * at the first call to standard().
 */
#include "platform/services/social_sign_in.h"

#include "platform/base/json.h"

namespace {

constexpr const char* kNoService = "no social sign-in service on this platform";

}  // namespace

SocialSignIn& SocialSignIn::standard() {
  static SignedOutSocialSignIn service;
  return service;
}

void SignedOutSocialSignIn::logIn(const std::vector<std::string>&, LoginDone done) {
  // `cancelled` stays false, so this reads as a failure.
  if (done) done(SocialLoginResult{.error = kNoService});
}

void SignedOutSocialSignIn::graphRequest(const std::string&, const Json&, GraphDone done) {
  if (done) done(Json(), std::string(kNoService));
}
