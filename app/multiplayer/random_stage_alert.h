#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/toolkit/preview_view.h"
#include "app/toolkit/td_alert.h"
#include "platform/foundation/json_fwd.h"

class Label;
class TDIconButton;
class TDZoomingButton;

// Receives the stage the players accepted in a RandomStageAlert.
class RandomStageAlertDelegate {
 public:
  virtual ~RandomStageAlertDelegate() = default;
  virtual void randomStageAlertStartStage(const Json& stage) = 0;
};

// The hot-seat roulette: draws a stage of a list at random and slides it in with its event, season,
// car tier, length, surfaces and road outline; NEXT RANDOM draws again (the same stage may come
// twice) and RACE NOW hands the stage drawn last to the delegate and closes. The buttons, RACE NOW
// and the back action wait for the first slide-in to end. A list without stages draws nothing and
// says so. Made anew for each opening.
class RandomStageAlert : public TDAlert, private PreviewViewDelegate {
 public:
  // Escape and B press the X.
  std::shared_ptr<Control> escapeButton() const override;
  static constexpr double kSlideOutSeconds = 0.2;
  static constexpr double kSlideInSeconds = 0.35;
  static constexpr const char* kNoStageText = "No stage is unlocked yet";

  // Draws from `stages` (a JSON array of career stages, shared with the caller, not copied); null:
  // the stages of every event the player has unlocked. `random` gives uniform 32-bit integers; none:
  // a seeded engine of its own. The first draw starts at once.
  explicit RandomStageAlert(std::shared_ptr<const Json> stages, std::function<uint32_t()> random = {});
  ~RandomStageAlert() override;

  // Draws a stage; with one shown already, slides it out to the right first.
  void showRandomStage();
  // Slides the drawn stage in from the left.
  void animateIn();
  // Hands the stage drawn last to the delegate and closes, once the first slide-in has ended.
  void race();
  void close() { hide(false); }
  void back() override;

  void setRsdelegate(std::weak_ptr<RandomStageAlertDelegate> delegate) { rsdelegate_ = std::move(delegate); }

  const Json& stages() const { return *stages_; }
  // Null before the first draw.
  const Json& stage() const { return *stage_; }
  // The first slide-in has ended (or, with no stage to draw, at once).
  bool isReady() const;
  const std::shared_ptr<PreviewView>& previewView() const { return previewView_; }
  const std::shared_ptr<Label>& eventLabel() const { return eventLabel_; }
  const std::shared_ptr<Label>& detailsLabel() const { return detailsLabel_; }
  const std::shared_ptr<TDZoomingButton>& nextButton() const { return nextButton_; }
  const std::shared_ptr<TDZoomingButton>& raceButton() const { return raceButton_; }
  const std::shared_ptr<TDIconButton>& closeButton() const { return closeButton_; }

  void previewViewAddMaterials(const std::vector<std::string>& materials) override;

 private:
  // The views that slide: caption, details, preview and event label.
  std::vector<View*> slidingViews() const;
  void moveSlidingViews(float centerX);

  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::shared_ptr<const Json> stages_;
  std::function<uint32_t()> random_;
  std::unique_ptr<Json> stage_;
  // The car tier and length of the details line, to which each drawing pass adds its surface shares.
  std::string fixedDetails_;
  // Counts draws: the steps of a draw overtaken by a newer one are dropped.
  int draw_ = 0;
  bool slidIn_ = false;
  std::shared_ptr<PreviewView> previewView_;
  std::shared_ptr<Label> eventLabel_;
  std::shared_ptr<Label> detailsLabel_;
  std::shared_ptr<TDZoomingButton> nextButton_;
  std::shared_ptr<TDZoomingButton> raceButton_;
  std::shared_ptr<TDIconButton> closeButton_;
  std::weak_ptr<RandomStageAlertDelegate> rsdelegate_;
};

// An integer drawn uniformly from 0 to `count` - 1 out of uniform 32-bit integers; `count` > 0.
uint32_t random_uniform_below(const std::function<uint32_t()>& random, uint32_t count);
