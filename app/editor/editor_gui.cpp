/*
 * Lays the editor's menus and the map button over the controller's guiView and switches them
 * between normal editing and the minimap overview. Construction order matters twice: later views
 * lie on top, and several panels need the segment selector's frame. The overview is tracked by a
 * flag in the shared editor_state, which showMinimap flips while showGUI restores the views. The
 * static make functions give buttons and sliders a common look, sized by the root controller's
 * scale.
 */
#include "app/editor/editor_gui.h"

#include "app/editor/editor_buttons.h"
#include "app/editor/editor_tool_menus.h"
#include "app/editor/editor_view_controller.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/toolkit/td_ui_sounds.h"
#include "common/editor/editor_state.h"
#include "common/utils/device.h"
#include "platform/device/device_profile.h"
#include "ui/slider.h"
#include "ui/ui_image.h"

namespace {

constexpr const char* kZoomIcon = "editorn_icon_zoom";
// These measures are in points at scale 1 and are multiplied by the scale where they are used.
constexpr float kRightMenuInset = 48;
constexpr float kRightMenuTop = 4;
constexpr float kRightMenuSize = 44;
constexpr float kNotchShift = 25;
constexpr float kMapButtonFromRight = 68;
// The height of the button's centre. It matches the right menu's centre, 4 + 44 / 2 = 26, so the
// two stand level.
constexpr float kMapButtonY = 26;
constexpr float kMapButtonGap = 5;
constexpr float kOverviewMapButtonFromRight = 30;
constexpr float kTextButtonFontSize = 9;
constexpr float kTextButtonRadius = 6;
constexpr float kRoundSize = 40;
constexpr float kRoundInset = 8;
constexpr float kSmallSize = 36;
constexpr float kSmallInset = 9;
constexpr float kSmallLabelFontSize = 14;

// Null passes through, and an image that is already a template is returned as it is, without a
// second copy.
std::shared_ptr<UIImage> template_image(const std::shared_ptr<UIImage>& image) {
  if (!image || image->renderingMode() == ImageRenderingMode::Template) return image;
  return image->imageWithRenderingMode(ImageRenderingMode::Template);
}

void play_sound_on_touch_down(Button& button) {
  // The handler captures nothing, so it is registered with an empty owner.
  button.addTarget(
      {}, [](Control&) { TDUiSounds::smallButtonDown(); }, kControlEventTouchDown);
}

// A round button `size` points across (times the scale) with its icon or title `inset` points in.
void make_round(Button& button, float size, float inset) {
  // At scale 2 a 36 point button becomes 72 across with a corner radius of 36, which makes it a
  // circle. The frame starts at 0, 0, so the caller has to place the button afterwards.
  const float s = editor_gui_scale();
  button.setFrame(rect_make(0, 0, size * s, size * s));
  TDGUIHelper::sharedInstance().addRoudedCornersToView(button, size * s / 2);
  button.setImageEdgeInsets({inset * s, inset * s, inset * s, inset * s});
  play_sound_on_touch_down(button);
}

void set_icon(Button& button, const std::shared_ptr<UIImage>& icon) {
  const std::shared_ptr<UIImage> image = template_image(icon);
  button.setImage(image, kControlStateNormal);
  button.setImage(image, kControlStateDisabled);
}

template <class Menu>
std::shared_ptr<Menu> add_menu(View& guiView, const std::weak_ptr<EditorViewController>& evc) {
  // The menu starts with an empty frame and only a weak link to the controller.
  auto menu = std::make_shared<Menu>(Rect{}, evc);
  guiView.addSubview(menu);
  return menu;
}

}  // namespace

float editor_gui_scale() { return shell_answer(&AppShell::iphone_scale); }

EditorScreenSize editor_screen_size() {
  const EditorScreenSize shell = {shell_answer(&AppShell::w), shell_answer(&AppShell::h)};
  // The pair is taken whole or not at all: one missing dimension rejects both, so the shell's
  // width is never combined with the device's height.
  if (shell.w > 0 && shell.h > 0) return shell;
  const DeviceProfile& screen = device_profile_current();
  return {static_cast<int>(screen.width), static_cast<int>(screen.height)};
}

// 12.9 gives 12 and -12.9 gives -12. The value must fit an int, since the conversion is undefined
// beyond that range.
float editor_gui_trunc(float points) { return static_cast<float>(static_cast<int>(points)); }

