/*
 * Builds the shared pre-race screen, with captions on top, the track preview on the left, a table
 * panel on the right and a start button, and runs its entrance. A subclass fills the texts through
 * fillStage or fillLengthAndOutline, then calls fitCaptions, which measures them, and brings the
 * screen in with turnPanelsIn and fadeInStart. The info line is put together from lengthText_,
 * conditionsText_ and the surface names the preview reports. Until the fade-in ends the start
 * button is disabled and back is not listened for; listensForBack_ remembers whether there is an
 * observer to remove.
 */
#include "app/prerace/pre_race_layout.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "app/player/player_json.h"
#include "app/prerace/rally_racer_look.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/race_car_effects/rain_effect.h"
#include "common/utils/device.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/notification_center.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr const char* kBackNotification = "navbarBackTap";
// In radians, 45 degrees; the two panels use it with opposite signs.
constexpr float kPanelTurn = 0.7853982f;
constexpr double kPanelSeconds = 0.4;
constexpr float kPerspective = -0.002f;
// The height at scale 1, needed only to place the tablet's button up from the bottom.
constexpr float kButtonHeight = 77;

const Color kCaptionText = colorWithHex(0x3C3C3C);
const Color kBlue = colorWithHex(0x3FD2F7);

float trunc_points(float value) { return std::trunc(value); }

// Changes ASCII letters only. The bytes of a multi-byte UTF-8 letter lie outside a to z and stay
// whole, so "Côte" becomes "CôTE".
std::string upper_case(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool is_country_code(const std::string& code) {
  // The size is tested first, so both indexes exist; the casts are needed because isalpha is
  // undefined for negative char values.
  return code.size() == 2 && std::isalpha(static_cast<unsigned char>(code[0])) &&
         std::isalpha(static_cast<unsigned char>(code[1]));
}

std::shared_ptr<View> panel(const Rect& frame) {
  auto view = std::make_shared<View>(frame);
  view->setBackgroundColor(Color::white(0, 0.6f));
  view->setPerspective(kPerspective);
  // The showcase cards slide in and out at the panel's edge: what lies beyond it is not drawn.
  view->setClipsToBounds(true);
  return view;
}

}  // namespace

bool PreRaceLayout::isPhone() { return isPhoneEarly || isPhoneMid || isPhoneLate; }

bool PreRaceLayout::isSmallPhone() { return isPhoneEarly != 0; }

