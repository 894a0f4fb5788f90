/*
 * Shows a downloaded track before a single race and keeps its opponent table current. The setters
 * only copy JSON; update reads the copies, connects the table to this view, subscribes to the two
 * time notifications and fills the panels. Each notification leads to updateOpponents, which asks
 * the delegate for a new list, stores it and reloads the table. The table then calls back for the
 * row count, heights and cells, and these read the stored list. Starting and going back both end
 * the subscription before they hand control on.
 */
#include "app/prerace/user_track_pre_race_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/player/player_json.h"
#include "app/player/race_times_loader.h"
#include "app/player/td_player.h"
#include "app/prerace/race_options_alert.h"
#include "app/prerace/rally_racer_look.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/files.h"
#include "common/utils/json.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/notification_center.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/ui_image.h"

namespace {

constexpr double kFadeDelay = 0.4;
constexpr double kFadeSeconds = 0.3;
// One unit more than the 25 of a cell's strip, which leaves a narrow gap between rows.
constexpr float kRowHeight = 26;
const Color kCrownTint = colorWithHex(0xFFC514);

// The flag of a country code the country table knows; null for anything else.
std::shared_ptr<UIImage> known_flag(const std::string& country) {
  std::string code = country;
  // The ISO table holds upper-case codes, so "de" is looked up as "DE"; rally_flag_image lowers it
  // again for the picture's name.
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<std::string> codes = Locale::isoCountryCodes();
  if (code.size() != 2 || std::find(codes.begin(), codes.end(), code) == codes.end()) return nullptr;
  return rally_flag_image(code);
}

// A friend's picture: only a file of the caches folder, read by its key there.
std::shared_ptr<UIImage> cached_friend_photo(const Json& opponent) {
  const std::string key = json_id_text_of(opponent, "cached_image_key");
  const std::string path = json_id_text_of(opponent, "image_path");
  // The path in the entry must be the very one its key leads to. An entry without either, or whose
  // two disagree, gets no picture.
  if (key.empty() || path.empty() || utils_cache_path(key) != path) return nullptr;
  return UIImage::imageFromCaches(key);
}

std::shared_ptr<UIImage> template_icon(const std::string& name) {
  std::shared_ptr<UIImage> image = TDImage::imageNamed(name);
  // Template mode draws only the picture's shape, in the tint colour of the view that shows it, as
  // the crown needs.
  return image ? image->imageWithRenderingMode(ImageRenderingMode::Template) : nullptr;
}

}  // namespace

RaceUGCPreRaceCell::RaceUGCPreRaceCell() : ips_(TorvandaController::iphone_scale()) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float i = ips_;
  setBackgroundColor(Color::clear());
  // The strip starts with no width, since the table's width is known only when setOpponent fills
  // the row.
  v_ = std::make_shared<View>(rect_make(0, 0, 0, 25 * i));
  v_->setBackgroundColor(Color::white(0.5f, 0.5f));
  gui.addRoudedCornersToView(*v_, 3 * i);
  addSubview(v_);
  kot_ = std::make_shared<ImageView>(rect_make(5 * i, 0, 25 * i, 25 * i));
  kot_->setImage(template_icon("event_icon_crown"));
  kot_->setTintColor(kCrownTint);
  kot_->setHidden(true);
  flag_ = std::make_shared<ImageView>(rect_make(35 * i, 2 * i, 30 * i, 20 * i));
  // Shares its left edge with the flag, so setOpponent must leave only one of the two visible.
  photo_ = std::make_shared<ImageView>(rect_make(35 * i, 0, 25 * i, 25 * i));
  photo_->setContentMode(ContentMode::ScaleAspectFill);
  photo_->setClipsToBounds(true);
  nameLabel_ = gui.labelWithFrame(rect_make(68 * i, 0, 130 * i, 25 * i), 1, static_cast<int>(12 * i),
                                  Color::white(1, 1), 0);
  nameLabel_->setAdjustsFontSizeToFitWidth(true);
  timeLabel_ = gui.labelWithFrame(rect_make(200 * i, 0, 60 * i, 25 * i), 3, static_cast<int>(12 * i),
                                  Color::white(1, 1), 0);
  timeLabel_->setTextAlignment(TextAlignment::Right);
  for (const std::shared_ptr<View>& child :
       std::initializer_list<std::shared_ptr<View>>{kot_, flag_, photo_, nameLabel_, timeLabel_})
    v_->addSubview(child);
}