// The parent must already be owned by a shared_ptr, because shared_from_this needs one; this
// object therefore cannot be built inside the controller's own constructor.
TorvandaEditorGUI::TorvandaEditorGUI(EditorViewController& parent)
    : ips_(editor_gui_scale()),
      w_(parent.screenWidth()),
      zoomIcon_(template_image(UIImage::imageNamed(kZoomIcon))),
      parent_(std::static_pointer_cast<EditorViewController>(parent.shared_from_this())) {
  View& guiView = *parent.guiView();
  const float s = ips_;
  rightMenu_ = std::make_shared<TorvandaEditorRightMenu>(
      rect_make(static_cast<float>(w_) - kRightMenuInset * s, kRightMenuTop * s, kRightMenuSize * s,
                kRightMenuSize * s),
      parent_);
  if (hasNotch) {
    // At width 800 and scale 1 the centre moves from 774 to 749, clear of the notch.
    const Point centre = rightMenu_->center();
    rightMenu_->setCenter({editor_gui_trunc(centre.x - kNotchShift * s), editor_gui_trunc(centre.y)});
  }
  guiView.addSubview(rightMenu_);

  mapButton_ = std::make_shared<EditorRoundButton>();
  makeSmallRoundButton(*mapButton_, zoomIcon_);
  // Follows the sizing and the right menu's placement, as the place on a notched screen is worked
  // out from both.
  mapButton_->setCenter(mapButtonHome());
  mapButton_->addTarget(
      parent_,
      [weak = parent_](Control&) {
        std::shared_ptr<EditorViewController> evc = weak.lock();
        if (auto* gui = evc ? dynamic_cast<TorvandaEditorGUI*>(evc->gui()) : nullptr) gui->showMinimap();
      },
      kControlEventTouchUpInside);
  guiView.addSubview(mapButton_);

  // The segment selector comes before the panels that read its frame; the main menu last, since
  // choosing its first mode drives the submenu and the panels.
  submenu_ = add_menu<TorvandaEditorSubmenu>(guiView, parent_);
  roadShapeMenu_ = std::make_shared<EditorRoadShapeMenu2>(parent);
  guiView.addSubview(roadShapeMenu_);
  roadSegmentSelector_ = std::make_shared<EditorRoadSegmentSelector2>(parent);
  guiView.addSubview(roadSegmentSelector_);
  // Read once and copied; the bridge, hills, properties and surface panels all get this same
  // rectangle.
  const Rect selector = roadSegmentSelector_->frame();
  roadBridgeMenu_ = std::make_shared<EditorRoadBridgesMenu2>(parent, selector);
  guiView.addSubview(roadBridgeMenu_);
  roadHillsMenu_ = std::make_shared<EditorRoadHillsMenu>(parent, selector);
  guiView.addSubview(roadHillsMenu_);
  roadPropertiesMenu_ = std::make_shared<EditorRoadPropertiesMenu2>(parent, selector);
  guiView.addSubview(roadPropertiesMenu_);
  forestMenu_ = std::make_shared<EditorForestMenu>(parent);
  guiView.addSubview(forestMenu_);
  objectPicker_ = std::make_shared<EditorObjectPicker>(parent);
  guiView.addSubview(objectPicker_);
  sunMenu_ = std::make_shared<EditorSunMenu>(parent);
  guiView.addSubview(sunMenu_);
  surfaceMenu_ = std::make_shared<EditorSurfaceMenu2>(parent, selector);
  guiView.addSubview(surfaceMenu_);
  mainMenu_ = add_menu<TorvandaEditorMainMenu>(guiView, parent_);
  // Passes *this because the controller cannot hold the GUI until this constructor has returned.
  // Every menu must exist by now.
  mainMenu_->chooseFirstMode(*this);
}

// The map button is left out on purpose, as it must stay visible to lead back from the overview. A
// new menu has to be listed here, or it would remain on screen there.
std::vector<std::shared_ptr<View>> TorvandaEditorGUI::menuViews() const {
  return {rightMenu_,      submenu_,       roadShapeMenu_,      roadSegmentSelector_,
          roadBridgeMenu_, roadHillsMenu_, roadPropertiesMenu_, forestMenu_,
          objectPicker_,   sunMenu_,       surfaceMenu_,        mainMenu_};
}

// Returns a centre. At width 800 and scale 1 it is 800 - 68 = 732 without a notch. With one, the
// shifted right menu starts at 727, so 727 - 5 - 18 = 704 leaves a gap of 5 between them.
Point TorvandaEditorGUI::mapButtonHome() const {
  const float s = ips_;
  const float y = editor_gui_trunc(kMapButtonY * s);
  if (hasNotch) {
    const float half = mapButton_->bounds().size.width / 2;
    return {editor_gui_trunc(rightMenu_->frame().minX() - kMapButtonGap * s - half), y};
  }
  return {editor_gui_trunc(static_cast<float>(w_) - kMapButtonFromRight * s), y};
}

