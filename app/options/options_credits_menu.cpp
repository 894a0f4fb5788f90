/*
 * Builds the credits panel: a table list of kind and text pairs with a logo picture over its top
 * edge. The constructor makes the list, names the panel as its data source and delegate, and
 * starts the entrance animation. The list then calls back for the number of rows, each row's
 * height and its cell, and the cell turns its line into one subview or none. Heights come unscaled
 * from one static method, and both the panel and the cell multiply them by the interface scale, so
 * content and row agree.
 */
#include "app/options/options_credits_menu.h"

#include <cmath>
#include <limits>

#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_alert.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/ui_image.h"

namespace {

// Unscaled width that the cell's fixed positions depend on: logos are centred at 230, half of it,
// and the divider's 80 margin plus its 300 length leaves 80 on the right.
constexpr float kListWidth = 460;
constexpr const char* kTeam = "The Dustrek team";

struct TextKind {
  const char* kind;
  int font;
  float size;
};

// The text kinds: font 1 "EtelkaText", 2 "EtelkaMedium", 3 "EtelkaText-Bold".
constexpr TextKind kTextKinds[] = {
    {"normal", 1, 13},
    {"bold", 3, 13},
    {"caption", 2, 16},
    {"header", 3, 24},
};

// Returns a pointer into the static table, or null for a kind without text; setLine relies on the
// null to leave an "empty" row blank.
const TextKind* text_kind(const std::string& kind) {
  for (const TextKind& text : kTextKinds)
    if (kind == text.kind) return &text;
  return nullptr;
}

// Both setLine and rowHeightForKind ask this, so a kind added here gets its picture and the
// 50-unit row together.
const char* logo_image(const std::string& kind) {
  if (kind == "hx_logo") return "credits_hx";
  if (kind == "mb_logo") return "credits_marrowby";
  return nullptr;
}

// An image view at its image's natural size times `scale`, at most `maxHeight` high, centred at
// `centre`.
std::shared_ptr<ImageView> scaled_image_view(const char* name, float scale, Point centre,
                                             float maxHeight = std::numeric_limits<float>::infinity()) {
  std::shared_ptr<UIImage> image = TDImage::imageNamed(name);
  // The cap replaces the one scale used for both axes, so proportions hold: an image 200 high at
  // scale 0.5 would be 100, and with a limit of 50 the scale becomes 0.25.
  if (image && image->size().height * scale > maxHeight) scale = maxHeight / image->size().height;
  auto view = std::make_shared<ImageView>(image);
  view->setTransform(AffineTransform::scale(scale, scale));
  view->setCenter(centre);
  return view;
}

}  // namespace

OptionsCreditsCell::OptionsCreditsCell() {
  setBackgroundColor(Color::clear());
  setSelectionColor(Color::clear());
}

// Only adds content, so the cell must be new or emptied by prepareForReuse; a second call would
// stack two lines on each other.
void OptionsCreditsCell::setLine(const CreditLine& line) {
  const float ips = TorvandaController::iphone_scale();
  if (const char* logo = logo_image(line.kind)) {
    // Within its row: a taller mark would cover the caption above it.
    const float rowHeight = OptionsCreditsMenu::rowHeightForKind(line.kind) * ips;
    addContent(scaled_image_view(logo, 0.5f * ips, {230 * ips, rowHeight / 2}, rowHeight));
  } else if (line.kind == "divider") {
    auto divider = std::make_shared<ImageView>(TDImage::imageNamed("gradient_line_divider"));
    // The thickness of 1 is left unscaled, so the line stays one point thick at every interface
    // scale.
    divider->setFrame(rect_make(80 * ips, 9 * ips, 300 * ips, 1));
    divider->setAlpha(0.6f);
    addContent(divider);
  } else if (const TextKind* text = text_kind(line.kind)) {
    const float height = OptionsCreditsMenu::rowHeightForKind(line.kind) * ips;
    auto label = TDGUIHelper::sharedInstance().labelWithFrame(rect_make(0, 0, kListWidth * ips, height),
                                                              text->font, static_cast<int>(text->size * ips),
                                                              Color::white(0.9f, 1), 0);
    label->setTextAlignment(TextAlignment::Center);
    label->setText(line.text);
    addContent(label);
  }
}

void OptionsCreditsCell::addContent(std::shared_ptr<View> view) {
  addSubview(view);
  // The move comes after addSubview because it leaves the pointer empty. This list lets
  // prepareForReuse remove just what setLine added.
  content_.push_back(std::move(view));
}

void OptionsCreditsCell::prepareForReuse() {
  for (const auto& view : content_) view->removeFromSuperview();
  content_.clear();
}

