/*
 * Shows one of the player's own tracks with its title, location, type, data and road preview, and
 * lets the player change, edit, test, publish or delete it. trackInfo_ is the working copy shared
 * by the methods; show and write refill it from the local database through reloadRow. A change
 * goes from a field, picker or alert to write, and the display is then refreshed from the reloaded
 * row. Callbacks from fields, buttons, picker and alerts are tied to the alive_ token and not to
 * ownership of the screen. The screen is built once from the track's theme, and show must run
 * before the fields hold values.
 */
#include "app/editor/editor_detail_screen.h"

#include <cmath>

#include "app/editor/publish_alert.h"
#include "app/online/track_info.h"
#include "app/player/database.h"
#include "app/player/player_json.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/theme_colors.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_padded_label.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/track_document/track_document.h"
#include "common/utils/device.h"
#include "common/utils/json.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"
#include "ui/graphics_context.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/ui_image.h"

namespace {

constexpr int kBuildStyle = 1;
constexpr float kFieldTextInset = 10;
constexpr float kFieldCaps = 15;
constexpr double kToolbarSlideSeconds = 0.3;
constexpr int kEditorSavedTrack = 3;
constexpr int kEditorTestRace = 1;
constexpr int kTestRaceBackToPreviousScreen = 5;

struct DetailLook {
  const char* background;
  int colors;
  const char* toolbar;
};

// Theme 3 has its own background and colours but shares the forest toolbar. A number other than 2
// or 3 takes the forest look, so each track gets a complete set of images.
DetailLook look_of_theme(const Json* theme) {
  switch (track_info_theme_number(theme)) {
    case 2:
      return {"track_detail_bg_winter", 2, "track_detail_bar_winter"};
    case 3:
      return {"track_detail_bg_outback", 3, "track_detail_bar_forest"};
    default:
      return {"track_detail_bg_forest", 1, "track_detail_bar_forest"};
  }
}

std::string text_of(const Json& row, const char* key) {
  return json_text(json_member(row, key)).value_or("");
}

// A missing or non-numeric value counts as 0, which showLocationPicker relies on to recognise a
// track without coordinates.
double number_of(const Json& row, const char* key) {
  const Json* value = json_member(row, key);
  return value && value->is_number() ? value->get<double>() : 0.0;
}

}  // namespace

EDSTextField::EDSTextField(const Rect& frame, std::shared_ptr<UIImage> background)
    : TextField(frame), background_(std::move(background)) {}

// Moves the text 10 units right and takes the same amount off the width, so the right edge stays
// where it was: an area 150 wide becomes 140. The width stops at 0 for a field narrower than the
// inset.
Rect EDSTextField::textRectForBounds(const Rect& bounds) const {
  Rect area = TextField::textRectForBounds(bounds);
  area.origin.x += kFieldTextInset;
  area.size.width = std::max(area.size.width - kFieldTextInset, 0.0f);
  return area;
}

// The background goes first so that the text is drawn over it. Without an image the field draws as
// a plain text field.
void EDSTextField::drawRect(GraphicsContext& context, const Rect& rect) {
  if (background_) context.drawImage(*background_, bounds());
  TextField::drawRect(context, rect);
}

// A track that is not a JSON object is replaced by an empty object, so later member lookups and
// assignments have an object to work on. The look is chosen from the theme given here; a later
// reloadRow does not change the background, colours or toolbar.
EditorDetailScreen::EditorDetailScreen(const Json& track)
    : TDScreen(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                         static_cast<float>(TorvandaController::h()))),
      trackInfo_(std::make_unique<Json>(track.is_object() ? track : Json::object())),
      ips_(TorvandaController::iphone_scale()) {
  setScreenId(kScreenId);
  const DetailLook look = look_of_theme(json_member(*trackInfo_, "theme"));
  background_ = std::make_shared<ImageView>(bounds());
  background_->setImage(TDImage::imageNamed(look.background, "jpg"));
  addSubview(background_);
  const ThemeColors& colors = TDGUIHelper::sharedInstance().colorsForTheme(look.colors);
  buildCaptions();
  buildFields();
  dataLabel_ = TDGUIHelper::sharedInstance().paddedLabelWithFrame(
      rect_make(145 * ips_, 175 * ips_, 150 * ips_, 65 * ips_), kMediumFont, static_cast<int>(13 * ips_),
      colors.rallyTextColor, 0);
  dataLabel_->setBackgroundColor(Color::rgba(0, 0, 0, 0.5f));
  dataLabel_->setLeftPadding(10 * ips_);
  dataLabel_->setNumberOfLines(0);
  addSubview(dataLabel_);
  buildPreview();
  // The toolbar is added last so that it lies above the other subviews when it slides in.
  buildToolbar();
}

