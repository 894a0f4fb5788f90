#include "app/online/publish_consent_alert.h"

PublishConsentAlert::PublishConsentAlert()
    : TDAlert(Content{.message = kConsentText,
                      .caption = "PUBLISH NOW?",
                      .cancelLabel = "CANCEL",
                      .confirmLabel = "PUBLISH"}) {}
