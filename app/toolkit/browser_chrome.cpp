/*
 * Builds and drives the furniture around a track browser's cards. The constructor lays out the
 * caption tab and menu button, while the card row is made on request and handed to the screen. The
 * empty text, retry button and loader are created on first use, then only hidden and shown again.
 * The screen is held by reference and must outlive this object. One stored retry action links
 * showEmpty, the button and hideEmpty.
 */
#include "app/toolkit/browser_chrome.h"

#include <cmath>

#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/toolkit/colored_quad.h"
#include "app/toolkit/retry_button.h"
#include "app/toolkit/td_loader_view.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/text.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/list_view.h"
#include "ui/text_layout.h"

namespace {

constexpr double kCaptionFade = 0.3;
constexpr uint32_t kMenuColor = 0x2AD5FA;

}  // namespace

// Phone measures scale by ips and tablet ones by ipds, but the menu button uses ips on both. The
// caption is added after its tab so that the text lies on top.
BrowserChrome::BrowserChrome(View& screen, bool phone, float ips, float ipds)
    : screen_(screen), phone_(phone), ips_(ips), ipds_(ipds) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  captionBg_ =
      std::make_shared<ColoredQuad>(phone_ ? rect_make(20 * ips_, 50 * ips_, 300 * ips_, 30 * ips_)
                                           : rect_make(80 * ipds_, 90 * ipds_, 800 * ipds_, 70 * ipds_));
  captionBg_->setColor(Color::white(0.8f, 1));
  screen_.addSubview(captionBg_);
  caption_ = phone_ ? gui.labelWithFrame(rect_make(30 * ips_, 50 * ips_, 300 * ips_, 30 * ips_), 3,
                                         static_cast<int>(15 * ips_), Color::white(0.2f, 1), 0)
                    : gui.labelWithFrame(rect_make(95 * ipds_, 100 * ipds_, 800 * ipds_, 50 * ipds_), 3,
                                         static_cast<int>(40 * ipds_), Color::white(0.2f, 1), 0);
  screen_.addSubview(caption_);

  const float s = ips_;
  menuButton_ =
      std::make_shared<Button>(rect_make(screen_.bounds().size.width - 70 * s, 50 * s, 70 * s, 30 * s));
  std::shared_ptr<UIImage> icon = TDImage::imageNamed("icon_hamburger");
  // A template picture is drawn in the button's tint, which is what lets setMenuPressed darken the
  // icon without a second picture.
  menuButton_->setImage(icon ? icon->imageWithRenderingMode(ImageRenderingMode::Template) : nullptr,
                        kControlStateNormal);
  menuButton_->setTintColor(Color::white(0.3f, 1));
  menuButton_->setImageEdgeInsets({9 * s, 30 * s, 9 * s, 20 * s});
  const Size size = menuButton_->bounds().size;
  menuQuad_ = std::make_shared<ColoredQuad>(rect_make(0, 0, size.width, size.height));
  menuQuad_->setColor(colorWithHex(kMenuColor));
  // Only the left edge slants. At s = 1 the corners are (0,0), (70,0), (70,30) and (20,30).
  menuQuad_->setPoints({{0, 0}, {size.width, 0}, {size.width, size.height}, {20 * s, size.height}});
  // The tab covers the whole button, so it must let touches through to it.
  menuQuad_->setUserInteractionEnabled(false);
  menuButton_->insertSubviewBelowSubview(menuQuad_, *menuButton_->imageView());
}

std::shared_ptr<ListView> BrowserChrome::makeCardRow(float interitemSpacingTablet) {
  const float w = screen_.bounds().size.width;
  const float h = screen_.bounds().size.height;
  // The row's top inset adds to this. On a phone at scale 1 the cards start at 40 + 50 = 90, below
  // the tab's end at 80; on a tablet at 170 + 40 = 210, below 160.
  const float top = phone_ ? 40 * ips_ : 170 * ipds_;
  auto row = std::make_shared<ListView>(rect_make(0, top, w, h - top), ListLayout::HorizontalFlow);
  row->setAlwaysBounceHorizontal(true);
  row->setBackgroundColor(Color::clear());
  row->setAlpha(0);
  if (phone_) {
    row->setSectionInset({50 * ips_, 20 * ips_, 0, 20 * ips_});
    row->setItemSize({170 * ips_, 220 * ips_});
    row->setMinimumInteritemSpacing(8);
    row->setMinimumLineSpacing(8);
  } else {
    row->setSectionInset({40 * ipds_, 90 * ipds_, 0, 80 * ipds_});
    row->setItemSize({420 * ipds_, 500 * ipds_});
    row->setMinimumInteritemSpacing(interitemSpacingTablet);
    row->setMinimumLineSpacing(interitemSpacingTablet);
  }
  screen_.addSubview(row);
  return row;
}

// The handlers hold the owner weakly and do nothing once it is gone, so the actions may capture
// the screen without keeping it alive. A release inside the button triggers both `up` and `tap`;
// one outside triggers only `up`.
void BrowserChrome::wireMenuButton(const std::shared_ptr<int>& owner, std::function<void()> down,
                                   std::function<void()> up, std::function<void()> tap) {
  const std::weak_ptr<int> alive = owner;
  auto act = [alive](std::function<void()> action) {
    return [alive, action = std::move(action)](Control&) {
      if (!alive.expired()) action();
    };
  };
  menuButton_->addTarget(owner, act(std::move(down)), kControlEventTouchDown);
  menuButton_->addTarget(owner, act(std::move(up)), kControlEventTouchUpInside | kControlEventTouchUpOutside);
  menuButton_->addTarget(owner, act(std::move(tap)), kControlEventTouchUpInside);
}

