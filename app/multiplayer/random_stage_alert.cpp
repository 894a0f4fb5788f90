/*
 * Builds a dialog that draws a random stage and slides its name, details and road outline into
 * view. The constructor lays out the views and starts the first draw; showRandomStage picks the
 * stage and animateIn fills the views and brings them in, after a slide-out when a stage was
 * already there. The end of the first slide-in turns on the buttons and makes the dialog ready,
 * and until then racing and going back do nothing. The animation callbacks share a life token and
 * a draw counter, by which late ones know to stop.
 */
#include "app/multiplayer/random_stage_alert.h"

#include <cmath>
#include <random>

#include "app/career/career_card_look.h"
#include "app/multiplayer/hot_seat_stages.h"
#include "app/multiplayer/stage_dialog_look.h"
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_icon_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "platform/base/json.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr int kNextStyle = 3;
constexpr int kRaceStyle = 1;
constexpr float kButtonWidth = 200;

std::function<uint32_t()> own_random_source() {
  // Held by a shared pointer so that copies of the returned function advance one engine instead of
  // each repeating the same sequence.
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  return [engine] { return static_cast<uint32_t>((*engine)()); };
}

// "ROOKIE SEASON / DUSTY START": the season and event of the stage.
std::string season_and_event(const Json& stage) {
  TDCareer& career = TDCareer::career();
  const Json* event = career.event(career_text(stage, "event_key"));
  // An event that is not found leaves the line empty.
  if (!event) return {};
  const Json* season =
      json_element(career.seasons(), static_cast<size_t>(json_int32(json_member(*event, "season_index"))));
  return text_uppercase((season ? career_text(*season, "title") : std::string()) + " SEASON / " +
                        career_text(*event, "title"));
}

std::shared_ptr<Label> centred_label(Size size, int font, float fontSize, const Color& color) {
  std::shared_ptr<Label> label = TDGUIHelper::sharedInstance().labelWithFrame(
      rect_make(0, 0, size.width, size.height), font, static_cast<int>(fontSize), color, kNoShadow);
  label->setTextAlignment(TextAlignment::Center);
  return label;
}

}  // namespace

uint32_t random_uniform_below(const std::function<uint32_t()>& random, uint32_t count) {
  // Values below 2^32 mod count would make the low results more likely.
  const uint32_t skipped = static_cast<uint32_t>(-count) % count;
  // Negating the unsigned count gives 2^32 - count, which has the same remainder as 2^32. For a
  // count of 10 that is 6: values 0 to 5 are drawn again, and the 4294967290 left divide evenly
  // among the ten results. A count of 8 skips nothing.
  for (;;) {
    const uint32_t value = random();
    if (value >= skipped) return value % count;
  }
}

// stage_ starts as JSON null, which marks that nothing has been drawn; showRandomStage, race and
// previewViewAddMaterials test for it.
RandomStageAlert::RandomStageAlert(std::shared_ptr<const Json> stages, std::function<uint32_t()> random)
    : TDAlert(stage_dialog_screen_frame(), kStageDialogBlackOpacity),
      stages_(stages ? std::move(stages) : std::make_shared<const Json>(hot_seat_unlocked_stages())),
      random_(random ? std::move(random) : own_random_source()),
      stage_(std::make_unique<Json>()) {
  const float s = ips_;
  const float w = static_cast<float>(TorvandaController::w()),
              h = static_cast<float>(TorvandaController::h());
  const float middle = std::trunc(w / 2);
  stage_dialog_add_dirt(*this);

  std::shared_ptr<Label> howAbout =
      centred_label({400 * s, 30 * s}, kMediumFont, 15 * s, Color::white(0.9f, 1));
  howAbout->setText("How about...");
  howAbout->setCenter({middle, std::trunc(20 * s)});
  addSubview(howAbout);
  captionLabel_ = centred_label({w - 40 * s, 40 * s}, kBoldFont, 30 * s, Color::white(1, 1));
  captionLabel_->setCenter({middle, std::trunc(45 * s)});
  addSubview(captionLabel_);
  eventLabel_ = centred_label({400 * s, 15 * s}, kMediumFont, 10 * s, Color::white(1, 0.7f));
  eventLabel_->setCenter({middle, std::trunc(75 * s)});
  addSubview(eventLabel_);

  // Starts 80 * s from the top and ends 90 * s above the bottom, leaving that strip to the details
  // line and the buttons.
  previewView_ = std::make_shared<PreviewView>(rect_make(0, 80 * s, w, h - 170 * s));
  previewView_->setBackgroundColor(Color::clear());
  previewView_->setLineColor(Color::white(0.9f, 1));
  previewView_->setLineColorAlpha(0.9f);
  previewView_->setLineWidth(3 * s);
  previewView_->setRenderCheckpoints(true);
  previewView_->setIconsScale(0.7f * s);
  previewView_->setStyle(1);
  previewView_->setDelegate(this);
  addSubview(previewView_);
  detailsLabel_ = centred_label({w - 40 * s, 15 * s}, kMediumFont, 9 * s, Color::white(1, 1));
  const Rect preview = previewView_->frame();
  // Puts the label's top edge at the preview's lower edge. With s = 1 and h = 768 the preview
  // spans 80 to 678, and the label, 15 high, is centred at 685.5, cut to 685.
  detailsLabel_->setCenter(
      {middle, std::trunc(preview.midY() + (preview.size.height + detailsLabel_->frame().size.height) / 2)});
  addSubview(detailsLabel_);

  nextButton_ =
      stage_dialog_button(kNextStyle, kButtonWidth, "NEXT RANDOM", alive_, [this] { showRandomStage(); });
  const Size size = nextButton_->frame().size;
  const float buttonY = std::trunc(h - size.height / 2 - 10 * s);
  // Each button's centre lies half a button and 10 * s from the middle, so the gap between the two
  // is about 20 * s.
  nextButton_->setCenter({std::trunc(w / 2 - size.width / 2 - 10 * s), buttonY});
  nextButton_->setEnabled(false);
  addSubview(nextButton_);
  raceButton_ = stage_dialog_button(kRaceStyle, kButtonWidth, "RACE NOW", alive_, [this] { race(); });
  raceButton_->setCenter({std::trunc(w / 2 + size.width / 2 + 10 * s), buttonY});
  raceButton_->setEnabled(false);
  addSubview(raceButton_);
  closeButton_ = stage_dialog_close_button(alive_, [this] { close(); });
  addSubview(closeButton_);

  if (stages_->empty()) {
    // Nothing to draw from: our own line instead of a stage, and the buttons stay off.
    captionLabel_->setText(text_uppercase(kNoStageText));
    // slidIn_ stays false here; isReady accepts an empty list instead, so the back action still
    // closes the dialog.
    return;
  }
  // Comes last because animateIn writes to the labels, the preview and, when it ends, the buttons.
  showRandomStage();
}

