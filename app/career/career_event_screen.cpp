/*
 * Presents one rally event: its stages in a horizontal list, its location, the player's best
 * result and the buttons that lead on. The constructor copies the event and its stages, then
 * builds the parts in an order that matters, since later parts are placed by the frames of earlier
 * ones. The rally button goes through startRallyEvent, which may first ask to quit another rally,
 * while a tapped stage goes through didSelectStage to a single race. Both paths end in goToGarage
 * with race options built from the stage.
 */
#include "app/career/career_event_screen.h"

#include <algorithm>
#include <cmath>

#include "app/career/career_card_look.h"
#include "app/career/career_event_screen_cell.h"
#include "app/career/career_race_options.h"
#include "app/options/country_names.h"
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/results/place_ordinal.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/theme_colors.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_circle.h"
#include "app/toolkit/colored_quad.h"
#include "app/toolkit/control_action.h"
#include "app/toolkit/dashed_circle.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr int kCareerMusicCue = 3;
constexpr int kRallyButtonStyle = 1;
constexpr int kManagerFigure = 1;
// Width offered when measuring text, large enough not to limit it.
constexpr float kHuge = 10000;
constexpr float kRingLineWidth = 4;

std::shared_ptr<UIImage> template_named(const char* name) {
  std::shared_ptr<UIImage> image = TDImage::imageNamed(name);
  return image ? image->imageWithRenderingMode(ImageRenderingMode::Template) : nullptr;
}

float text_width(const Label& label) { return label.sizeThatFits({kHuge, label.bounds().size.height}).width; }

// Where a ring of the centre and outer radius is first met from the left within the rows top to
// bottom.
float left_of_ring(Point centre, float radius, float top, float bottom) {
  // The distance in height from the centre to the nearest row of the band, or 0 when the band
  // holds the centre's row. For a centre at (300, 100), radius 50 and rows 60 to 70 it is 30, and
  // the ring is met at 300 - 40 = 260.
  const float dy = top > centre.y ? top - centre.y : bottom < centre.y ? centre.y - bottom : 0;
  // The lower bound of 0 covers rows that miss the ring altogether: the root of a negative number
  // would be NaN, while this gives the centre's x.
  return centre.x - std::sqrt(std::max(0.0f, radius * radius - dy * dy));
}

// "City, Country": the country's name when its code is one of the country table's, else the
// data's text as it is.
std::string location_text(const Json& event) {
  const std::string code = career_text(event, "country");
  const std::string name = country_table_name(code);
  return utils_format_string("%s, %s", career_text(event, "city").c_str(),
                             (name.empty() ? code : name).c_str());
}

}  // namespace

CareerEventScreen::CareerEventScreen(const Rect& frame, const Json& event)
    : TDScreen(frame), event_(std::make_unique<Json>(event)), phone_(career_phone_layout()) {
  setScreenId(kScreenId);
  unit_ = phone_ ? TorvandaController::iphone_scale() : TorvandaController::ipad_scale();
  colors_ = &TDGUIHelper::sharedInstance().colorsForThemeKey(career_text(event, "theme"));
  // The stages are copied in the career's sorted order. An item's index in the list is its index
  // here, and the first one is where a fresh rally starts.
  for (const Json* stage : TDCareer::career().sortedStagesForEventKey(career_text(event, "event_key")))
    stages_.push_back(*stage);

  background_ = std::make_shared<ImageView>(bounds());
  background_->setContentMode(ContentMode::ScaleAspectFill);
  background_->setImage(TDImage::imageNamed(colors_->bg, "jpg"));
  addSubview(background_);
  buildStageList();
  buildLocation();
  // Must come before buildHeader, which takes its width from the first smudge's frame.
  buildResultBadge();
  buildHeader();
  buildButtons();
}

CareerEventScreen::~CareerEventScreen() { LOG("career event screen dealloc"); }