EditorDetailScreen::~EditorDetailScreen() = default;

void EditorDetailScreen::buildCaptions() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const ThemeColors& colors = gui.colorsForTheme(look_of_theme(json_member(*trackInfo_, "theme")).colors);
  const float s = ips_;
  const struct {
    const char* text;
    float y;
  } rows[] = {{"TITLE", 60}, {"LOCATION", 108}, {"TYPE", 142}, {"DATA", 176}};
  for (const auto& row : rows) {
    std::shared_ptr<Label> caption =
        gui.labelWithFrame(rect_make(20 * s, row.y * s, 105 * s, 24 * s), kBoldFont, static_cast<int>(12 * s),
                           colors.rallyTextColor, 0);
    caption->setBackgroundColor(colors.rallyBgColor);
    caption->setText(row.text);
    const int width = static_cast<int>(105 * s);
    gui.updateLabelFrame(*caption, static_cast<int>(10 * s), width, width);
    // Centres are set from the width the label has after updateLabelFrame, which keeps the left
    // edges of the captions lined up at about 20 scaled units. Rounding down gives a whole
    // coordinate: at scale 1 a label 105 wide gets centre 72, not 72.5.
    caption->setCenter({std::floor(20 * s + caption->frame().size.width / 2), caption->center().y});
    addSubview(caption);
    captions_.push_back(caption);
  }
}

std::shared_ptr<EDSTextField> EditorDetailScreen::makeField(const Rect& frame, const UIFont& font) {
  std::shared_ptr<UIImage> background = TDImage::imageNamed("text_input_bg");
  // The 15-unit caps keep the corners of the image unstretched while its middle fills fields of
  // different sizes.
  if (background)
    background = background->resizableImageWithCapInsets({kFieldCaps, kFieldCaps, kFieldCaps, kFieldCaps});
  auto field = std::make_shared<EDSTextField>(frame, background);
  field->setFont(font);
  field->setTextColor(Color::white(1, 1));
  // This shared_ptr points at the screen but shares ownership of alive_ only. Holding it does not
  // keep the screen itself alive, and a weak copy expires together with the token. The picker and
  // alert delegates below are made the same way.
  field->setDelegate(std::shared_ptr<TextFieldDelegate>(alive_, static_cast<TextFieldDelegate*>(this)));
  addSubview(field);
  return field;
}

void EditorDetailScreen::buildFields() {
  const float s = ips_;
  titleInput_ = makeField(rect_make(145 * s, 59 * s, 270 * s, 40 * s),
                          UIFont::fontWithName("EtelkaMedium", std::floor(25 * s)));
  titleInput_->setReturnKeyType(ReturnKeyType::Done);
  titleInput_->setClearButtonMode(TextFieldViewMode::WhileEditing);
  titleInput_->setCharacterFilter(text_field_character_is_not_emoji);
  titleInput_->setMaximumLength(kTitleMaxLength);
  const UIFont small = UIFont::fontWithName("EtelkaText", std::floor(13 * s));
  // These two fields only display a value and take taps: textFieldShouldBeginEditing refuses them
  // the keyboard, so they need no filter or length limit.
  locationInput_ = makeField(rect_make(145 * s, 107 * s, 150 * s, 25 * s), small);
  typeInput_ = makeField(rect_make(145 * s, 141 * s, 150 * s, 25 * s), small);
}

