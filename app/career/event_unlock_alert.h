#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/toolkit/td_alert.h"
#include "platform/foundation/json_fwd.h"

class DashedCircle;
class EmitterView;
class ImageView;
class Label;
class TDZoomingButton;
struct EmitterCell;

// The celebration of a newly available career event over the whole screen: the caption, the
// event's type icon in a ring, its title and facts, a burst of dust, a cheer and a fanfare, and
// "SUPER!", which closes it and gives the rating prompt its trigger. The parts come in one after
// the other (1.36 s in all); back counts only from then on and closes it without the trigger.
// Opening it lowers the music for 4 s. Used once. Main thread only.
class EventUnlockAlert : public TDAlert {
 public:
  // Escape and B press SUPER!, once it shows.
  std::shared_ptr<Control> escapeButton() const override;
  static constexpr const char* kFanfareSound = "{98744419-598b-4dea-8f91-ae84ca74c3f4}";
  static constexpr double kFadeSeconds = 0.23;
  static constexpr double kStepSeconds = 0.3;
  static constexpr double kBurstSeconds = 0.04;

  explicit EventUnlockAlert(const std::string& eventKey);
  ~EventUnlockAlert() override;

  void show() override;
  void step1();
  void step2();
  void step3();
  void stepFinal();
  void animateParticles();
  void stopEmitting();
  // "SUPER!": acts once, also against a back during its fade-out.
  void close();

  const Json& event() const { return *event_; }
  const std::shared_ptr<Label>& caption() const { return captionLabel_; }
  const std::shared_ptr<Label>& eventLabel() const { return eventLabel_; }
  const std::shared_ptr<Label>& detailsLabel() const { return detailsLabel_; }
  const std::shared_ptr<TDZoomingButton>& closeButton() const { return closeButton_; }
  const std::shared_ptr<DashedCircle>& circle() const { return circle_; }
  const std::shared_ptr<ImageView>& icon() const { return icon_; }
  const std::shared_ptr<EmitterView>& emitterView() const { return emitterView_; }
  // Null until the burst starts.
  const std::shared_ptr<EmitterCell>& particle() const { return particle_; }

  // The caption of the event's type ("CH" a championship, else a rally), and the type's icon.
  static std::string captionForType(const std::string& type);
  static const char* iconForType(const std::string& type);
  // "CITY, COUNTRY / n STAGES / x.x KM / CAR TIER t": the country's name in the game's locale, or
  // the value itself when it is no known code; the stages' lengths are in kilometres.
  static std::string factsForEvent(const Json& event);

 private:
  void addLabels(const std::string& type, float centreX);
  // Runs `animations` over `seconds` and then `next` on this alert while it lives.
  void animateThen(double seconds, std::function<void()> animations, void (EventUnlockAlert::*next)());

  std::unique_ptr<Json> event_;
  std::shared_ptr<Label> eventLabel_;
  std::shared_ptr<Label> detailsLabel_;
  std::shared_ptr<TDZoomingButton> closeButton_;
  std::shared_ptr<DashedCircle> circle_;
  std::shared_ptr<ImageView> icon_;
  std::shared_ptr<EmitterView> emitterView_;
  std::shared_ptr<EmitterCell> particle_;
  Color keyColor_;
};