// Cells are reused for other rows, so whatever one kind of row changes must be set again here for
// the others. The crown follows the index alone: no times are compared, and the list's order
// decides who gets it.
void RaceUGCPreRaceCell::setOpponent(const Json& opponent, float width, int index) {
  kot_->setHidden(index != 0);
  Rect strip = v_->frame();
  strip.size.width = width;
  v_->setFrame(strip);
  const float timeWidth = timeLabel_->frame().size.width;
  // Keeps the time's right edge 10 points inside the strip. With a width of 300 and a label of 60
  // the centre is at 260, so the label runs from 230 to 290.
  timeLabel_->setCenter({std::trunc(width - 10 - timeWidth / 2), timeLabel_->center().y});
  // Back to the flag layout without a photo, in case the cell last showed the author or a friend.
  // The flag's picture is replaced in each branch that leaves it visible.
  photo_->setHidden(true);
  photo_->setImage(nullptr);
  flag_->setHidden(false);
  // The order of the tests decides for entries that match more than one: the player comes before
  // the author, and the author before a friend.
  if (json_int32(json_member(opponent, "is_player")) != 0) {
    const TDPlayer& player = TDPlayer::currentPlayer();
    nameLabel_->setText(player.alias().value_or("") + " (PB)");
    flag_->setImage(known_flag(player.country().value_or("")));
  } else {
    nameLabel_->setText(json_id_text_of(opponent, "alias"));
    if (json_id_text_of(opponent, "type") == "author") {
      photo_->setHidden(false);
      flag_->setHidden(true);
      photo_->setImage(TDImage::imageNamed("icon_author"));
    } else if (json_int32(json_member(opponent, "is_friend")) != 0) {
      photo_->setHidden(false);
      flag_->setHidden(true);
      // Null when the photo isn't cached; the row then shows neither a photo nor a flag.
      photo_->setImage(cached_friend_photo(opponent));
    } else {
      flag_->setImage(known_flag(json_id_text_of(opponent, "country")));
    }
  }
  timeLabel_->setText(utils_make_time_string(json_int32(json_member(opponent, "time"))));
}