RandomStageAlert::~RandomStageAlert() = default;

std::vector<View*> RandomStageAlert::slidingViews() const {
  return {captionLabel_.get(), detailsLabel_.get(), previewView_.get(), eventLabel_.get()};
}

void RandomStageAlert::moveSlidingViews(float centerX) {
  for (View* view : slidingViews()) view->setCenter({centerX, view->center().y});
}

void RandomStageAlert::showRandomStage() {
  // An empty list would make the draw below divide by zero.
  if (stages_->empty() || !stages_->is_array()) return;
  // Read before the stage is overwritten, since afterwards it is no longer null.
  const bool first = stage_->is_null();
  *stage_ = (*stages_)[random_uniform_below(random_, static_cast<uint32_t>(stages_->size()))];
  // stage_ is already the new one while the labels still show the old until animateIn, so a race
  // started in between gets the new stage. The number lets callbacks spot a newer draw: if draw 3
  // starts during the slide-out of draw 2, the callback of draw 2 does nothing.
  const int draw = ++draw_;
  if (first) {
    animateIn();
    return;
  }
  const float w = static_cast<float>(TorvandaController::w());
  std::weak_ptr<int> alive = alive_;
  animateWithDuration(
      kSlideOutSeconds,
      [this, w] {
        moveSlidingViews(w);
        stage_dialog_set_alpha(slidingViews(), 0);
      },
      [this, alive, draw](bool) {
        // The token is tested first because draw_ belongs to the dialog, which may be gone by now.
        if (!alive.expired() && draw == draw_) animateIn();
      });
}

void RandomStageAlert::animateIn() {
  sound_start_effect(SOUND_UI_SLIDE_SMALL);
  captionLabel_->setText(career_text(*stage_, "title"));
  eventLabel_->setText(season_and_event(*stage_));
  fixedDetails_ =
      "CAR TIER " + career_text(*stage_, "car_class_allowed") + " / " + hot_seat_stage_length_text(*stage_);
  // Set before the road is shown, because drawing the road reports surfaces and
  // previewViewAddMaterials then replaces this text.
  detailsLabel_->setText(fixedDetails_);
  stage_dialog_show_road(*previewView_, *stage_);
  const float w = static_cast<float>(TorvandaController::w());
  // The starting point of the slide: centres a full screen width left of the edge, from where the
  // animation moves them to the middle.
  moveSlidingViews(-w);
  const int draw = draw_;
  std::weak_ptr<int> alive = alive_;
  animateWithDuration(
      kSlideInSeconds,
      [this, w] {
        moveSlidingViews(std::trunc(w / 2));
        stage_dialog_set_alpha(slidingViews(), 1);
      },
      [this, alive, draw](bool) {
        // An overtaken draw leaves the buttons to the newer one. Once on, they and slidIn_ stay on
        // through later draws.
        if (alive.expired() || draw != draw_) return;
        nextButton_->setEnabled(true);
        raceButton_->setEnabled(true);
        slidIn_ = true;
      });
}

bool RandomStageAlert::isReady() const { return isDisplayed() && (slidIn_ || stages_->empty()); }

void RandomStageAlert::race() {
  // With an empty list the dialog is ready but has no stage, so the second test is needed.
  if (!isReady() || stage_->is_null()) return;
  // The delegate is held weakly; if it is gone, the dialog still closes. The stage is passed by
  // reference to the dialog's own copy, so a delegate that needs it for longer must copy it.
  if (std::shared_ptr<RandomStageAlertDelegate> delegate = rsdelegate_.lock())
    delegate->randomStageAlertStartStage(*stage_);
  hide(false);
}

void RandomStageAlert::back() {
  if (isReady()) hide(false);
}

void RandomStageAlert::previewViewAddMaterials(const std::vector<std::string>& materials) {
  if (stage_->is_null()) return;
  // Builds the line from the fixed part each time, so surfaces from repeated drawing passes do not
  // pile up.
  detailsLabel_->setText(hot_seat_stage_details(fixedDetails_, materials));
}

std::shared_ptr<Control> RandomStageAlert::escapeButton() const { return closeButton_; }
