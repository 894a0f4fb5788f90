/*
 * Builds the card of a career season once and refills it whenever a season is assigned. The
 * constructor lays out the phone or the tablet form, and setSeason then writes the texts, picture
 * and colours, so a card is blank until its first call. Locked and unlocked seasons use the same
 * views and differ in which of them are hidden. Size and shadow are left to the career_card
 * helpers, which the constructor, setHighlighted and prepareForReuse call on the same card and
 * picture.
 */
#include "app/career/career_screen_season_cell.h"

#include "app/career/career_card_focus.h"
#include "app/career/career_card_look.h"
#include "app/player/player_json.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_circle_progress_view.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr double kHighlightTime = 0.3;

// Index 0 falls to the default with the rookie picture, and so does any index outside 1 to 3, so
// the function never returns null.
const char* picture_for_season(int seasonIndex) {
  switch (seasonIndex) {
    case 1:
      return "season_cell_bg_amateur";
    case 2:
      return "season_cell_bg_pro";
    case 3:
      return "season_cell_bg_expert";
    default:
      return "season_cell_bg_rookie";
  }
}

}  // namespace

// Everything but the focus view goes into the card v_, so it scales with the card; the positions
// below are therefore in card coordinates, not cell coordinates. Only the tablet form creates
// detailsLabel_, and the other methods test that pointer before using it.
CareerScreenSeasonCell::CareerScreenSeasonCell(const Rect& frame)
    : ListCell(frame),
      tablet_(!career_phone_layout()),
      ips_(TorvandaController::iphone_scale()),
      ipds_(TorvandaController::ipad_scale()) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = ips_;
  const float d = ipds_;
  const Rect cardFrame = tablet_ ? rect_make(-20 * d, -12.5f * d, 430 * d, 265 * d)
                                 : rect_make(-14 * s, -16.5f * s, 174 * s, 212 * s);
  const float radius = tablet_ ? 15 * d : 10;
  const CareerCardFrame built = career_card_frame(*this, cardFrame, radius);
  v_ = built.card;
  bgContainer_ = built.container;
  bg_ = built.picture;
  stroke_ = built.stroke;

  const Color white = Color::white(1, 1);
  if (tablet_) {
    titleLabel_ =
        gui.labelWithFrame(rect_make(0, 25 * d, 150 * d, 50 * d), 3, static_cast<int>(38 * d), white, 0);
    seasonLabel_ =
        gui.labelWithFrame(rect_make(0, 78 * d, 80 * d, 26 * d), 3, static_cast<int>(16 * d), white, 0);
    detailsLabel_ = gui.labelWithFrame(rect_make(15 * d, 115 * d, 200 * d, 50 * d), 2, 14, white, 0);
    detailsLabel_->setNumberOfLines(2);
  } else {
    titleLabel_ =
        gui.labelWithFrame(rect_make(0, 12 * s, 80 * s, 26 * s), 3, static_cast<int>(20 * s), white, 0);
    seasonLabel_ =
        gui.labelWithFrame(rect_make(0, 40 * s, 60 * s, 20 * s), 3, static_cast<int>(14 * s), white, 0);
  }
  seasonLabel_->setText("SEASON");
  v_->addSubview(titleLabel_);
  v_->addSubview(seasonLabel_);
  if (detailsLabel_) v_->addSubview(detailsLabel_);

  // The lock, the ring and the percentage share this centre. With a scale of 1 it is (87, 125) on
  // a phone, from 174 / 2 and 70 + 110 / 2, and (335, 95) on a tablet, from 430 - 95.
  const float ring = tablet_ ? 120 * d : 110 * s;
  const Point centre = tablet_ ? Point{cardFrame.size.width - 95 * d, 95 * d}
                               : Point{cardFrame.size.width / 2, 70 * s + ring / 2};
  circle_ = std::make_shared<View>(rect_make(centre.x - ring / 2, centre.y - ring / 2, ring, ring));
  circle_->setUserInteractionEnabled(false);
  v_->addSubview(circle_);
  const float lockSide = tablet_ ? 55 * d : 50 * s;
  lock_ = std::make_shared<ImageView>(
      rect_make(centre.x - lockSide / 2, centre.y - lockSide / 2, lockSide, lockSide));
  std::shared_ptr<UIImage> lockImage = UIImage::imageNamed("event_icon_locked");
  // The tint set next colours only template images, hence the rendering mode; a picture that fails
  // to load leaves the lock view empty.
  lock_->setImage(lockImage ? lockImage->imageWithRenderingMode(ImageRenderingMode::Template) : nullptr);
  lock_->setTintColor(colorWithHex(tablet_ ? 0x838378 : 0x959595));
  v_->addSubview(lock_);
  // Takes the circle's frame unchanged, which works because both are subviews of v_.
  progressView_ = std::make_shared<TDCircleProgressView>(circle_->frame());
  progressView_->setLineWidth(tablet_ ? 10 : 6 * s);
  progressView_->setRenderFullInversed(false);
  v_->addSubview(progressView_);

  const float unit = tablet_ ? d : s;
  const float labelHeight = (tablet_ ? 40 : 28) * unit;
  progressLabel_ = gui.labelWithFrame(
      rect_make(centre.x - ring / 2, centre.y - 5 * unit - labelHeight / 2, ring, labelHeight), 3,
      static_cast<int>((tablet_ ? 35 : 25) * unit), white, 0);
  progressLabel_->setTextAlignment(TextAlignment::Center);
  progressLabel_->setAdjustsFontSizeToFitWidth(tablet_);
  v_->addSubview(progressLabel_);
  const float captionHeight = 16 * unit;
  progressCaption_ = gui.labelWithFrame(
      rect_make(centre.x - ring / 2, centre.y + (tablet_ ? 20 : 15) * unit - captionHeight / 2, ring,
                captionHeight),
      1, static_cast<int>((tablet_ ? 13 : 11) * unit), white, 0);
  progressCaption_->setTextAlignment(TextAlignment::Center);
  progressCaption_->setText("COMPLETED");
  v_->addSubview(progressCaption_);

  focus_ = std::make_shared<CareerCardFocus>(cardFrame);
  // Focus takes the same path as a touch highlight, so the card grows and shrinks in one way for
  // both.
  focus_->setOnFocusChange([this](bool focused) { setHighlighted(focused); });
  addSubview(focus_);
  // Comes last so that a new card starts at its resting size and shadow, the state setHighlighted
  // animates away from.
  career_card_rest(*v_, *bg_, kCareerCardRestShadow * ipds_);
}