void EditorDetailScreen::buildPreview() {
  const float s = ips_;
  const float w = bounds().size.width, h = bounds().size.height;
  const ThemeColors& colors =
      TDGUIHelper::sharedInstance().colorsForTheme(look_of_theme(json_member(*trackInfo_, "theme")).colors);
  if (is_phone()) {
    // The height ends the preview one scaled unit above the raised toolbar: at scale 1 on a screen
    // 320 high it spans 89 to 249 and the toolbar starts at 250. The tablet numbers below keep the
    // same distance, since 109 and 180 differ by 71 as 89 and 160 do.
    previewView_ = std::make_shared<PreviewView>(rect_make(300 * s, 89 * s, w - 305 * s, h - 160 * s));
    previewView_->setPadding(5 * s);
    previewView_->setLineWidth(3 * s);
    previewView_->setIconsScale(0.8f * s);
  } else {
    previewView_ = std::make_shared<PreviewView>(rect_make(305 * s, 109 * s, w - 305 * s, h - 180 * s));
    previewView_->setPadding(8 * s);
    previewView_->setLineWidth(4 * s);
  }
  previewView_->setStyle(1);
  previewView_->setRenderCheckpoints(false);
  previewView_->setLineColor(colors.titleTextColor);
  previewView_->setDelegate(this);
  addSubview(previewView_);
}

// Needs toolbar_ to exist already. The frame's vertical position is provisional, as buildToolbar
// centres the buttons once the height of the BUILD button is known. The action runs only while the
// alive_ token exists, so a late tap does not reach a destroyed screen.
std::shared_ptr<TDBlurredButton> EditorDetailScreen::makeToolbarButton(const Rect& frame,
                                                                       const std::string& title,
                                                                       void (EditorDetailScreen::*action)()) {
  const std::weak_ptr<int> owner = alive_;
  auto button = TDBlurredButton::titledButton(frame, title,
                                              UIFont::fontWithName("EtelkaText-Bold", std::floor(14 * ips_)),
                                              5 * ips_, false, [this, owner, action] {
                                                if (!owner.expired()) (this->*action)();
                                              });
  toolbar_->addSubview(button);
  return button;
}

void EditorDetailScreen::buildToolbar() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = ips_;
  const float w = bounds().size.width, h = bounds().size.height;
  // Starts just below the bottom edge, out of sight, so that the animation at the end can raise it
  // into view.
  toolbar_ = std::make_shared<View>(rect_make(0, h, w, 70 * s));
  auto bar = std::make_shared<ImageView>(rect_make(0, 0, w, 70 * s));
  bar->setImage(TDImage::imageNamed(look_of_theme(json_member(*trackInfo_, "theme")).toolbar));
  gui.addDropShadowToView(*bar, 4, 0.7f);
  toolbar_->addSubview(bar);
  addSubview(toolbar_);

  editButton_ = gui.buttonWithStyle(kBuildStyle, 0.6f * s, (isPhoneEarly ? 120 : 160) * s);
  editButton_->setTitle("BUILD", kControlStateNormal);
  const Size build = editButton_->bounds().size;
  // Leaves 10 scaled units below the BUILD button, and the other buttons share this centre line.
  // At scale 1 a button 40 high gets centre 40 and spans 20 to 60 of the 70-unit bar.
  const float centerY = std::floor(70 * s - build.height / 2 - 10 * s);
  editButton_->setCenter({std::floor(w - build.width / 2 - 10 * s), centerY});
  const std::weak_ptr<int> owner = alive_;
  editButton_->addTarget(
      alive_,
      [this, owner](Control&) {
        if (!owner.expired()) edit();
      },
      kControlEventTouchUpInside);
  toolbar_->addSubview(editButton_);

  testRaceButton_ =
      makeToolbarButton(rect_make(20 * s, 0, 100 * s, 44 * s), "TEST", &EditorDetailScreen::testRace);
  publishButton_ =
      makeToolbarButton(rect_make(125 * s, 0, 120 * s, 44 * s), "PUBLISH", &EditorDetailScreen::publish);
  trashButton_ =
      makeToolbarButton(rect_make(250 * s, 0, 60 * s, 44 * s), "", &EditorDetailScreen::deleteTrack);
  if (std::shared_ptr<UIImage> trash = TDImage::imageNamed("editor_icon_trash")) {
    // Template rendering makes the icon follow the button's tint instead of its own colours.
    trashButton_->setImage(trash->imageWithRenderingMode(ImageRenderingMode::Template), kControlStateNormal);
  }
  // The insets leave the icon an area of 18 by 24 scaled units inside the 60 by 44 button.
  trashButton_->setImageEdgeInsets({10 * s, 21 * s, 10 * s, 21 * s});
  for (const auto& button : {testRaceButton_, publishButton_, trashButton_}) {
    button->setCenter({std::floor(button->center().x), centerY});
  }

  // Raises the bar by its own height: at scale 1 on a screen 320 high the centre moves from 355 to
  // 285.
  View::animateWithDuration(kToolbarSlideSeconds, [this, h] {
    toolbar_->setCenter({toolbar_->center().x, h - toolbar_->bounds().size.height / 2});
  });
}

