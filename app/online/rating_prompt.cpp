#include "app/online/rating_prompt.h"

RatingPrompt& RatingPrompt::sharedInstance() {
  static RatingPrompt prompt;
  return prompt;
}