PreRaceLayout::PreRaceLayout(const Rect& frame) : View(frame) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float W = frame.size.width;
  const float H = frame.size.height;
  // The panels are sized from the frame passed in, the start button is placed from the
  // controller's values: a change to one does not move the other.
  const float w = static_cast<float>(TorvandaController::w());
  const float h = static_cast<float>(TorvandaController::h());
  const float p = TorvandaController::ipad_scale();
  const float s = TorvandaController::iphone_scale();
  const Color grey = Color::white(0.8f, 1);
  float buttonScale = 1;
  float buttonWidth = 250 * p;
  Point buttonCentre{};
  if (isPhone()) {
    eventCaption_ = gui.labelWithFrame(rect_make(15 * s, 35 * s, 150 * s, 17 * s), 3,
                                       static_cast<int>(11 * s), kCaptionText, 0);
    stageNumber_ = gui.labelWithFrame(rect_make(15 * s, 52 * s, 180 * s, 22 * s), 3, static_cast<int>(15 * s),
                                      kCaptionText, 0);
    stageCaption_ = gui.labelWithFrame(rect_make(15 * s, 75 * s, (isSmallPhone() ? 300 : 380) * s, 40 * s), 3,
                                       30, Color::white(1, 1), 3);
    const float top = 120 * s;
    previewContainer_ = panel(rect_make(0, top, W / 2, H - top));
    // Starts one point after the left panel ends, which leaves a thin gap: with W at 568 the left
    // panel ends at 284 and this one begins at 285.
    tableContainer_ = panel(rect_make(W / 2 + 1, top, W / 2, H - top));
    // In the panel's own coordinates: 10 points free at each side, 35 above for the flag and
    // place, 15 below.
    previewView_ = std::make_shared<PreviewView>(rect_make(10, 35, W / 2 - 20, H - top - 50));
    previewView_->setLineWidth(3 * s);
    previewView_->setIconsScale(0.6f * s);
    flag_ = std::make_shared<ImageView>(rect_make(15, 15, 30 * s, 20 * s));
    locationLabel_ = gui.labelWithFrame(rect_make(50 * s, 18 * s, 200, 15), 2, 12, grey, 0);
    infoLabel_ =
        gui.labelWithFrame(rect_make(0, H - top - 20, W / 2 - 15, 15), 2, static_cast<int>(10 * s), grey, 0);
    // The line grows with every surface and condition, so on the narrow phone panel the text
    // shrinks instead of being cut off.
    infoLabel_->setAdjustsFontSizeToFitWidth(true);
    tableCaption_ = gui.labelWithFrame(rect_make(15, 8, 170, 20), 3, 15, kBlue, 0);
    buttonScale = 0.6f * s;
    buttonWidth = (isSmallPhone() ? 130 : 150) * s;
    // setCenter takes the middle, so half the width is added to the margin: at s = 1 and a width
    // of 150 the centre lies 90 points left of w.
    buttonCentre = {w - 15 * s - buttonWidth / 2, 80 * s};
  } else {
    eventCaption_ = gui.labelWithFrame(rect_make(30 * p, 80 * p, 200 * p, 35 * p), 3,
                                       static_cast<int>(15 * p), kCaptionText, 0);
    stageNumber_ = gui.labelWithFrame(rect_make(30 * p, 115 * p, 320 * p, 45 * p), 3,
                                      static_cast<int>(22 * p), kCaptionText, 0);
    stageCaption_ = gui.labelWithFrame(rect_make(30 * p, 165 * p, 800 * p, 100 * p), 3,
                                       static_cast<int>(70 * p), Color::white(1, 1), 3);
    previewContainer_ = panel(rect_make(0, 300 * p, W / 2, 340 * p));
    tableContainer_ = panel(rect_make(W / 2 + 1, 300 * p, W / 2, 340 * p));
    previewView_ = std::make_shared<PreviewView>(rect_make(20 * p, 75 * p, W / 2 - 20 * p, 230 * p));
    previewView_->setLineWidth(4 * p);
    previewView_->setIconsScale(0.8f * p);
    flag_ = std::make_shared<ImageView>(rect_make(20 * p, 30 * p, 40 * p, 30 * p));
    // The place runs to the panel's margin: a city and a long country name fit whole.
    locationLabel_ = gui.labelWithFrame(rect_make(70 * p, 30 * p, W / 2 - 90 * p, 30 * p), 2,
                                        static_cast<int>(16 * p), grey, 0);
    infoLabel_ = gui.labelWithFrame(rect_make(0, 310 * p, W / 2 - 15 * p, 20 * p), 2,
                                    static_cast<int>(14 * p), grey, 0);
    tableCaption_ =
        gui.labelWithFrame(rect_make(30 * p, 30 * p, 280 * p, 30 * p), 3, static_cast<int>(18 * p), kBlue, 0);
    // At p = 1 this is 15 + 125 = 140 points left of w and 15 + 38.5 = 53.5 points above h.
    buttonCentre = {w - 15 * p - buttonWidth / 2, h - 15 * p - kButtonHeight * buttonScale / 2};
  }
  eventCaption_->setBackgroundColor(grey);
  eventCaption_->setTextAlignment(TextAlignment::Center);
  stageNumber_->setBackgroundColor(kBlue);
  stageNumber_->setTextAlignment(TextAlignment::Center);
  stageCaption_->setAdjustsFontSizeToFitWidth(true);
  stageCaption_->setMinimumScaleFactor(0.6f);
  infoLabel_->setTextAlignment(TextAlignment::Right);
  previewView_->setLineColor(Color::white(0.8f, 1));
  previewView_->setLineColorAlpha(0.8f);
  previewView_->setStyle(1);
  // Set before a road is handed over, so that the surface names reach previewViewAddMaterials.
  previewView_->setDelegate(this);

  // Where a user track's options button stands; the icon of the environment dialog's button.
  conditionsIcon_ = std::make_shared<ImageView>(rect_make(W / 2 - 35 * s, 10 * s, 26 * s, 26 * s));
  // Template mode draws the icon's shape in the tint colour set below instead of its own colours.
  if (std::shared_ptr<UIImage> icon = TDImage::imageNamed("race_weather_icon"))
    conditionsIcon_->setImage(icon->imageWithRenderingMode(ImageRenderingMode::Template));
  conditionsIcon_->setTintColor(grey);
  // Only fillStage shows it; a subclass that calls fillLengthAndOutline directly leaves it hidden.
  conditionsIcon_->setHidden(true);

  addSubview(eventCaption_);
  addSubview(stageNumber_);
  addSubview(stageCaption_);
  addSubview(previewContainer_);
  addSubview(tableContainer_);
  previewContainer_->addSubview(previewView_);
  previewContainer_->addSubview(flag_);
  previewContainer_->addSubview(locationLabel_);
  previewContainer_->addSubview(infoLabel_);
  previewContainer_->addSubview(conditionsIcon_);
  tableContainer_->addSubview(tableCaption_);

  startButton_ = gui.buttonWithStyle(1, buttonScale, buttonWidth);
  startButton_->setTitle("START NOW", kControlStateNormal);
  startButton_->setCenter(buttonCentre);
  // Disabled and transparent until fadeInStart has run: a subclass that never calls it, or leaves
  // the button out of its views, has no usable start.
  startButton_->setEnabled(false);
  // Keys and controllers find the first highlight on it while it fades in; it works once in.
  startButton_->setFocusableWhileDisabled(true);
  startButton_->setAlpha(0);
  startButton_->addTarget(
      {},
      [this](Control&) {
        LOG("START pressed %.3f s after launch", ui_run_loop().now());
        // A virtual call, so the tap runs the subclass's own start.
        startRace();
      },
      kControlEventTouchUpInside);
  addSubview(startButton_);
}