void TorvandaEditorGUI::showMinimap() {
  if (editor_state.minimap_shown) {
    // Cleared here because showGUI does not touch the flag.
    editor_state.minimap_shown = false;
    showGUI();
    return;
  }
  editor_state.minimap_shown = true;
  // Only x changes: at width 800 and scale 1 the centre goes to 770. This can pass over the right
  // menu's place, since that menu is hidden below.
  mapButton_->setCenter({editor_gui_trunc(static_cast<float>(w_) - kOverviewMapButtonFromRight * ips_),
                         mapButton_->center().y});
  mapButton_->setImage(rightMenu_->closeButton()->imageForState(kControlStateNormal), kControlStateNormal);
  if (std::shared_ptr<EditorViewController> parent = parent_.lock(); parent && parent->contextHelp())
    parent->contextHelp()->setHidden(true);
  for (const std::shared_ptr<View>& menu : menuViews()) menu->setHidden(true);
}

void TorvandaEditorGUI::showGUI() {
  // Sets absolute values, so a call outside the overview simply puts the button where it already
  // is.
  mapButton_->setCenter({mapButtonHome().x, mapButton_->center().y});
  mapButton_->setImage(zoomIcon_, kControlStateNormal);
  if (std::shared_ptr<EditorViewController> parent = parent_.lock(); parent && parent->contextHelp())
    parent->contextHelp()->setHidden(false);
  for (const std::shared_ptr<View>& menu : menuViews()) menu->setHidden(false);
}

// showGUI moves the button and resets its icon but does not unhide it, so it stays hidden through
// a return from the overview.
void TorvandaEditorGUI::hideMapButton() { mapButton_->setHidden(true); }

void TorvandaEditorGUI::trackDidChange() { sunMenu_->showTrackAngle(); }

// The frame is used as given, so the caller must scale it already; only the font and corner radius
// are scaled here, to 18 and 12 at scale 2.
void TorvandaEditorGUI::makeTextButton(Button& button, const Rect& frame, const std::string& title) {
  const float s = editor_gui_scale();
  button.setFrame(frame);
  button.setTitleFont(UIFont::fontWithName("EtelkaMedium", kTextButtonFontSize * s));
  TDGUIHelper::sharedInstance().addRoudedCornersToView(button, kTextButtonRadius * s);
  button.setTitle(title, kControlStateNormal);
  button.setTitleColor(Color::white(0.1f, 1), kControlStateNormal);
  play_sound_on_touch_down(button);
  button.setHighlighted(false);
  button.setEnabled(true);
}

// An inset of 8 on each side leaves 24 of the 40 points for the icon.
void TorvandaEditorGUI::makeRoundButton(Button& button, const std::shared_ptr<UIImage>& icon) {
  make_round(button, kRoundSize, kRoundInset);
  set_icon(button, icon);
  button.setHighlighted(false);
}

void TorvandaEditorGUI::makeSmallRoundButton(Button& button, const std::shared_ptr<UIImage>& icon) {
  make_round(button, kSmallSize, kSmallInset);
  set_icon(button, icon);
  button.setHighlighted(false);
}

// Sets no image, so the button shows its title alone.
void TorvandaEditorGUI::makeSmallRoundButton(Button& button, const std::string& label) {
  make_round(button, kSmallSize, kSmallInset);
  button.setTitleFont(UIFont::fontWithName("EtelkaText-Bold", kSmallLabelFontSize * editor_gui_scale()));
  button.setTitle(label, kControlStateNormal);
  button.setHighlighted(false);
}

void TorvandaEditorGUI::makeSlider(Slider& slider) {
  const auto track = [](const char* name) {
    std::shared_ptr<UIImage> image = TDImage::imageNamed(name);
    // The 15 points at the left and right ends keep their shape while the middle stretches to the
    // slider's length. A picture that is not found yields null instead of being dereferenced.
    return image ? image->resizableImageWithCapInsets({0, 15, 0, 15}) : nullptr;
  };
  slider.setMinimumTrackImage(track("slider_maximum"), kControlStateNormal);
  slider.setMaximumTrackImage(track("slider_minimum"), kControlStateNormal);
  slider.setThumbImage(TDImage::imageNamed("slider_thumb"), kControlStateNormal);
}