// shared_from_this needs a shared_ptr that already owns the screen, so this must not be called
// from the constructor.
std::shared_ptr<CareerEventScreen> CareerEventScreen::self() {
  return std::static_pointer_cast<CareerEventScreen>(shared_from_this());
}

void CareerEventScreen::buildHeader() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float u = unit_;
  // The header ends where the badge's smudges begin.
  const float x = phone_ ? 20 * u : 40 * u;
  // On a phone the smudge starts at w - 227 * u, which leaves w - 247 * u for the title. The frame
  // counts even for a new event, whose smudges have no image, so the header is equally wide in
  // both cases.
  const float width = smudge1_->frame().minX() - x;
  titleLabel_ =
      gui.labelWithFrame(phone_ ? rect_make(x, 42 * u, width, 36 * u) : rect_make(x, 85 * u, width, 84 * u),
                         kBoldFont, static_cast<int>(phone_ ? 30 * u : 70 * u), colors_->welcomeTextColor, 0);
  titleLabel_->setText(career_text(*event_, "title"));
  subtitleLabel_ =
      gui.labelWithFrame(phone_ ? rect_make(x, 79 * u, width, 18 * u) : rect_make(x, 172 * u, width, 40 * u),
                         kBoldFont, static_cast<int>(phone_ ? 14 * u : 30 * u), colors_->titleTextColor, 0);
  // lengthOfRallyStages takes pointers; these point into stages_ and are used up before this
  // method returns.
  std::vector<const Json*> stages;
  for (const Json& stage : stages_) stages.push_back(&stage);
  // The career data gives stage lengths in kilometres.
  subtitleLabel_->setText(text_uppercase(
      utils_format_string("%d stages / %.1f km / car tier %s", static_cast<int>(stages_.size()),
                          static_cast<double>(TDCareer::lengthOfRallyStages(stages)),
                          career_text(*event_, "car_class_allowed").c_str())));
  // A text too long for the space before the badge shrinks instead of being cut.
  for (const auto& label : {titleLabel_, subtitleLabel_}) {
    label->setAdjustsFontSizeToFitWidth(true);
    addSubview(label);
  }
}

void CareerEventScreen::buildStageList() {
  const float u = unit_;
  const float top = phone_ ? 125 * u : 265 * u;
  const float height = phone_ ? 140 * u : 382 * u;
  const Size item = CareerEventScreenCell::itemSize();
  const float side = phone_ ? 20 : 40 * u;
  const float spacing = phone_ ? 10 : 20 * u;
  colView_ =
      std::make_shared<ListView>(rect_make(0, top, bounds().size.width, height), ListLayout::HorizontalFlow);
  colView_->setBackgroundColor(Color::clear());
  colView_->setItemSize(item);
  colView_->setMinimumLineSpacing(spacing);
  colView_->setMinimumInteritemSpacing(spacing);
  // What the item leaves of the list's height is split above and below, so there is room for
  // exactly one row: an item 120 high in a list of 140 gets 10 on either side.
  const float vertical = (height - item.height) / 2;
  colView_->setSectionInset({vertical, side, vertical, side});
  colView_->registerCellClass<CareerEventScreenCell>(CareerEventScreenCell::kReuseIdentifier);
  // As owner this pointer counts alive_ and not the screen, so the list does not keep the screen
  // that holds it alive.
  colView_->setDataSource(
      std::shared_ptr<ListViewDataSource>(alive_, static_cast<ListViewDataSource*>(this)));
  colView_->setDelegate(std::shared_ptr<ListViewDelegate>(alive_, static_cast<ListViewDelegate*>(this)));
  addSubview(colView_);
}