PreRaceLayout::~PreRaceLayout() = default;

void PreRaceLayout::hide() {
  // Done before the removal, which may release the last reference to this view.
  stopListeningForBack();
  removeFromSuperview();
}

std::string PreRaceLayout::textOf(const Json& dictionary, const char* key) {
  // A member that is missing or has no usable text reads as empty, so callers test with empty()
  // alone.
  return json_id_text(json_member(dictionary, key)).value_or("");
}

std::shared_ptr<View> PreRaceLayout::preferredFocusedView() { return startButton_; }

NotificationCenter& PreRaceLayout::backCenter() {
  TorvandaController* root = TorvandaController::sharedInstance();
  // Adding and removing the observer both look the center up here, and must get the same one: the
  // root controller has to stay the same between the two.
  return root ? root->notificationCenter() : NotificationCenter::defaultCenter();
}

void PreRaceLayout::stopListeningForBack() {
  // Makes a second call do nothing, for instance hide after a startRace that has already stopped
  // listening.
  if (!listensForBack_) return;
  backCenter().removeObserver(weak_from_this(), kBackNotification);
  listensForBack_ = false;
}

void PreRaceLayout::previewViewAddMaterials(const std::vector<std::string>& materials) {
  // Despite the name, the list replaces the earlier one, because showInfo writes the whole line
  // anew.
  showInfo(materials);
}

void PreRaceLayout::showInfo(const std::vector<std::string>& materials) {
  // With "5.2 km", the surfaces GRAVEL and TARMAC and the conditions "NIGHT" the line reads "5.2
  // km / GRAVEL / TARMAC / NIGHT".
  std::string text = lengthText_;
  for (const std::string& material : materials) text += " / " + material;
  if (!conditionsText_.empty()) text += " / " + conditionsText_;
  infoLabel_->setText(text);
}

std::string PreRaceLayout::stageConditions(const Json& stage) {
  const std::string daytime = textOf(stage, "daytime"), weather = textOf(stage, "weather");
  std::string text = daytime == "dusk" ? "DUSK" : daytime == "night" ? "NIGHT" : "";
  // Rain under the snow theme is named SNOW. Any other weather gives an empty text, just as any
  // daytime but dusk and night does, so ordinary conditions add nothing to the line.
  const char* sky = weather == "rain"  ? (textOf(stage, "theme") == kSnowThemeName ? "SNOW" : "RAIN")
                    : weather == "fog" ? "FOG"
                                       : "";
  // *sky is the terminating zero for an empty text. The separator appears only between two parts:
  // night with fog gives "NIGHT / FOG", rain alone gives "RAIN".
  if (*sky) text += (text.empty() ? "" : " / ") + std::string(sky);
  return text;
}

std::string PreRaceLayout::placeText(const std::string& city, const std::string& countryCode) {
  const std::string country = countryName(countryCode);
  // With one part empty, joining them yields the other alone, without a stray comma.
  if (city.empty() || country.empty()) return city + country;
  return city + ", " + country;
}

std::string PreRaceLayout::countryName(const std::string& code) {
  // Anything but two letters is returned as it came, so data that already holds a full country
  // name still shows it.
  if (!is_country_code(code)) return code;
  const TorvandaController* root = TorvandaController::sharedInstance();
  const std::string name = (root ? root->default_locale() : Locale("en_US")).displayNameForCountryCode(code);
  // A code the locale has no name for is shown itself rather than leaving the place blank.
  return name.empty() ? code : name;
}