void BrowserChrome::setMenuPressed(bool pressed) {
  menuButton_->setTintColor(Color::white(pressed ? 0.1f : 0.3f, 1));
  menuQuad_->setColor(pressed ? Color::white(1, 1) : colorWithHex(kMenuColor));
}

// Two fades of 0.3 s, one after the other. The text and tab shape change between them, while both
// are transparent. The completion holds weak pointers because the screen may close during the
// first fade.
void BrowserChrome::updateCaption(const std::string& text) {
  const std::weak_ptr<Label> weakCaption = caption_;
  const std::weak_ptr<ColoredQuad> weakTab = captionBg_;
  // Extra width past the text at the tab's top and bottom right corners. On a phone at scale 1, a
  // text 100 wide gives 150 at the top and 130 at the bottom. The text starts 10 into the tab and
  // ends at 110, clear of the slant.
  const float reach = phone_ ? 50 * ips_ : 80 * ipds_;
  const float slant = phone_ ? 30 * ips_ : 35 * ipds_;
  View::animateWithDuration(
      kCaptionFade, 0, kAnimationBeginFromCurrentState,
      [this] {
        caption_->setAlpha(0);
        captionBg_->setAlpha(0);
      },
      [weakCaption, weakTab, text, reach, slant](bool) {
        std::shared_ptr<Label> caption = weakCaption.lock();
        std::shared_ptr<ColoredQuad> tab = weakTab.lock();
        if (!caption || !tab) return;
        caption->setText(text_uppercase(text));
        // Measured after upper-casing, since capitals usually run wider than the text passed in.
        const float t = text_size(caption->text(), caption->font()).width;
        const float height = tab->bounds().size.height;
        View::animateWithDuration(
            kCaptionFade, 0, kAnimationBeginFromCurrentState, [caption, tab, t, height, reach, slant] {
              tab->setAlpha(1);
              tab->setPoints({{0, 0}, {t + reach, 0}, {t + slant, height}, {0, height}});
              caption->setAlpha(1);
            });
      });
}

// Later calls reuse the label and change only its text. A call without `retry` also hides a button
// left from an earlier failure.
void BrowserChrome::showEmpty(const std::string& text, std::function<void()> retry) {
  const float s = ips_;
  if (!emptyLabel_) {
    const float w = screen_.bounds().size.width;
    const float h = screen_.bounds().size.height;
    emptyLabel_ = TDGUIHelper::sharedInstance().labelWithFrame(
        rect_make(0, 0, w - 80 * s, 80 * s), 2, static_cast<int>(14 * s), Color::white(0.9f, 1), 0);
    emptyLabel_->setCenter({std::floor(w / 2), std::floor(h / 2)});
    emptyLabel_->setBackgroundColor(Color::rgba(0, 0, 0, 0.6f));
    emptyLabel_->setTextAlignment(TextAlignment::Center);
    emptyLabel_->setNumberOfLines(0);
    emptyLabel_->layer().cornerRadius = 8 * s;
    screen_.addSubview(emptyLabel_);
  }
  emptyLabel_->setText(text);
  emptyLabel_->setHidden(false);
  screen_.bringSubviewToFront(*emptyLabel_);
  retry_ = std::move(retry);
  // Made once, on the first call that offers a retry. Its handler reads retry_ when tapped, so a
  // later call changes the action without wiring the button again.
  if (retry_ && !retryButton_) {
    retryButton_ = make_retry_button(s);
    // Ten scaled points below the label. At s = 1 with the label's bottom at 200 and a button 30
    // high, the centre is 200 + 10 + 15 = 225.
    retryButton_->setCenter({emptyLabel_->center().x, std::floor(emptyLabel_->frame().maxY() + 10 * s +
                                                                 retryButton_->frame().size.height / 2)});
    // The screen owns the chrome and the button alike.
    retryButton_->addTarget(
        {},
        [this](Control&) {
          // A copy: the retry hides this text, which drops the stored one.
          if (std::function<void()> retry = retry_) retry();
        },
        kControlEventTouchUpInside);
    screen_.addSubview(retryButton_);
  }
  if (retryButton_) {
    retryButton_->setHidden(!retry_);
    screen_.bringSubviewToFront(*retryButton_);
  }
}

// The views stay for reuse, but the action is cleared, which releases whatever it captured.
void BrowserChrome::hideEmpty() {
  if (emptyLabel_) emptyLabel_->setHidden(true);
  if (retryButton_) retryButton_->setHidden(true);
  retry_ = nullptr;
}

void BrowserChrome::showLoader() {
  if (!loader_) {
    loader_ = std::make_shared<TDLoaderView>(rect_make(0, 0, 60, 60));
    loader_->setCenter({screen_.bounds().size.width / 2, screen_.bounds().size.height / 2});
  }
  // Attaches the loader on first use, and again if it has been taken out of the screen since.
  if (loader_->superview() != &screen_) screen_.addSubview(loader_);
  loader_->show();
}

void BrowserChrome::hideLoader() {
  if (loader_) loader_->hide();
}