void CareerEventScreen::buildLocation() {
  const float u = unit_;
  const float h = bounds().size.height;
  flag_ = std::make_shared<ImageView>(phone_ ? rect_make(20 * u, h - 31 * u, 27 * u, 18 * u)
                                             : rect_make(40 * u, h - 70 * u, 54 * u, 36 * u));
  flag_->setContentMode(ContentMode::ScaleAspectFit);
  const std::string code = career_text(*event_, "country");
  // A country missing from the table leaves the flag empty; the label beside it then shows the
  // event's own text.
  if (!country_table_name(code).empty()) flag_->setImage(country_flag_image(code));
  addSubview(flag_);
  const float x = phone_ ? 55 * u : 110 * u;
  locationLabel_ = TDGUIHelper::sharedInstance().labelWithFrame(
      phone_ ? rect_make(x, h - 34 * u, 260 * u, 24 * u) : rect_make(x, h - 72 * u, 560 * u, 40 * u),
      kMediumFont, static_cast<int>(phone_ ? 14 * u : 28 * u), Color::white(0.9f, 1), 0);
  locationLabel_->setAdjustsFontSizeToFitWidth(true);
  locationLabel_->setText(location_text(*event_));
  addSubview(locationLabel_);
}

void CareerEventScreen::buildResultBadge() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float u = unit_;
  const float w = bounds().size.width;
  const float diameter = phone_ ? 80 * u : 180 * u;
  // The badge's own unit: the phone's scale, grown with the circle on a tablet.
  const float b = diameter / 80;
  badgeCentre_ = phone_ ? Point{w - 62 * u, 80 * u} : Point{w - 150 * u, 165 * u};
  auto around = [&](float width, float height, Point centre) {
    return rect_make(centre.x - width / 2, centre.y - height / 2, width, height);
  };
  const Point c = badgeCentre_;

  smudge1_ = std::make_shared<ImageView>(around(220 * b, 125 * b, {c.x - 55 * b, c.y + 2 * b}));
  smudge1_->setAlpha(0.5f);
  smudge2_ = std::make_shared<ImageView>(around(170 * b, 95 * b, {c.x - 48 * b, c.y + 5 * b}));
  completedBg_ = std::make_shared<ColoredQuad>();
  gui.smoothBorders(*completedBg_);
  dashedCircle_ = std::make_shared<DashedCircle>(around(diameter, diameter, c));
  dashedCircle_->setLineWidth(kRingLineWidth);
  dashedCircle_->setLineColor(Color::rgba(0, 0, 0, 0.5f));
  dashedCircle_->setDashCount(20);
  coloredCircle_ = std::make_shared<ColoredCircle>(around(diameter, diameter, c));
  // The width is 0 for now, as is the tab's frame; fitTab sizes both once the text is known. The
  // top and height given here stay and decide which rows the tab covers.
  completedLabel_ = gui.labelWithFrame(rect_make(0, c.y - 30 * b, 0, 18 * b), kBoldFont,
                                       static_cast<int>(11 * b), Color::white(1, 1), 0);
  resultCaption_ = gui.labelWithFrame(rect_make(0, c.y - 10 * b, 110 * b, 13 * b), kMediumFont,
                                      static_cast<int>(10 * b), Color::rgba(0, 0, 0, 1), 0);
  resultCaption_->setText("BEST RESULT");
  resultLabel_ = gui.labelWithFrame(rect_make(0, c.y + 3 * b, 110 * b, 22 * b), kBoldFont,
                                    static_cast<int>(18 * b), colorWithHex(0xD84D17), 0);
  for (const auto& label : {resultCaption_, resultLabel_}) {
    label->setTextAlignment(TextAlignment::Right);
    Rect frame = label->frame();
    frame.origin.x = c.x - 44 * b - frame.size.width;
    label->setFrame(frame);
  }
  // The medal is larger than the circle and raised: with a diameter of 80 it is 92 high and moved
  // up by 6.4, so it stands 12.4 above the circle's top and ends just inside its bottom.
  medal_ =
      std::make_shared<ImageView>(around(1.15f * diameter, 1.15f * diameter, {c.x, c.y - 0.08f * diameter}));
  medalFlare_ = std::make_shared<ImageView>(
      around(0.9f * diameter, 0.9f * diameter, {c.x - 0.3f * diameter, c.y - 0.3f * diameter}));
  medalFlare_->setImage(TDImage::imageNamed("race_medal_flare"));
  // Added from back to front. The tab comes before the circles so that the filled one hides its
  // right end; the medal and its flare lie on top.
  for (const auto& part : std::initializer_list<std::shared_ptr<View>>{
           smudge1_, smudge2_, completedBg_, dashedCircle_, coloredCircle_, completedLabel_, resultCaption_,
           resultLabel_, medal_, medalFlare_})
    addSubview(part);
  // Comes last because fillResult touches all the parts made above.
  fillResult(TDPlayer::currentPlayer().getRallyBestResult(career_text(*event_, "event_key")));
}

