/*
 * Lays out a card from a fixed table of texts, looked up by ControlType, in sizes scaled by the
 * screen's unit. The constructor places title, tag, picture and description for the normal case.
 * Only for an unavailable scheme does placeUnavailableNote then rearrange the lower part, working
 * from the frames already set, so it has to run after the texts are in place. The card ends up
 * transparent, and its owner fades it in.
 */
#include "app/options/controls/pick_controls_item.h"

#include <algorithm>

#include "app/options/controls/scheme_availability.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "common/utils/device.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"
#include "ui/ui_image.h"

namespace {

struct CardText {
  const char* title;
  const char* tag;
  const char* picture;
  const char* description;
};

// By ControlType 0 to 3; the wheel is chosen later in the options.
constexpr CardText kCards[] = {
    {"Traditional", "for skilled players", "options_layout_classic",
     "Directions on left thumb, throttle and brake on right side by default. Use two or four fingers for "
     "more "
     "control."},
    {"Oldschool", "for veterans", "options_layout_oldschool",
     "Just like classic layout, but steering is on the right side by default."},
    {"Tilt Steering", "for adventurers", "options_layout_tilt",
     "Control directions by tilting your device and throttle or brake using buttons. Not recommended while "
     "on "
     "subway."},
    {"Full Throttle", "Recommended", "options_layout_autogas",
     "You control only directions and braking. Throttle is always on. Good for couch driving. Recommended by "
     "team Dustrek."},
};

}  // namespace

PickControlsItem::PickControlsItem(int option, bool available)
    : View(Rect{}), option_(option), available_(available) {
  const float ips = TorvandaController::iphone_scale();
  const bool phone = is_phone();
  setFrame(rect_make(0, 0, 380 * ips, (phone ? 200 : 280) * ips));
  const float width = frame().size.width, height = frame().size.height;
  // An option outside the table leaves the pointer null; the card is still built, with its labels
  // and picture left empty.
  const CardText* card =
      option >= 0 && option < static_cast<int>(std::size(kCards)) ? &kCards[option] : nullptr;
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  const Color white = Color::white(1, 1);

  title_ = helper.labelWithFrame(rect_make(0, 0, width, 25 * ips), kBoldFont, static_cast<int>(18 * ips),
                                 white, kNoShadow);
  title_->setTextAlignment(TextAlignment::Center);
  addSubview(title_);

  tag_ = helper.labelWithFrame(rect_make(0, 25 * ips, 300, 24 * ips), kBoldFont, static_cast<int>(12 * ips),
                               Color::white(0.2f, 1), kNoShadow);
  tag_->setBackgroundColor(colorWithHex(0x33DFFF));
  tag_->setTextAlignment(TextAlignment::Center);
  addSubview(tag_);

  picture_ = std::make_shared<ImageView>(rect_make(0, 0, 160 * ips, (phone ? 120 : 136) * ips));
  // Centred on the whole card, without regard to the space the texts take; placeUnavailableNote
  // corrects this when the note needs room.
  picture_->setCenter({width / 2, height / 2});
  picture_->setTintColor(white);
  addSubview(picture_);

  description_ = helper.labelWithFrame(rect_make(0, height - 60 * ips, 380 * ips, 60 * ips), kRegularFont,
                                       static_cast<int>(12 * ips), white, kNoShadow);
  description_->setTextAlignment(TextAlignment::Center);
  description_->setNumberOfLines(0);
  description_->setLineBreakMode(LineBreakMode::WordWrap);
  addSubview(description_);

  if (card) {
    title_->setText(text_uppercase(card->title));
    tag_->setText(text_uppercase(card->tag));
    // Phones use their own version of the picture, told apart by the name's suffix.
    const std::string picture = std::string(card->picture) + (phone ? "_iphone" : "");
    if (std::shared_ptr<UIImage> image = TDImage::imageNamed(picture))
      picture_->setImage(image->imageWithRenderingMode(ImageRenderingMode::Template));
    description_->setText(card->description);
  }
  // Fitting the tag to its words can change its width, so it is centred again afterwards, keeping
  // its height on the card.
  helper.updateLabelFrame(*tag_, 10, 150);
  tag_->setCenter({width / 2, tag_->center().y});

  // Needs the final tag frame and the description's text, as it measures both.
  if (!available_) placeUnavailableNote(ips);
  setAlpha(0);
}

void PickControlsItem::placeUnavailableNote(float ips) {
  const float width = frame().size.width, gap = 4 * ips;
  // The description framed tight around its lines, which stay where they were.
  const Rect described = description_->frame();
  const float lines = description_->sizeThatFits({described.size.width, described.size.height}).height;
  // Keeps the middle of the old frame. With ips = 1 on a phone, the description spans 140 to 200;
  // text 30 high gets a frame from 155 to 185.
  description_->setFrame(
      rect_make(described.minX(), described.midY() - lines / 2, described.size.width, lines));
  // The note right over the description; the picture between the tag and the note, giving up height
  // (keeping its shape) where the card is short.
  note_ = unavailable_scheme_note(ips);
  // Stacked upwards from the description: in the same example a note 22 high spans 129 to 151,
  // leaving a gap of 4.
  note_->setCenter({width / 2, description_->frame().minY() - gap - note_->frame().size.height / 2});
  addSubview(note_);
  // The free band for the picture. With the tag ending at 49 and the note starting at 129, it runs
  // from 53 to 125.
  const float top = tag_->frame().maxY() + gap, bottom = note_->frame().minY() - gap;
  const Rect picture = picture_->frame();
  // A picture that already fits keeps its size and its place in the card's centre.
  if (picture.minY() >= top && picture.maxY() <= bottom) return;
  // In the example 72 / 120 = 0.6, so the 160 by 120 picture becomes 96 by 72, centred at 89. The
  // upper limit keeps it from being enlarged, and the lower one gives zero instead of a negative
  // size when there is no band left.
  const float shrink = std::clamp((bottom - top) / picture.size.height, 0.0f, 1.0f);
  picture_->setFrame(rect_make(0, 0, picture.size.width * shrink, picture.size.height * shrink));
  picture_->setCenter({width / 2, (top + bottom) / 2});
}