// The opponents start as an empty array, so the table has zero rows until updateOpponents stores a
// list.
RaceUGCPreRaceView::RaceUGCPreRaceView(const Rect& frame)
    : PreRaceLayout(frame),
      track_(std::make_unique<Json>(Json::object())),
      trackDict_(std::make_unique<Json>(Json::object())),
      opponents_(std::make_unique<Json>(Json::array())) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = TorvandaController::iphone_scale();
  const float p = TorvandaController::ipad_scale();
  const float w = static_cast<float>(TorvandaController::w());
  const float W = frame.size.width;
  const float H = frame.size.height;
  const Color grey = Color::white(0.8f, 1);
  Rect tableFrame;
  if (isPhone()) {
    TDGUIHelper::styleLabel(*stageCaption_, 3, isSmallPhone() ? static_cast<int>(26 * s) : 30,
                            Color::white(1, 1), 3);
    const float top = 120 * s;
    // The small phone gives the opponents' names the wider panel.
    const float split = isSmallPhone() ? 0.4f * W : W / 2;
    // With W at 320, a small phone gets a split at 128 points and other phones one at 160. Both
    // panels begin below a header of 120 * s.
    previewContainer_->setFrame(rect_make(0, top, split, H - top));
    tableContainer_->setFrame(rect_make(split + 1, top, W - split, H - top));
    const float pw = split;
    const float ph = H - top;
    previewView_->setFrame(rect_make(10, 35, pw - 15 * s, ph - 40 * s));
    flag_->setFrame(rect_make(15 * s, 10 * s, 30 * s, 20 * s));
    locationLabel_->setFrame(rect_make(50 * s, 10 * s * s, 200 * s, 15 * s));
    TDGUIHelper::styleLabel(*locationLabel_, 2, static_cast<int>(11 * s), grey, 0);
    infoLabel_->setFrame(rect_make(10 * s, ph - 20, pw - 20 * s, 15));
    tableCaption_->setFrame(rect_make(15 * s, 15 * s, 170 * s, 20 * s));
    tableFrame = rect_make(10 * s, 50 * s, (W - split) - 20 * s, ph - 50 * s);
    auto button = gui.buttonWithStyle(1, 0.6f * s, 140 * s);
    // Here the width scales too: 70 * s is half of the button's 140 * s, and 15 * s is the margin
    // to the screen's edge.
    button->setCenter({w - 15 * s - 70 * s, 80 * s});
    startButton_->setFrame(button->frame());
    startButton_->setTransform(button->transform());
    startButton_->setCenter(button->center());
  } else {
    const float pw = previewContainer_->bounds().size.width;
    const float ph = previewContainer_->bounds().size.height;
    locationLabel_->setFrame(rect_make(70 * p, 30 * p, 300 * p, 30 * p));
    tableFrame = rect_make(30 * p, 70 * p, pw - 50 * p, ph - 50 * p);
  }
  infoLabel_->setTextAlignment(TextAlignment::Right);
  tableCaption_->setText("OPPONENTS");

  table_ = std::make_shared<ListView>(tableFrame);
  table_->setBackgroundColor(Color::clear());
  table_->setSeparatorColor(Color::clear());
  // The identifier must be the one that cellForItemAtIndexPath dequeues with, or the table can't
  // tell which class to create.
  table_->registerCellClass<RaceUGCPreRaceCell>(RaceUGCPreRaceCell::kReuseIdentifier);
  tableContainer_->addSubview(table_);

  // Read only now, because the phone branch above has changed the panel's frame. The button's
  // right edge ends 4 * s inside it.
  const float panelWidth = previewContainer_->bounds().size.width;
  optionsButton_ = std::make_shared<TDBlurredButton>(rect_make(panelWidth - 40 * s, 5 * s, 36 * s, 36 * s));
  optionsButton_->setLight(true);
  optionsButton_->setHighlighted(false);
  optionsButton_->setImageEdgeInsets({5 * s, 5 * s, 5 * s, 5 * s});
  optionsButton_->setImage(template_icon("race_weather_icon"), kControlStateNormal);
  if (optionsButton_->bgView()) gui.addRoudedCornersToView(*optionsButton_->bgView(), 5 * s);
  // The lambda holds a plain this, so the button must not be kept and pressed after this view is
  // gone.
  optionsButton_->addTarget(
      {}, [this](Control&) { showOptions(); }, kControlEventTouchUpInside);
  previewContainer_->addSubview(optionsButton_);
}

RaceUGCPreRaceView::~RaceUGCPreRaceView() {
  NotificationCenter::defaultCenter().removeObserver(weak_from_this());
}

void RaceUGCPreRaceView::setTrack(const Json& track) { *track_ = track; }

void RaceUGCPreRaceView::setTrackDict(const Json& trackDict) { *trackDict_ = trackDict; }

void RaceUGCPreRaceView::observeTimes() {
  NotificationCenter& center = NotificationCenter::defaultCenter();
  // The callbacks hold the view weakly: the subscription doesn't keep it alive, and a notification
  // that comes after its end does nothing.
  const std::weak_ptr<View> weak = weak_from_this();
  // Update may run more than once. Dropping the earlier registrations first keeps one notification
  // from reloading the table several times.
  stopObservingTimes();
  for (const char* name : {kServerLiveTimesLoadedNotification, kServerFriendsTimesLoadedNotification}) {
    center.addObserver(weak, name, nullptr, [weak](const Notification&) {
      if (auto self = std::static_pointer_cast<RaceUGCPreRaceView>(weak.lock())) self->updateOpponents();
    });
  }
}

void RaceUGCPreRaceView::stopObservingTimes() {
  NotificationCenter::defaultCenter().removeObserver(weak_from_this());
}