// A null result means there is nothing to show yet: the open dashed ring and the "NEW EVENT" tab
// stand in for the filled circle, medal and place.
void CareerEventScreen::fillResult(const Json& best) {
  const bool done = !best.is_null();
  for (const auto& part : std::initializer_list<std::shared_ptr<View>>{coloredCircle_, medal_, medalFlare_,
                                                                       resultCaption_, resultLabel_})
    part->setHidden(!done);
  // Has to be set before fitTab, which reads the ring's visibility to decide where the tab ends.
  dashedCircle_->setHidden(done);
  if (!done) {
    smudge1_->setImage(nullptr);
    smudge2_->setImage(nullptr);
    fitTab("NEW EVENT", colorWithHex(0x3C3C3C), colorWithHex(0xB8E931));
    return;
  }
  for (const auto& smudge : {smudge1_, smudge2_}) smudge->setTintColor(colors_->titleBgColor);
  smudge1_->setImage(template_named("event_smudge1"));
  smudge2_->setImage(template_named("event_smudge2"));
  coloredCircle_->setColor(colors_->titleBgColor);
  const int position = json_int32(json_member(best, "position"));
  medal_->setImage(TDImage::imageNamed(place_medal_image(position)));
  resultLabel_->setText(place_text(position));
  fitTab("COMPLETED", colorWithHex(0xEEEDDB), colorWithHex(0xD84D17));
}

// Sizes the tab to its text and grows it leftwards from a fixed right end, so a longer text does
// not move the end at the badge.
void CareerEventScreen::fitTab(const std::string& text, const Color& textColor, const Color& tabColor) {
  const float u = unit_;
  const float b = dashedCircle_->bounds().size.width / 80;
  const float padding = phone_ ? 20 * u : 40 * u;
  const float slant = phone_ ? 8 * u : 20 * u;
  completedLabel_->setText(text);
  completedLabel_->setTextColor(textColor);
  const float textWidth = text_width(*completedLabel_);
  // The tab's right end tucks under the filled circle whatever the text's width; the open dashed
  // ring would show it through, so there the tab stops short of the ring.
  const float height = completedLabel_->bounds().size.height;
  const float top = completedLabel_->frame().minY();
  // The radius to keep clear of: the circle's, half the line's thickness, and a gap of 3 * u.
  const float ring = dashedCircle_->bounds().size.width / 2 + kRingLineWidth / 2 + 3 * u;
  // On a phone with u = 1 the tab covers the rows from 30 to 12 above the centre. The filled
  // circle is 26.5 wide on either side at the upper row, so ending at 26 hides the tab's corner.
  // For the open ring the radius is 45 and the nearest row 12 away, so the tab ends 43.4 left of
  // the centre.
  const float right = dashedCircle_->isHidden() ? badgeCentre_.x - 26 * b
                                                : left_of_ring(badgeCentre_, ring, top, top + height);
  const float width = textWidth + padding;
  completedBg_->setFrame(rect_make(right - width, top, width, height));
  // The lower left corner is drawn in by the slant. The text starts half the padding in, 10 * u on
  // a phone against a slant of 8 * u, and so stays clear of the sloping edge.
  completedBg_->setPoints({{0, 0}, {width, 0}, {width, height}, {slant, height}});
  completedBg_->setColor(tabColor);
  completedLabel_->setFrame(rect_make(right - width + padding / 2, top, textWidth, height));
}