// Reads the row again on each show, so changes saved elsewhere since the last visit appear. The
// fields are filled only after reloadRow succeeds, because they all read trackInfo_.
void EditorDetailScreen::show() {
  TDScreen::show();
  shell_answer(&AppShell::hideTransition);
  shell_answer(&AppShell::showStatusBarAnimated, true);
  shell_answer(&AppShell::showStatusBarBack);
  if (!reloadRow()) {
    // Deleted meanwhile (another screen, another instance of the game): nothing left to show.
    LOG("own track %d is gone: back to the own-track browser", trackId());
    shell_answer(&AppShell::showEditorBrowser);
    return;
  }
  updateLocation();
  updateType();
  titleInput_->setText(text_of(*trackInfo_, "title"));
  // The length is scaled by a thousandth and rounded to one decimal, so 3456 shows as 3.5km.
  // lengthText_ has to be set before updatePreview, since previewViewAddMaterials puts it at the
  // head of its text.
  lengthText_ = utils_format_string("%.1fkm", number_of(*trackInfo_, "length") * 0.001);
  dataLabel_->setText(lengthText_);
  updatePreview();
}

// The id is kept only inside trackInfo_, so whatever replaces that object must carry the id along,
// or later reads, writes and deletions would address another row.
int EditorDetailScreen::trackId() const { return json_int32(json_member(*trackInfo_, "id")); }

// Builds the new row aside and replaces trackInfo_ only at the end, so a failed read leaves the
// old copy and its id usable. The stored track document is JSON text in "data"; its road and theme
// are lifted to the row's top level, where the preview and the publish alert's input carry them.
// If that text cannot be parsed, the row still counts as loaded, just without these additions.
bool EditorDetailScreen::reloadRow() {
  Json row = Database::sharedDatabase().getConstructionTrackForId(trackId());
  if (!row.is_object()) return false;
  const std::optional<Json> document = utils_json_from_string(text_of(row, "data"));
  if (document && document->is_object()) {
    if (const Json* road = json_member(*document, "road")) row["road_data"] = *road;
    if (const Json* theme = json_member(*document, "theme")) row["theme"] = *theme;
  }
  *trackInfo_ = std::move(row);
  return true;
}

// Takes only the columns to change. A successful write reloads the row, so callers can refresh
// their field from trackInfo_ straight afterwards; a failed one leaves trackInfo_ alone, and the
// same refresh then shows the former value.
bool EditorDetailScreen::write(const Json& values) {
  if (!Database::sharedDatabase().updateConstructionTrackWithId(trackId(), values)) {
    LOG("own track %d not written", trackId());
    return false;
  }
  reloadRow();
  return true;
}

void EditorDetailScreen::updatePreview() {
  const std::optional<Json> roads = track_info_roads(json_member(*trackInfo_, "road_data"));
  // Without readable roads the preview keeps what it last drew.
  if (!roads) return;
  previewView_->updateRoad(*roads, track_listing_theme_name(json_member(*trackInfo_, "theme")));
}

