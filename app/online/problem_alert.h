#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/toolkit/td_alert.h"
#include "platform/foundation/json_fwd.h"
#include "ui/list_view.h"

class Label;
class TDZoomingButton;

// The dialog in which the player reports a published track for one of three reasons. REPORT sends
// the report under the modal loader; whatever the answer, the track is then hidden on this device
// (blocked) and the dialog closes as confirmed. When the server did not take the report, the dialog
// changes its action from the problem report's to the one of a report not sent, so the closing
// message says so. CLOSE (or back) before REPORT changes nothing; back is ignored while sending.
// Main thread only.
class ProblemAlert : public TDAlert, private ListViewDataSource, private ListViewDelegate {
 public:
  struct Problem {
    const char* text;
    int id;  // sent as "problem_type"
  };
  static constexpr std::array<Problem, 3> kProblems = {{{"Offensive title or shape of the track", 1},
                                                        {"Copyright or trademark issues", 3},
                                                        {"Track contains errors or can not be finished", 2}}};
  static constexpr const char* kNoteText =
      "Note: You won't be able to see or play this track on this device after you report it.";

  // Reads "id" of the track, or "track_id" when it has no "id".
  explicit ProblemAlert(const Json& trackInfo);
  ~ProblemAlert() override;

  // The REPORT button: sends the report of the chosen reason.
  void reportProblem();
  // Ends the report: blocks the track, hides the loader and closes as confirmed; `sent` chooses
  // the closing message.
  void didReportProblemWithSuccess(bool sent);
  void back() override;

  const std::string& trackId() const { return trackId_; }
  int selectedProblem() const { return selectedProblem_; }
  bool isSending() const { return sending_; }
  const std::shared_ptr<ListView>& table() const { return table_; }
  const std::shared_ptr<TDZoomingButton>& reportButton() const { return confirmButton_; }
  const std::shared_ptr<Label>& noteLabel() const { return noteLabel_; }

 private:
  int numberOfItemsInSection(ListView& list, int section) override;
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override;
  void didSelectItemAtIndexPath(ListView& list, IndexPath path) override;

  std::string trackId_;
  std::shared_ptr<ListView> table_;
  std::shared_ptr<Label> noteLabel_;
  int selectedProblem_ = 0;
  bool sending_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
