// The event unlock alert over the root controller on the hand-driven clock: caption, icon and facts
// over the career's events and fixture events, the timeline of its steps and of back, the lowered
// music, its two sounds and the burst, and SUPER! with the rating prompt's trigger.
#include "app/career/event_unlock_alert.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/online/rating_prompt_alert.h"
#include "app/player/catalogue_values.h"
#include "app/player/td_career.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/toolkit/dashed_circle.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/online/reachable_root_fixture.h"
#include "tests/support/scoped_device.h"
#include "ui/emitter_view.h"
#include "ui/image_view.h"
#include "ui/text_layout.h"
#include "ui/ui_image.h"

namespace {
namespace event_unlock_alert {

// Looks the event up by the alert's own identifier on each call, so the test stops and queries the
// same sound that the alert plays.
Event fanfare() {
  Event event;
  sound_bank.event_system.getEventByGUIDString(EventUnlockAlert::kFanfareSound, 0, &event);
  return event;
}

bool fanfare_playing() {
  bool playing = false;
  // The flag counts only when the query itself succeeded; a failed one reads as not playing.
  return fanfare().isPlaying(&playing) == AUDIO_OK && playing;
}

// The length is in kilometres, the unit in which the alert adds the stages up.
Json stage(int index, double kilometres) {
  return {{"index", index}, {"length", kilometres}, {"title", "Stage"}};
}

// Adds two events of its own to the career to cover texts that the regular events don't fix
// exactly. Tests reach the alert in two ways: announce goes through the root controller's own
// call, open shows one with a delegate that counts how it was closed.
class EventUnlockAlertTest : public ReachableRootTest {
 protected:
  void SetUp() override {
    ReachableRootTest::SetUp();
    // A reference into the shared career, so the events added here are visible to the alert when
    // it looks up its key.
    Json& events = TDCareer::career().events();
    // A country given by its code, which the alert has to turn into a name, and two stages whose
    // lengths have to be added.
    events["TT1"] = {
        {"event_key", "TT1"},       {"type", "TT"},
        {"title", "Quarry sprint"}, {"theme", "theme2"},
        {"city", "Oslo"},           {"country", "DE"},
        {"car_class_allowed", "B"}, {"stages", {{"TT1S1", stage(0, 4.0)}, {"TT1S2", stage(1, 3.52)}}}};
    // This country is no known code, so the alert has to show it as written, in capitals.
    events["N1"] = {{"event_key", "N1"},        {"type", "R"},
                    {"title", "North"},         {"theme", "theme3"},
                    {"city", "Kirkby"},         {"country", "Norvald"},
                    {"car_class_allowed", "C"}, {"stages", {{"N1S1", stage(0, 1.5)}}}};
  }
  // The career outlives a single test, so the added events are taken out again before the base
  // class cleans up.
  void TearDown() override {
    TDCareer::career().events().erase("TT1");
    TDCareer::career().events().erase("N1");
    ReachableRootTest::TearDown();
  }

  // Shown by the root controller as the game shows it.
  std::shared_ptr<EventUnlockAlert> announce(const std::string& key) {
    controller->showEventUnlockedAlert(key);
    // Times given to at count from this moment, directly after the alert was shown.
    start = loop.now();
    return topAlertOf<EventUnlockAlert>();
  }
  // Shown with a counting delegate.
  std::shared_ptr<EventUnlockAlert> open(const std::string& key) {
    auto alert = std::make_shared<EventUnlockAlert>(key);
    // The controller receives only a weak pointer; the fixture's member keeps the delegate alive
    // through the test.
    controller->showAlert(alert, std::weak_ptr<TDAlertDelegate>(delegate));
    start = loop.now();
    return alert;
  }
  // Moves the clock to a moment counted from the showing, not by a duration. After at(0.22),
  // at(0.24) advances 0.02 s, so the times within a test have to rise.
  void at(double seconds) { loop.advance(start + seconds - loop.now()); }
  // Reads the horizontal scale as it is drawn at this moment of the animation, not the value it is
  // heading for. It equals the full scale only while the view is not rotated.
  static float scale_of(const View& view) { return view.presentation().transform.a; }

