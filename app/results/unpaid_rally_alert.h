#pragma once

#include <memory>

#include "app/toolkit/td_alert.h"
#include "platform/foundation/json_fwd.h"

class RaceRallyCompletedView;

// The end of a rally the game left before its rewards were paid (ended between END RALLY and their
// credit), offered over home or the career: the rally's completed view as the race shows it, over a
// dialog's frosted backdrop. The view pays the rewards once, as at the race's end; its CONTINUE closes
// the offer and goes where it leads, and so does the back action once the rewards are paid.
class UnpaidRallyAlert : public TDAlert {
 public:
  // The career event and the rally's recorded place (0 first).
  UnpaidRallyAlert(const Json& event, int position);
  ~UnpaidRallyAlert() override;

  void show() override;
  void back() override;

  const std::shared_ptr<RaceRallyCompletedView>& completedView() const { return completed_; }

 private:
  std::unique_ptr<Json> event_;
  int position_ = 0;
  std::shared_ptr<RaceRallyCompletedView> completed_;
};

// Shows the offer through the shell for the first career event whose rally ended unpaid, unless an
// offer shows already; nothing when every rally is paid.
void offer_unpaid_rally();
