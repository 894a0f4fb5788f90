/*
 * Builds the report dialog and carries one report from choice to answer. Picking a row stores its
 * problem id and enables REPORT; reportProblem then locks the dialog and calls the server. Every
 * outcome, including a missing client, ends in the same blocking step, and while the dialog lives
 * also in didReportProblemWithSuccess, which closes it. sending_ is set once and never cleared, so
 * a dialog can send only one report.
 */
#include "app/online/problem_alert.h"

#include "app/online/problem_alert_cell.h"
#include "app/online/track_info.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/control_action.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"
#include "ui/label.h"

namespace {

constexpr int kGreyStyle = 3;

// Hides the reported track on this device and takes the loader down; done whether or not the
// dialog is still there when the answer comes.
void block_reported_track(const std::string& trackId) {
  // A track without an id cannot be blocked, but the loader still has to come down.
  if (!trackId.empty()) TDPlayer::currentPlayer().blockTrackId(trackId);
  shell_answer(&AppShell::hideModalLoader);
}

}  // namespace

ProblemAlert::ProblemAlert(const Json& trackInfo)
    : TDAlert(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                        static_cast<float>(TorvandaController::h()))),
      trackId_(track_info_id(trackInfo)) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float w = bounds().size.width;
  const float h = bounds().size.height;
  const float s = ips_;
  beginDirtDialog("Report a problem", 25, 50);

  table_ =
      std::make_shared<ListView>(rect_make((w - 480 * s) / 2, 65 * s, 480 * s, 160 * s), ListLayout::Table);
  table_->setBackgroundColor(Color::clear());
  table_->setSeparatorColor(Color::clear());
  table_->setBounces(false);
  // Three rows of 44 * s take 132 * s, so all the reasons fit in the 160 * s table without
  // scrolling.
  table_->setRowHeight(44 * s);
  table_->registerCellClass<ProblemAlertCell>(ProblemAlertCell::kReuseIdentifier);
  // The pointer shares the count of alive_ but points at this dialog, so whoever holds it never
  // owns or deletes the dialog. The delegate below is passed the same way.
  table_->setDataSource(std::shared_ptr<ListViewDataSource>(alive_, static_cast<ListViewDataSource*>(this)));
  table_->setDelegate(std::shared_ptr<ListViewDelegate>(alive_, static_cast<ListViewDelegate*>(this)));
  addSubview(table_);

  cancelButton_ = makeButton(kGreyStyle, 0.7f * s, 180 * s, "CLOSE", &TDAlert::cancel);
  const float buttonHeight = cancelButton_->frame().size.height;
  // The centre is chosen so that the button's lower edge lies 10 * s above the bottom of the
  // screen, whatever height the style gives it.
  const float buttonY = h - 10 * s - buttonHeight / 2;
  cancelButton_->setCenter({w / 2 - 95 * s, buttonY});
  addSubview(cancelButton_);
  confirmButton_ = TDGUIHelper::sharedInstance().buttonWithStyle(kBlueStyle, 0.7f * s, 180 * s);
  confirmButton_->setTitle("REPORT", kControlStateNormal);
  confirmButton_->setCenter({w / 2 + 95 * s, buttonY});
  confirmButton_->setEnabled(false);
  control_add_action(*confirmButton_, this, &ProblemAlert::reportProblem);
  addSubview(confirmButton_);

  noteLabel_ = gui.labelWithFrame(rect_make(0, 0, 480 * s, 40 * s), kRegularFont, static_cast<int>(11 * s),
                                  Color::white(1, 1), kNoShadow);
  noteLabel_->setBackgroundColor(Color::white(0, 0.5f));
  noteLabel_->setTextAlignment(TextAlignment::Center);
  noteLabel_->setNumberOfLines(0);
  noteLabel_->setText(kNoteText);
  // Needs the REPORT button already placed. With half the note's 40 * s height taken off, its
  // lower edge ends 5 * s above the buttons.
  noteLabel_->setCenter({w / 2, confirmButton_->frame().minY() - 5 * s - 20 * s});
  addSubview(noteLabel_);
}

ProblemAlert::~ProblemAlert() = default;

int ProblemAlert::numberOfItemsInSection(ListView&, int) { return static_cast<int>(kProblems.size()); }

std::shared_ptr<ListCell> ProblemAlert::cellForItemAtIndexPath(ListView& list, IndexPath path) {
  auto cell = list.dequeueReusableCell<ProblemAlertCell>(ProblemAlertCell::kReuseIdentifier);
  // Rows are looked up by index but compared by id, and the two differ: row 1 has id 3 and row 2
  // has id 2.
  const Problem& problem = kProblems[static_cast<size_t>(path.item)];
  cell->setProblem(problem.text, problem.id == selectedProblem_);
  return cell;
}

// The choice is frozen once a report is on its way. The reload redraws every visible row, so the
// one chosen before loses its mark.
void ProblemAlert::didSelectItemAtIndexPath(ListView& list, IndexPath path) {
  if (sending_) return;
  selectedProblem_ = kProblems[static_cast<size_t>(path.item)].id;
  confirmButton_->setEnabled(true);
  list.reloadData();
}

void ProblemAlert::reportProblem() {
  // No reason has id 0, so 0 means nothing is chosen yet.
  if (selectedProblem_ == 0 || sending_ || !isDisplayed()) return;
  sending_ = true;
  confirmButton_->setEnabled(false);
  cancelButton_->setEnabled(false);
  shell_answer(&AppShell::showModalLoaderWithCaption,
               Bundle::mainBundle().localizedStringForKey("ReportProblemSending", "", "Tracks"));
  TDPlayer& player = TDPlayer::currentPlayer();
  TorvandaClient* client = player.serverClient();
  if (!client) {
    LOG("track problem error: no game-server client");
    // Runs before any request is made, yet still blocks the track and closes the dialog as a
    // report not sent.
    didReportProblemWithSuccess(false);
    return;
  }
  // The answer may come after the dialog is gone. The weak pointer tells this without touching the
  // dialog, and the id is copied because trackId_ could no longer be read then; in that case only
  // the blocking and the loader are handled.
  std::weak_ptr<int> alive = alive_;
  const std::string trackId = trackId_;
  auto answered = [this, alive, trackId](bool sent) {
    if (alive.expired()) {
      block_reported_track(trackId);
    } else {
      didReportProblemWithSuccess(sent);
    }
  };
  client->call(
      TorvandaClient::problem(player.serverIdentity(), trackId_, selectedProblem_),
      ServerReplyRule::CodeBelowOne,
      [answered](const ServerReply& reply) {
        // An answer from the server is not enough: only the Succeeded outcome counts as sent.
        const bool sent = reply.outcome == ServerOutcome::Succeeded;
        LOG("track problem %s: %d %s", sent ? "result" : "error", reply.code, reply.message.c_str());
        answered(sent);
      },
      [answered](const HttpError& error) {
        LOG("track problem error: %s", error.reason.c_str());
        answered(false);
      });
}

void ProblemAlert::didReportProblemWithSuccess(bool sent) {
  block_reported_track(trackId_);
  // The action must change before hide, which ends the dialog as confirmed with the action it then
  // has. An action other than the problem report's is left alone.
  if (!sent && alertAction() == TorvandaController::kAlertProblemReport) {
    setAlertAction(TorvandaController::kAlertProblemNotSent);
  }
  hide(true);
}

void ProblemAlert::back() {
  if (!sending_) TDAlert::back();
}
