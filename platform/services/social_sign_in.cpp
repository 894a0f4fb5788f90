#include "platform/services/social_sign_in.h"

SocialSignIn& SocialSignIn::standard() {
  static SignedOutSocialSignIn service;
  return service;
}