void CareerScreenSeasonCell::setOnPress(std::function<void()> action) {
  focus_->setOnPress(std::move(action));
}

// Writes every part that depends on the season, since a reused card still holds the previous one.
// The colours are read first because the labels, stars, ring and stroke below all take them from
// the members.
void CareerScreenSeasonCell::setSeason(const Json& season) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const int seasonIndex = json_int32(json_member(season, "season_index"));
  bg_->setImage(TDImage::imageNamed(picture_for_season(seasonIndex), "jpg"));
  primaryColor_ = gui.primaryColorForSeason(seasonIndex);
  secondaryColor_ = gui.secondaryColorForSeason(seasonIndex);

  for (Label* label : {seasonLabel_.get(), titleLabel_.get()}) {
    label->setTextColor(secondaryColor_);
    label->setBackgroundColor(primaryColor_);
  }
  titleLabel_->setText(text_uppercase(json_text(json_member(season, "title")).value_or("")));
  if (detailsLabel_) detailsLabel_->setTextColor(primaryColor_);
  gui.updateLabelFrame(*titleLabel_, static_cast<int>(5 * ips_), static_cast<int>(50 * ips_));
  gui.updateLabelFrame(*seasonLabel_, static_cast<int>(5 * ips_), static_cast<int>(30 * ips_));

  const bool unlocked = career_flag(season, "unlocked");
  // Both branches are set each time, as the card may last have shown a season in the other state.
  circle_->setHidden(unlocked);
  lock_->setHidden(unlocked);
  progressView_->setHidden(!unlocked);
  progressLabel_->setHidden(!unlocked);
  progressCaption_->setHidden(!unlocked);

  const Json* events = json_member(season, "events");
  if (detailsLabel_) {
    // The line break fills the two lines the label allows: 5 events and a stage_count of 24 give
    // "5 RALLIES" over "24 STAGES". A missing or non-array "events" counts as 0.
    detailsLabel_->setText(utils_format_string(
        "%d RALLIES\n%d STAGES", events && events->is_array() ? static_cast<int>(events->size()) : 0,
        json_int32(json_member(season, "stage_count"))));
  }
  // The index starts at 0, so the first season gets one star and the fourth gets four. Must follow
  // the colour assignment, as the stars are tinted with primaryColor_.
  placeStars(seasonIndex + 1);

  const Json* completionValue = json_member(season, "completion");
  const float completion =
      completionValue && completionValue->is_number() ? completionValue->get<float>() : 0;
  // Clears the previous season's value first; a locked season then stays at 0 behind its hidden
  // ring, and only an unlocked one gets colours and its own completion.
  progressView_->setProgress(0);
  if (unlocked) {
    progressView_->setColor(primaryColor_);
    Color faint = primaryColor_;
    faint.a = 0.4f;
    progressView_->setBgColor(faint);
    progressView_->setProgress(completion);
  }
  // Completion is a fraction and the cast cuts off the decimals: 0.756 shows "75%", and 0.999
  // shows "99%", so an almost finished season does not read as complete.
  progressLabel_->setText(utils_format_string("%d%%", static_cast<int>(completion * 100)));
  progressLabel_->setTextColor(primaryColor_);
  Color caption = primaryColor_;
  caption.a = 0.7f;
  progressCaption_->setTextColor(caption);
  gui.addStrokeToView(*stroke_, tablet_ ? 8 * ipds_ : 4 * ips_, primaryColor_);
}