  std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
  double start = 0;
};

TEST_F(EventUnlockAlertTest, CaptionIconAndFactsFollowTheEvent) {
  const struct {
    const char* key;
    const char* caption;
    const char* icon;
    const char* facts;  // "" not checked
  } rows[] = {
      {"E5", "CHAMPIONSHIP UNLOCKED!", "event_icon_crown", ""},
      {"E1", "NEW RALLY UNLOCKED!", "event_icon_cup", ""},
      {"E2", "NEW RALLY UNLOCKED!", "event_icon_flag2", ""},
      {"TT1", "NEW RALLY UNLOCKED!", "event_icon_clock", "OSLO, GERMANY / 2 STAGES / 7.5 KM / CAR TIER B"},
      {"N1", "NEW RALLY UNLOCKED!", "event_icon_cup", "KIRKBY, NORVALD / 1 STAGES / 1.5 KM / CAR TIER C"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    // Built without being shown: captions, colours and layout have to be complete after
    // construction.
    EventUnlockAlert alert(row.key);
    EXPECT_EQ(alert.caption()->text(), row.caption);
    // Compares the characters, since two equal C strings may have different addresses.
    EXPECT_STREQ(EventUnlockAlert::iconForType(catalogue_text(alert.event(), "type")), row.icon);
    EXPECT_EQ(alert.icon()->image()->renderingMode(), ImageRenderingMode::Template);
    const Json& event = *TDCareer::career().event(row.key);
    EXPECT_EQ(alert.eventLabel()->text(), text_uppercase(event["title"].get<std::string>()));
    // For TT1 the stages add up to 4.0 + 3.52 = 7.52, shown with one decimal as 7.5 KM, and the
    // code DE becomes GERMANY.
    if (*row.facts) {
      EXPECT_EQ(alert.detailsLabel()->text(), row.facts);
    }
    const ThemeColors& colors = TDGUIHelper::sharedInstance().colorsForThemeKey(event["theme"]);
    EXPECT_EQ(alert.circle()->lineColor(), colors.eventUnlockKeyColor);
    EXPECT_EQ(alert.eventLabel()->backgroundColor(), colors.eventUnlockKeyColor);
    EXPECT_EQ(alert.detailsLabel()->backgroundColor(), colors.eventUnlockTitleColor);
    // Zero dashes: the alert uses the dashed circle class for an unbroken ring.
    EXPECT_EQ(alert.circle()->dashCount(), 0);
    // The icon and the burst both have to share the ring's place, or they would animate away from
    // it.
    EXPECT_EQ(alert.icon()->center(), alert.circle()->center());
    EXPECT_EQ(static_cast<const View&>(*alert.emitterView()).frame(), alert.circle()->frame());
  }
  // The career's own events name their country in the game's locale.
  EventUnlockAlert british("E1");
  EXPECT_NE(british.detailsLabel()->text().find(", UNITED KINGDOM / "), std::string::npos)
      << british.detailsLabel()->text();
  EXPECT_TRUE(missedImages.empty());
}

// The moments are chosen in pairs just before and just after the end of a step, such as 0.22 and
// 0.24 for the fade-in, so that a step that runs early or late fails on one side.
TEST_F(EventUnlockAlertTest, TheStepsEndAt136sTheButtonFromAt106sAndBackWaits) {
  auto alert = open("TT1");
  at(0.22);
  EXPECT_LT(alert->presentation().alpha, 1);
  at(0.24);
  EXPECT_FLOAT_EQ(alert->presentation().alpha, 1);
  // The ring has only just begun to shrink, so its scale is still close to the 1.5 it starts from.
  EXPECT_GT(scale_of(*alert->circle()), 1.4f) << "the ring comes in from 1.5";
  at(0.47);
  EXPECT_FLOAT_EQ(alert->caption()->presentation().alpha, 1);
  EXPECT_FLOAT_EQ(scale_of(*alert->circle()), 1);
  EXPECT_GT(scale_of(*alert->icon()), 1.9f) << "the icon comes in from 2";
  at(0.77);
  EXPECT_FLOAT_EQ(alert->icon()->presentation().alpha, 1);
  // The rate is set before the title's step, and two hundredths later the first particles have to
  // exist.
  EXPECT_EQ(alert->emitterView()->birthRate(), 13);
  at(0.79);
  EXPECT_GT(alert->emitterView()->particleCount(), 0) << "the burst starts with the title";
  EXPECT_EQ(alert->particle()->name, "dust");
  at(0.81);
  EXPECT_EQ(alert->emitterView()->birthRate(), 0) << "0.04 s of emission";
  // Both rates have to fall to 0, the emitter's and the particle's. Particles already born live
  // on.
  EXPECT_EQ(alert->particle()->birthRate, 0);
  at(1.05);
  EXPECT_GT(scale_of(*alert->eventLabel()), 1);
  // By now the icon has shrunk past its normal size and rests near 0.9 while the title is still
  // settling.
  EXPECT_NEAR(scale_of(*alert->icon()), 0.9f, 0.01f);
  EXPECT_FLOAT_EQ(alert->closeButton()->presentation().alpha, 0);
  at(1.07);
  EXPECT_FLOAT_EQ(alert->eventLabel()->presentation().alpha, 1);
  EXPECT_FLOAT_EQ(scale_of(*alert->eventLabel()), 1);
  at(1.2);
  // About halfway through the button's fade from 1.06 to 1.36 s. The wide bounds leave the exact
  // curve of the animation open.
  EXPECT_GT(alert->closeButton()->presentation().alpha, 0.1f);
  EXPECT_LT(alert->closeButton()->presentation().alpha, 0.9f);
  at(1.35);
  EXPECT_FALSE(alert->isDisplayed());
  // Back is pressed 0.01 s before the last step ends, when the alert doesn't count as displayed
  // and has to ignore it.
  controller->back();
  at(1.37);
  EXPECT_TRUE(alert->isDisplayed()) << "back before the end changed nothing";
  EXPECT_FLOAT_EQ(alert->detailsLabel()->presentation().alpha, 1);
  EXPECT_FLOAT_EQ(alert->closeButton()->presentation().alpha, 1);
  // The early back must not be kept and carried out once the steps have ended.
  EXPECT_EQ(delegate->dismissed, 0);

  // Back once displayed closes it without the rating prompt's trigger.
  controller->back();
  // The fade-out takes a little under 0.24 s, after which the alert has left the view tree and
  // told its delegate once.
  at(1.37 + 0.24);
  EXPECT_EQ(alert->superview(), nullptr);
  EXPECT_EQ(delegate->dismissed, 1);
  EXPECT_TRUE(alertsOf<RatingPromptAlert>().empty());
}

TEST_F(EventUnlockAlertTest, SuperTriggersThePromptOnceAndDismissesOnce) {
  auto alert = open("E2");
  at(1.4);
  // A tap, a second tap and back all arrive at the same instant. Only the first may start the
  // closing.
  window->touchBegan(1, middleOf(*alert->closeButton()));
  window->touchEnded(1, middleOf(*alert->closeButton()));
  tap(middleOf(*alert->closeButton()));
  controller->back();
  // The alert stops counting as displayed as soon as it is closed, although its view stays until
  // the fade-out ends. This is what turns the later input away.
  EXPECT_FALSE(alert->isDisplayed());
  at(1.4 + 0.22);
  EXPECT_NE(alert->superview(), nullptr) << "the fade-out runs";
  // The prompt has to wait until the alert is gone, so the two don't overlap.
  EXPECT_TRUE(alertsOf<RatingPromptAlert>().empty());
  at(1.4 + 0.24);
  EXPECT_EQ(alert->superview(), nullptr);
  EXPECT_EQ(delegate->dismissed, 1);
  // SUPER! is reported to the delegate as a dismissal, not as a confirmation.
  EXPECT_EQ(delegate->confirmed, 0);
  // An assertion and not an expectation, as the next line reads the first element.
  ASSERT_EQ(alertsOf<RatingPromptAlert>().size(), 1u) << "E2 is the short-term trigger";
  EXPECT_EQ(alertsOf<RatingPromptAlert>()[0]->trigger(), "Short");
  // Leaves time for a late second prompt to show up.
  loop.advance(3);
  EXPECT_EQ(alertsOf<RatingPromptAlert>().size(), 1u);
}

TEST_F(EventUnlockAlertTest, TheMusicDropsForFourSecondsAndTheSoundsFollowTheEffectsVolume) {
  // Runs once with the effects audible and once with them silent. The cheer depends on that
  // volume, the fanfare doesn't.
  for (float effects : {1.0f, 0.0f}) {
    SCOPED_TRACE(effects);
    sound_set_sfx_volume(effects);
    sound_set_music_volume(0.6f);
    // Stopped at once, so a fanfare left over from the first pass can't satisfy the check below.
    fanfare().stop(true);
    ASSERT_FALSE(fanfare_playing());
    // The counter runs on over both passes, so only the difference from here is compared.
    const uint32_t cheers = sound_bank.effect_starts[SOUND_CHEER];
    auto alert = announce("E5");
    ASSERT_TRUE(alert);
    // The music drops to a quarter of its volume: 0.6 becomes 0.15.
    EXPECT_FLOAT_EQ(sound_bank.music_volume, 0.15f);
    EXPECT_EQ(sound_bank.effect_starts[SOUND_CHEER], cheers + (effects > 0 ? 1 : 0));
    EXPECT_TRUE(fanfare_playing()) << "the fanfare plays whatever the effects volume";
    at(3.9);
    EXPECT_FLOAT_EQ(sound_bank.music_volume, 0.15f);
    // The way back from 0.15 to 0.6 takes 45 steps of 0.01, one every 0.05 s. That is 2.25 s after
    // the 4 s of low volume, plus a margin of 0.1 s.
    at(4.0 + 45 * 0.05 + 0.1);
    // The tolerance is just over one step of 0.01, so the music may end one step away from its old
    // volume.
    EXPECT_NEAR(sound_bank.music_volume, 0.6f, 0.011f);
    controller->back();
    loop.advance(0.3);
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_TRUE(controller->alertsView()->isHidden()) << "action 0 only hides the empty layer";
  }
}

TEST_F(EventUnlockAlertTest, TabletsPutCaptionAndButtonNextToTheContent) {
  for (const char* model : {"iPhone8,1", "iPad6,3"}) {
    SCOPED_TRACE(model);
    // Has to be in place before the scale and the size are read and the alert is built, since
    // these depend on the device.
    ScopedDevice device(model);
    const float s = TorvandaController::iphone_scale();
    const float w = static_cast<float>(TorvandaController::w());
    const float h = static_cast<float>(TorvandaController::h());
    EventUnlockAlert alert("E1");
    const Rect ring = alert.circle()->frame();
    EXPECT_FLOAT_EQ(ring.size.width, 110 * s);
    EXPECT_FLOAT_EQ(alert.circle()->center().y, static_cast<float>(TorvandaController::h() / 2) - 40 * s);
    EXPECT_FLOAT_EQ(alert.eventLabel()->center().y, alert.circle()->center().y + 80 * s);
    EXPECT_FLOAT_EQ(alert.detailsLabel()->center().y, alert.eventLabel()->center().y + 40 * s);
    // A minimum, as a long title may widen the label; the 1 allows for rounding.
    EXPECT_GE(alert.eventLabel()->frame().size.width, 300 * s + 30 - 1);
    // Searching from position 0 only, this is a test for the prefix.
    if (std::string(model).rfind("iPad", 0) == 0) {
      // On a tablet the caption stands 40 above the ring, cut to a whole coordinate.
      EXPECT_FLOAT_EQ(alert.caption()->center().y, std::trunc(ring.minY() - 40));
      const Rect facts = alert.detailsLabel()->frame();
      // The button's centre lies one full height of the facts and one of the button below the
      // middle of the facts. With heights 20 and 40 and a middle at 300 that is 360, which leaves
      // a gap of 30 between the two.
      EXPECT_FLOAT_EQ(alert.closeButton()->center().y,
                      facts.midY() + facts.size.height + alert.closeButton()->frame().size.height);
    } else {
      // On a phone the caption and the button keep a scaled distance of 35 from the top and bottom
      // edges, whatever the ring's place.
      EXPECT_FLOAT_EQ(alert.caption()->center().y, 35 * s);
      EXPECT_FLOAT_EQ(alert.closeButton()->center().y, h - 35 * s);
    }
    EXPECT_FLOAT_EQ(alert.closeButton()->center().x, w / 2);
  }
}

}  // namespace event_unlock_alert
}  // namespace