void PreRaceLayout::fillStage(const Json& stage, const Json& event) {
  stageCaption_->setText(textOf(stage, "title"));
  eventCaption_->setText(upper_case(textOf(event, "title")));
  std::string country = textOf(stage, "country");
  // The stage's own country comes first; the event's stands in only when the stage names none.
  if (country.empty()) country = textOf(event, "country");
  flag_->setImage(rally_flag_image(country));
  locationLabel_->setText(placeText(textOf(stage, "city"), country));
  const Json* length = json_member(stage, "length");
  const std::string road = textOf(stage, "road_data");
  // road_data is JSON kept as text. The parsed value must live to the end of this method, because
  // fillLengthAndOutline gets a pointer into it; empty or unreadable text becomes a null road.
  const std::optional<Json> parsed = road.empty() ? std::nullopt : utils_json_from_string(road);
  // Must be set before fillLengthAndOutline, whose showInfo call reads it; otherwise the line
  // would carry the previous stage's conditions.
  conditionsText_ = stageConditions(stage);
  conditionsIcon_->setHidden(conditionsText_.empty());
  fillLengthAndOutline(length && length->is_number() ? length->get<double>() : 0.0,
                       parsed ? &*parsed : nullptr, textOf(stage, "theme"));
}

void PreRaceLayout::fillLengthAndOutline(double kilometres, const Json* road, const std::string& theme) {
  char text[32];
  // One decimal place: 12.34 shows as "12.3 km".
  std::snprintf(text, sizeof text, "%.1f km", kilometres);
  lengthText_ = text;
  // Clears the surfaces of an earlier road and comes before updateRoad: run afterwards, it could
  // wipe the names the preview has just reported.
  showInfo({});
  // A null road, or one that is neither object nor array, leaves the preview as it was.
  if (road && (road->is_object() || road->is_array())) previewView_->updateRoad(*road, theme);
}

void PreRaceLayout::fitCaptions() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float p = TorvandaController::ipad_scale();
  const float s = TorvandaController::iphone_scale();
  const bool phone = isPhone();
  const auto fit = [&](Label& label, int minWidth) {
    // Kept from before the resize, so the caption changes its width but not its line on the
    // screen.
    const float y = label.center().y;
    gui.updateLabelFrame(label, phone ? 10 : static_cast<int>(20 * p), minWidth);
    const float width = label.frame().size.width;
    // Resizing must not shift the left margin, so the centre follows the width: at s = 1 a phone
    // label 80 wide gets its centre at 40 + 15 = 55 and begins at 15. Truncation keeps the centre
    // on a whole point: a width of 85 gives 57, not 57.5.
    label.setCenter({trunc_points(width / 2 + (phone ? 15 * s : 30 * p)), y});
  };
  fit(*eventCaption_, phone ? 50 : static_cast<int>(90 * p));
  fit(*stageNumber_, phone ? 50 : static_cast<int>(150 * p));
  // A caption with nothing to say leaves no empty box behind.
  for (Label* caption : {eventCaption_.get(), stageNumber_.get(), stageCaption_.get()})
    caption->setHidden(caption->text().empty());
}

void PreRaceLayout::turnPanelsIn() {
  // The opposite signs make the panels mirror each other as they turn to face the viewer.
  for (const auto& [container, from] :
       {std::pair{previewContainer_, kPanelTurn}, std::pair{tableContainer_, -kPanelTurn}}) {
    LayerAnimation turn;
    turn.keyPath = "transform.rotation.y";
    turn.fromValue = from;
    // Ends at the panel's resting angle, so nothing jumps when the animation is over.
    turn.toValue = 0;
    turn.duration = kPanelSeconds;
    container->addAnimation(turn, "rotation");
    LayerAnimation fade;
    fade.keyPath = "opacity";
    fade.fromValue = 0;
    fade.toValue = 1;
    fade.duration = kPanelSeconds;
    // Has a key of its own: under the key "rotation" it would take the place of the turn instead
    // of running beside it.
    container->addAnimation(fade, "opacity");
  }
}

void PreRaceLayout::fadeInStart(double delay, double duration,
                                const std::vector<std::shared_ptr<View>>& views) {
  const std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      duration, delay, kAnimationBeginFromCurrentState,
      [views] {
        // The lambda owns a copy of the list, so it does not depend on the caller's vector, which
        // may be a temporary.
        for (const auto& view : views) view->setAlpha(1);
      },
      [weak](bool) {
        auto self = std::static_pointer_cast<PreRaceLayout>(weak.lock());
        // The view may have been released during the fade; then there is nothing to enable and no
        // observer to add.
        if (!self) return;
        LOG("START ready %.3f s after launch", ui_run_loop().now());
        self->startButton_->setEnabled(true);
        // Removes an observer left by an earlier entrance, since with two of them one tap would
        // call back() twice.
        backCenter().removeObserver(weak);
        // Holds the view weakly, so the registration does not keep it alive, and a tap after its
        // end is ignored.
        backCenter().addObserver(weak, kBackNotification, nullptr, [weak](const Notification&) {
          auto view = std::static_pointer_cast<PreRaceLayout>(weak.lock());
          if (view) view->back();
        });
        // Without this flag stopListeningForBack would return early and leave the observer
        // registered.
        self->listensForBack_ = true;
      });
}