// Replaces the whole row of stars, taking the old ones off the card before dropping them, as the
// card would otherwise keep showing them. A count of 0 or less leaves none.
void CareerScreenSeasonCell::placeStars(int count) {
  for (const auto& star : stars_) star->removeFromSuperview();
  stars_.clear();
  std::shared_ptr<UIImage> image = UIImage::imageNamed("icon_star");
  if (image) image = image->imageWithRenderingMode(ImageRenderingMode::Template);
  const float side = tablet_ ? 24 * ipds_ : 16 * ips_;
  const float step = tablet_ ? 30 : 24 * ips_;
  const Rect card = v_->bounds();
  for (int i = 0; i < count; ++i) {
    auto star = std::make_shared<ImageView>(rect_make(0, 0, side, side));
    star->setImage(image);
    star->setTintColor(primaryColor_);
    // Counts leftward from the right edge, with each centre on the card's bottom edge so that the
    // star straddles it. On a phone with a scale of 1 the card is 174 wide and the step 24, so the
    // centres lie at 150, 126 and 102.
    star->setCenter({card.maxX() - step - static_cast<float>(i) * step, card.maxY()});
    v_->addSubview(star);
    stars_.push_back(star);
  }
}

void CareerScreenSeasonCell::setHighlighted(bool highlighted) {
  // Touch and focus can both report the same state; returning here keeps a repeat from starting
  // the animation again. The test must precede the base call, which takes over the new state.
  if (highlighted == isHighlighted()) return;
  ListCell::setHighlighted(highlighted);
  career_card_highlight(*v_, *bg_, highlighted, kHighlightTime, kCareerCardRestShadow * ipds_);
}

void CareerScreenSeasonCell::prepareForReuse() {
  // Running animations go first, so that a half-finished growth does not carry on over the resting
  // state set next. Texts, stars and colours stay until setSeason replaces them.
  v_->removeAllAnimations();
  career_card_rest(*v_, *bg_, kCareerCardRestShadow * ipds_);
}
