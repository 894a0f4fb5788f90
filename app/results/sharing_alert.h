#pragma once

#include <memory>

#include "app/toolkit/stand_in_alert.h"
#include "platform/foundation/json_fwd.h"

class UIImage;

// Stands in for the dialog that shares a race's result with its picture; it shares nothing yet.
class SharingAlert : public StandInAlert {
 public:
  SharingAlert(std::shared_ptr<UIImage> image, const Json& trackDict, const Json& raceResults);

  const std::shared_ptr<UIImage>& image() const { return image_; }

 private:
  std::shared_ptr<UIImage> image_;
};
