#pragma once

#include <memory>

#include "app/toolkit/td_alert.h"

// Asks for the player's consent to the terms of published content before a track is published:
// PUBLISH closes it as confirmed, CANCEL and the back action as dismissed; while it fades it takes
// no taps, so it answers once. It only tells its delegate.
class PublishConsentAlert : public TDAlert {
 public:
  static constexpr const char* kConsentText =
      "Respect the rights of others. Provide only content (1) that is not defamatory, obscene, offensive "
      "or indecent, (2) that is not confidential or proprietary and (3) that does not violate or infringe "
      "any third party rights.  By providing, you grant the Dustrek project all licenses needed to enable "
      "the Dustrek project's use of the content for any purpose.  The Dustrek project\u2019s Terms of "
      "Service apply.";

  explicit PublishConsentAlert(const Rect& frame);

  // "PUBLISH".
  void publish() { confirm(); }

  const std::shared_ptr<View>& panel() const { return panel_; }
  const std::shared_ptr<Label>& consentText() const { return label_; }

 private:
  std::shared_ptr<View> panel_;
};