const std::vector<CreditLine>& OptionsCreditsMenu::creditsContent() {
  static const std::vector<CreditLine> lines = {
      {"normal", "Developer"},
      {"hx_logo", ""},
      {"empty", ""},
      {"normal", "Project Lead / Design / Gameplay and UI Programming"},
      {"bold", kTeam},
      {"empty", ""},
      {"normal", "Rendering, Physics and Tools Programming"},
      {"bold", kTeam},
      {"empty", ""},
      {"normal", "Illustrations / Level Design"},
      {"bold", kTeam},
      {"empty", ""},
      {"normal", "Car Models"},
      {"bold", kTeam},
      {"empty", ""},
      {"normal", "Music"},
      {"bold", kTeam},
      {"empty", ""},
      {"normal", "Additional Level Design"},
      {"bold", kTeam},
      {"empty", ""},
      {"divider", ""},
      {"empty", ""},
      {"caption", "Licensed technologies"},
      {"normal", "Audio: the Dustrek sound kit, made by the Dustrek team"},
      {"normal", "Engine and effect sounds synthesised by the Dustrek team"},
      {"empty", ""},
  };
  return lines;
}

// The order of rows doesn't matter here, but the logo test covers every kind that logo_image
// knows. Results are unscaled, so callers must multiply by the interface scale.
float OptionsCreditsMenu::rowHeightForKind(const std::string& kind) {
  if (logo_image(kind)) return 50;
  if (kind == "normal" || kind == "bold") return 18;
  if (kind == "header") return 30;
  if (kind == "divider") return 10;
  if (kind == "empty") return 15;
  return 24;  // "caption" and any other kind
}

OptionsCreditsMenu::OptionsCreditsMenu(const Rect& frame)
    : View(frame), ips_(TorvandaController::iphone_scale()) {
  const float width = frame.size.width, height = frame.size.height;
  const bool phone = alert_layout_is_phone();
  credits_ = std::make_shared<ListView>(rect_make(0, 0, kListWidth * ips_, phone ? height : height + 20),
                                        ListLayout::Table);
  credits_->setContentInset(phone ? EdgeInsets{30, 0, 20, 0} : EdgeInsets{65, 0, 30, 0});
  credits_->setAlpha(0);
  credits_->setShowsVerticalScrollIndicator(false);
  credits_->setSeparatorColor(Color::clear());
  credits_->setBackgroundColor(Color::clear());
  credits_->registerCellClass<OptionsCreditsCell>(OptionsCreditsCell::kReuseIdentifier);
  // These pointers share alive_'s count but point at the panel, since shared_from_this cannot be
  // used inside a constructor. They don't own the panel, and a weak reference made from them
  // expires when alive_ goes with it.
  credits_->setDataSource(
      std::shared_ptr<ListViewDataSource>(alive_, static_cast<ListViewDataSource*>(this)));
  credits_->setDelegate(std::shared_ptr<ListViewDelegate>(alive_, static_cast<ListViewDelegate*>(this)));
  credits_->setCenter({std::trunc(width / 2), credits_->center().y});
  addSubview(credits_);
  credits_->reloadData();
  credits_->setContentOffset({0, -100});

  const float logoScale = 0.5f * ips_;
  logo_ = scaled_image_view("logo_credits", logoScale, {0, 0});
  // Read after scaling, because the centre is worked out from the height: on a phone at scale 1, a
  // logo 60 high gets centre 45 - 30 = 15 and so ends at 45.
  const float logoHeight = logo_->frame().size.height;
  // Its lower edge near the top of the list.
  logo_->setCenter({std::trunc(width / 2 - 15), std::trunc((phone ? 45 : 60) * ips_ - logoHeight / 2)});
  addSubview(logo_);

  // Going from offset -100 to -60 raises the rows by 40 points while they fade in.
  View::animateWithDuration(0.9, 0.5, kAnimationBeginFromCurrentState, [this] {
    credits_->setAlpha(1);
    credits_->setContentOffset({0, -60});
  });
}

int OptionsCreditsMenu::numberOfItemsInSection(ListView&, int) {
  return static_cast<int>(creditsContent().size());
}

// The item number indexes the credits directly, so it must stay below the count given by
// numberOfItemsInSection.
std::shared_ptr<ListCell> OptionsCreditsMenu::cellForItemAtIndexPath(ListView& list, IndexPath path) {
  auto cell = list.dequeueReusableCell<OptionsCreditsCell>(OptionsCreditsCell::kReuseIdentifier);
  cell->setLine(creditsContent()[static_cast<size_t>(path.item)]);
  return cell;
}

float OptionsCreditsMenu::heightForRowAtIndexPath(ListView&, IndexPath path) {
  return rowHeightForKind(creditsContent()[static_cast<size_t>(path.item)].kind) * ips_;
}