// Starts from lengthText_ and not from the label's current text, so repeated calls replace the
// earlier lines instead of piling up. With a length of 3.5km and two materials the label gets
// three lines.
void EditorDetailScreen::previewViewAddMaterials(const std::vector<std::string>& materials) {
  std::string text = lengthText_;
  for (const std::string& share : materials) text += "\n" + share;
  dataLabel_->setText(text);
}

void EditorDetailScreen::updateLocation() {
  const std::string city = text_of(*trackInfo_, "city");
  const std::string country = text_of(*trackInfo_, "country");
  // Both parts are needed: the city Oslo with country "no" shows as "Oslo, NO", while either one
  // alone shows kNoLocation.
  locationInput_->setText(city.empty() || country.empty()
                              ? kNoLocation
                              : utils_format_string("%s, %s", city.c_str(), text_uppercase(country).c_str()));
}

void EditorDetailScreen::updateType() {
  typeInput_->setText(track_type_name(json_int32(json_member(*trackInfo_, "type"))));
}

// Only the title may take the keyboard. Answering false for the other fields turns a tap on them
// into a button press.
bool EditorDetailScreen::textFieldShouldBeginEditing(TextField& field) {
  if (&field == titleInput_.get()) return true;
  // The other two fields only open their pickers, once the title's editing has ended (and saved it).
  titleInput_->resignFirstResponder();
  if (&field == locationInput_.get()) {
    showLocationPicker();
  } else if (&field == typeInput_.get()) {
    showTypeAlert();
  }
  return false;
}

void EditorDetailScreen::textFieldDidBeginEditing(TextField& field) {
  if (&field == titleInput_.get() && titleInput_->text() == kUntitled) titleInput_->setText("");
}

bool EditorDetailScreen::textFieldShouldReturn(TextField&) { return true; }

void EditorDetailScreen::textFieldDidEndEditing(TextField& field) {
  if (&field != titleInput_.get()) return;
  if (titleInput_->text().empty()) titleInput_->setText(kUntitled);
  const std::string title = titleInput_->text();
  // Skips the database when nothing changed. Tapping an untitled track's title and leaving it
  // again clears the text, restores kUntitled and ends here.
  if (title == text_of(*trackInfo_, "title")) return;
  (*trackInfo_)["title"] = title;
  // The working copy already holds the new title, so it stays as typed even if this write fails,
  // until a later reloadRow replaces the row.
  write({{"title", title}});
}

// The screen holds only a weak link, and a picker that has left its superview counts as closed
// even if something still owns it. That lets showLocationPicker open a fresh one.
std::shared_ptr<LocationPickerView> EditorDetailScreen::locationPicker() const {
  std::shared_ptr<LocationPickerView> picker = locationPicker_.lock();
  return picker && picker->superview() ? picker : nullptr;
}

void EditorDetailScreen::showLocationPicker() {
  if (locationPicker()) return;
  const float w = bounds().size.width, h = bounds().size.height;
  auto picker = std::make_shared<LocationPickerView>(rect_make(0, h, w, h));
  picker->setDelegate(
      std::shared_ptr<LocationPickerViewDelegate>(alive_, static_cast<LocationPickerViewDelegate*>(this)));
  locationPicker_ = picker;
  shell_answer(&AppShell::addAlert, std::shared_ptr<View>(picker));
  const float latitude = static_cast<float>(number_of(*trackInfo_, "latitude"));
  const float longitude = static_cast<float>(number_of(*trackInfo_, "longitude"));
  // Both coordinates must be 0 to count as unset. A place on the zero meridian, such as 51.5 and
  // 0, still opens the picker at its stored position.
  if (latitude == 0 && longitude == 0) {
    picker->show();
  } else {
    picker->showWithLatitude(latitude, longitude);
  }
}

void EditorDetailScreen::locationPickerDidChooseLocationAtLatitude(float latitude, float longitude,
                                                                   const std::string& country,
                                                                   const std::string& city) {
  // An empty city (no place found near the pin, or no answer yet) keeps the location unset.
  write({{"latitude", latitude}, {"longitude", longitude}, {"country", country}, {"city", city}});
  updateLocation();
}