void CareerEventScreen::buildButtons() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float u = unit_;
  const Size screen = bounds().size;
  rallyButton_ = phone_ ? gui.buttonWithStyle(kRallyButtonStyle, 0.6f * u, 160 * u)
                        : gui.buttonWithStyle(kRallyButtonStyle, 1.0f, 270 * u);
  const Size size = rallyButton_->frame().size;
  const float inset = phone_ ? 7 * u : 20 * u;
  const float bottom = phone_ ? 5 * u : 20 * u;
  // Placed by its own size, so the button keeps the same distance from the right and bottom edges
  // whatever size the style gives it.
  rallyButton_->setCenter({screen.width - inset - size.width / 2, screen.height - bottom - size.height / 2});
  const std::optional<std::string> inProgress = TDPlayer::currentPlayer().getRallyEventInProgress();
  // "CONTINUE" requires the rally in progress to be this very event; with another one under way
  // the title stays "START RALLY" and the press asks first.
  rallyButton_->setTitle(
      inProgress && *inProgress == career_text(*event_, "event_key") ? "CONTINUE" : "START RALLY",
      kControlStateNormal);
  control_add_action(*rallyButton_, this, &CareerEventScreen::startRallyEvent);
  addSubview(rallyButton_);

  const Json* board =
      json_member(TDPlayer::currentPlayer().leaderboard_setup(), career_text(*event_, "event_key"));
  // An event without a leaderboard gets no button, and leaderboardButton_ stays null.
  if (!board || board->is_null()) return;
  const float s = TorvandaController::iphone_scale();
  leaderboardButton_ = std::make_shared<TDBlurredButton>(rect_make(0, 0, 80 * s, 44 * s));
  leaderboardButton_->setLight(true);
  leaderboardButton_->setImage(template_named("icon_leaderboard"), kControlStateNormal);
  leaderboardButton_->setImageEdgeInsets({10 * s, 10 * s, 10 * s, 10 * s});
  leaderboardButton_->setTintColor(Color::white(1, 1));
  // The button is 80 * s wide, so a centre 50 * s left of the rally button leaves a gap of 10 * s
  // between them.
  leaderboardButton_->setCenter({rallyButton_->frame().minX() - 50 * s, rallyButton_->center().y});
  leaderboardButton_->setHighlighted(false);
  if (leaderboardButton_->bgView()) gui.addRoudedCornersToView(*leaderboardButton_->bgView(), 5 * s);
  control_add_action(*leaderboardButton_, this, &CareerEventScreen::showLeaderboard);
  addSubview(leaderboardButton_);
}

void CareerEventScreen::show() {
  TDScreen::show();
  LOG("career event screen %s shown", career_text(*event_, "event_key").c_str());
  shell_answer(&AppShell::hideTransition);
  sound_begin_music_cue(kCareerMusicCue);
}

// Another rally in progress leads to a question and nothing else; the answer comes back through
// the alert's delegate methods. Otherwise the stage in progress is resumed, or the first one
// started. An event without stages does nothing.
void CareerEventScreen::startRallyEvent() {
  TDPlayer& player = TDPlayer::currentPlayer();
  const std::optional<std::string> inProgress = player.getRallyEventInProgress();
  if (inProgress && *inProgress != career_text(*event_, "event_key")) {
    const Json* other = TDCareer::career().event(*inProgress);
    // An event the career does not know is named by its key in the question.
    const std::string title = other ? career_text(*other, "title") : *inProgress;
    auto alert = std::make_shared<TDAlert>(TDAlert::Content{
        .message = utils_format_string("Do you wish to quit %s in progress and start this rally instead?",
                                       title.c_str()),
        .caption = text_uppercase("Another rally in progress"),
        .cancelLabel = "NO",
        .confirmLabel = "YES",
        .figure = kManagerFigure});
    // The delegate is passed weakly, so an open alert does not keep the screen alive.
    shell_answer(&AppShell::showAlertViewWithDelegate, alert,
                 std::weak_ptr<TDAlertDelegate>(std::static_pointer_cast<TDAlertDelegate>(self())));
    return;
  }
  const Json* stage = nullptr;
  // A rally in progress is this event by now, since another one has returned above. The stage key
  // is therefore looked up among this event's own stages.
  if (const std::optional<std::string> stageKey = player.getRallyStageInProgress(); inProgress && stageKey) {
    const Json* stages = json_member(*event_, "stages");
    stage = stages ? json_member(*stages, *stageKey) : nullptr;
  }
  // A stage in progress that this event does not hold starts the rally from its beginning.
  if ((!stage || !stage->is_object()) && !stages_.empty()) stage = &stages_.front();
  if (stage) startStage(*stage);
}