void RaceUGCPreRaceView::update() {
  // The view must already be owned by a shared_ptr, or shared_from_this throws. That is why the
  // table is connected here and not in the constructor.
  const auto self = std::static_pointer_cast<RaceUGCPreRaceView>(shared_from_this());
  table_->setDataSource(std::static_pointer_cast<ListViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ListViewDelegate>(self));
  observeTimes();

  const Json* document = json_member(*track_, "track_data");
  const Json* metadata = json_member(*track_, "metadata");
  // Stands in for missing metadata, so that city and country can be read without further checks.
  const Json none = Json::object();
  const std::string theme = document ? textOf(*document, "theme") : "";
  const ThemeColors& colors = TDGUIHelper::sharedInstance().colorsForThemeKey(theme);
  stageNumber_->setBackgroundColor(colors.titleBgColor);
  tableCaption_->setTextColor(colors.titleBgColor);
  previewContainer_->setAlpha(1);
  tableContainer_->setAlpha(1);
  eventCaption_->setText("SINGLE RACE");
  const std::string author = textOf(*trackDict_, "author");
  stageNumber_->setText(author.empty() ? "" : "Author: " + author);
  stageCaption_->setText(textOf(*trackDict_, "title"));
  const std::string country = textOf(metadata ? *metadata : none, "country");
  // A country the table doesn't know clears the flag, but its text is still passed on to the
  // location label.
  flag_->setImage(known_flag(country));
  locationLabel_->setText(placeText(textOf(metadata ? *metadata : none, "city"), country));
  const Json* length = metadata ? json_member(*metadata, "length") : nullptr;
  // The length is divided by 1000, so 5400 is passed on as 5.4. A missing length or one that isn't
  // a number counts as 0.
  fillLengthAndOutline(length && length->is_number() ? length->get<double>() / 1000 : 0.0,
                       document ? json_member(*document, "road") : nullptr, theme);
  fitCaptions();
  // Shows what the delegate has at this moment; times that arrive later come in through the
  // observers.
  updateOpponents();
}

void RaceUGCPreRaceView::show() {
  fadeInStart(kFadeDelay, kFadeSeconds, {previewContainer_, tableContainer_, startButton_});
  turnPanelsIn();
}

void RaceUGCPreRaceView::updateOpponents() {
  const auto delegate = delegate_.lock();
  // Without a delegate, or when its answer isn't an array, the list becomes an empty array,
  // because the row methods count it and index it by position.
  Json list = delegate ? delegate->UGCRaceGetOpponents() : Json::array();
  *opponents_ = list.is_array() ? std::move(list) : Json::array();
  // Must follow the assignment, since the table's callbacks read the stored list.
  table_->reloadData();
}

void RaceUGCPreRaceView::showOptions() {
  TorvandaController* root = TorvandaController::sharedInstance();
  if (!root) return;
  auto alert = std::make_shared<RaceOptionsAlert>(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                                                            static_cast<float>(TorvandaController::h())));
  root->showAlert(alert, TorvandaController::kAlertNone);
}

void RaceUGCPreRaceView::startRace() {
  // Keeps the view alive through the steps below, as leaving the superview may release its last
  // other owner.
  const auto keep = shared_from_this();
  // Both kinds of listening end before the view is taken down, so neither new times nor a back
  // press act on it once the race starts.
  stopObservingTimes();
  stopListeningForBack();
  removeFromSuperview();
  if (auto delegate = delegate_.lock()) delegate->UGCRaceViewStartRace();
}

void RaceUGCPreRaceView::back() {
  LOG("back");
  TorvandaController* root = TorvandaController::sharedInstance();
  // Leaves before anything is stopped, so a back press ignored during a transition keeps the table
  // updating and can be repeated.
  if (!root || root->transitionActive()) return;
  stopObservingTimes();
  stopListeningForBack();
  root->closeRace();
}

int RaceUGCPreRaceView::numberOfItemsInSection(ListView&, int) {
  // Eight entries give five rows and three give three. The first ones in the delegate's order are
  // kept; nothing is sorted here.
  return std::min(static_cast<int>(opponents_->size()), kMaxRows);
}

std::shared_ptr<ListCell> RaceUGCPreRaceView::cellForItemAtIndexPath(ListView& list, IndexPath path) {
  auto cell = list.dequeueReusableCell<RaceUGCPreRaceCell>(RaceUGCPreRaceCell::kReuseIdentifier);
  // The index is in range because the row count never exceeds the list's size. The table's current
  // width is passed on each time, so a reused cell fits it.
  cell->setOpponent((*opponents_)[static_cast<size_t>(path.item)], list.bounds().size.width, path.item);
  return cell;
}

float RaceUGCPreRaceView::heightForRowAtIndexPath(ListView&, IndexPath) {
  return kRowHeight * TorvandaController::iphone_scale();
}