void EditorDetailScreen::showTypeAlert() {
  // typeAlert_ stays set after the alert closes, so the superview tells whether it is still open;
  // testing the pointer alone would allow the alert only once.
  if (typeAlert_ && typeAlert_->superview()) return;
  typeAlert_ = std::make_shared<TrackTypeAlert>(json_int32(json_member(*trackInfo_, "type")));
  typeAlert_->setTypeDelegate(
      std::shared_ptr<TrackTypeAlertDelegate>(alive_, static_cast<TrackTypeAlertDelegate*>(this)));
  // Two links lead back to the screen: the type delegate receives the chosen type, and this one
  // hears of confirming or dismissing, as for the delete alert.
  shell_answer(&AppShell::showAlertViewWithDelegate, std::static_pointer_cast<TDAlert>(typeAlert_),
               std::weak_ptr<TDAlertDelegate>(
                   std::shared_ptr<TDAlertDelegate>(alive_, static_cast<TDAlertDelegate*>(this))));
}

void EditorDetailScreen::trackTypeAlertDidSelectType(int type) {
  // Writing comes first because updateType reads the type from the reloaded row and not from the
  // argument.
  write({{"type", type}});
  updateType();
}

void EditorDetailScreen::edit() {
  // Only the start type and the id are passed on, not this screen's copy of the row. What the
  // editor saves appears here through the reload in show.
  shell_answer(&AppShell::showEditorWithOptions, Json{{"start_type", kEditorSavedTrack}, {"id", trackId()}});
}

void EditorDetailScreen::testRace() {
  shell_answer(&AppShell::showGarageWithOptions, Json{{"race_options",
                                                       {{"race_type", kEditorTestRace},
                                                        {"on_close_action", kTestRaceBackToPreviousScreen},
                                                        {"id", trackId()}}}});
}

void EditorDetailScreen::publish() {
  // The alert is given the whole working row, including the road and theme that reloadRow lifted
  // out of the stored document. No delegate is passed, so alertConfirmed and alertDismissed have
  // no part in publishing through this call.
  shell_answer(&AppShell::showAlertView,
               std::static_pointer_cast<TDAlert>(std::make_shared<PublishAlert>(*trackInfo_)),
               PublishAlert::kActionPublishing);
}

void EditorDetailScreen::deleteTrack() {
  const std::string message =
      Bundle::mainBundle().localizedStringForKey("ReallyDeleteTrack", "", "EditorBrowser");
  auto alert = std::make_shared<TDAlert>(TDAlert::Content{.message = message,
                                                          .caption = "Really delete track?",
                                                          .cancelLabel = "Cancel",
                                                          .confirmLabel = "Delete",
                                                          .figure = 0,
                                                          .confirmType = 2});
  // Marks the coming confirmation as a deletion. The type alert reports to the same delegate
  // methods but leaves alertAction_ at 0, which is how alertConfirmed tells the two apart.
  alertAction_ = kActionDelete;
  shell_answer(&AppShell::showAlertViewWithDelegate, std::static_pointer_cast<TDAlert>(alert),
               std::weak_ptr<TDAlertDelegate>(
                   std::shared_ptr<TDAlertDelegate>(alive_, static_cast<TDAlertDelegate*>(this))));
}

// Deletes only when deleteTrack has set the action; confirming the type alert goes straight to the
// end. A successful deletion returns to the own-track browser, a failed one is logged and the
// screen stays. The shell is told that the alert is hidden in either case.
void EditorDetailScreen::alertConfirmed(TDAlert&) {
  if (alertAction_ == kActionDelete) {
    alertAction_ = 0;
    if (Database::sharedDatabase().deleteConstructionTrackWithId(trackId())) {
      shell_answer(&AppShell::showEditorBrowser);
    } else {
      LOG("own track %d not deleted", trackId());
    }
  }
  alertAction_ = 0;
  shell_answer(&AppShell::alertHidden);
}

void EditorDetailScreen::alertDismissed(TDAlert&) {
  // Forgets a cancelled deletion. Otherwise cancelling the delete alert and later confirming the
  // type alert would delete the track.
  alertAction_ = 0;
  shell_answer(&AppShell::alertHidden);
}