void CareerEventScreen::goToGarage(const Json& options) {
  shell_answer(&AppShell::showGarageWithOptions, Json{{"race_options", options}});
}

// Differs from startSingleRace only in the race type handed to the options.
void CareerEventScreen::startStage(const Json& stage) {
  goToGarage(career_stage_race_options(stage, kRallyStageRace));
}

void CareerEventScreen::startSingleRace(const Json& stage) {
  goToGarage(career_stage_race_options(stage, kSingleRace));
}

void CareerEventScreen::showLeaderboard() {
  // Looked up again at the press instead of keeping the pointer found while the button was built.
  const Json* board =
      json_member(TDPlayer::currentPlayer().leaderboard_setup(), career_text(*event_, "event_key"));
  if (board) shell_answer(&AppShell::showLeaderboard, *board, *event_);
}

// Both the cell's press and the list's own selection arrive here. An index outside stages_ is
// ignored.
void CareerEventScreen::didSelectStage(int item) {
  if (item < 0 || static_cast<size_t>(item) >= stages_.size()) return;
  const Json& stage = stages_[static_cast<size_t>(item)];
  if (TDPlayer::currentPlayer().isStageUnlocked(career_text(stage, "stage_key"))) {
    startSingleRace(stage);
    return;
  }
  auto alert = std::make_shared<TDAlert>(
      TDAlert::Content{.message = "Single race option be enabled once you complete this rally.",
                       .caption = "Single race not available",
                       .cancelLabel = "OK",
                       .figure = kManagerFigure});
  shell_answer(&AppShell::showAlertView, std::static_pointer_cast<TDAlert>(alert), 0);
}

void CareerEventScreen::alertConfirmed(TDAlert& /*alert*/) {
  shell_answer(&AppShell::alertHidden);
  // Must come before startRallyEvent, which would otherwise find the same rally still in progress
  // and ask again.
  TDPlayer::currentPlayer().quitRallyInProgress();
  startRallyEvent();
}

void CareerEventScreen::alertDismissed(TDAlert& /*alert*/) { shell_answer(&AppShell::alertHidden); }

std::shared_ptr<View> CareerEventScreen::preferredFocusedView() { return rallyButton_; }

int CareerEventScreen::numberOfItemsInSection(ListView& /*list*/, int /*section*/) {
  return static_cast<int>(stages_.size());
}

std::shared_ptr<ListCell> CareerEventScreen::cellForItemAtIndexPath(ListView& list, IndexPath path) {
  auto cell = list.dequeueReusableCell<CareerEventScreenCell>(CareerEventScreenCell::kReuseIdentifier);
  const std::weak_ptr<CareerEventScreen> weak = self();
  const int item = path.item;
  // The cell belongs to the list and the list to the screen, so a strong pointer here would close
  // a cycle and keep all three alive. A reused cell gets a new callback with its new index.
  cell->setOnPress([weak, item] {
    if (auto screen = weak.lock()) screen->didSelectStage(item);
  });
  if (static_cast<size_t>(item) < stages_.size()) cell->setStage(stages_[static_cast<size_t>(item)]);
  return cell;
}

void CareerEventScreen::didSelectItemAtIndexPath(ListView& /*list*/, IndexPath path) {
  didSelectStage(path.item);
}
