/*
 * Builds the scenery tools' bottom panels: forest brush, ground surfaces, sunlight and the object
 * strip. Buttons and sliders write the choice straight into editor_state, while picked surfaces go
 * to the engine and picked objects to the view controller. In a row of choice buttons the chosen
 * one is the disabled one, and show marks it again from editor_state. The two strips share one
 * list adapter, whose callbacks read the owning panel's vector, so that vector must be filled
 * before the list is reloaded. The object picker repeats the up and down sliding of the other
 * panels with measures of its own.
 */
#include "app/editor/editor_scenery_panels.h"

#include <functional>
#include <optional>

#include "app/editor/editor_buttons.h"
#include "app/editor/editor_gui.h"
#include "app/editor/editor_view_controller.h"
#include "app/shell/td_gui_helper.h"
#include "app/toolkit/td_ui_sounds.h"
#include "common/editor/editor_state.h"
#include "common/editor/object_thumbnails.h"
#include "common/editor/road_operations.h"
#include "common/editor/undo_stack.h"
#include "common/gfx/gfx_scene.h"
#include "common/resources/daytime_config.h"
#include "common/resources/theme.h"
#include "common/resources/vegetation_groups.h"
#include "common/utils/device.h"
#include "ui/label.h"
#include "ui/list_view.h"
#include "ui/slider.h"

// The list of a panel: counts, cells and choices come from the panel that owns it. The list holds
// it weakly, so a list that outlives its panel asks nothing.
class EditorPanelList final : public ListViewDataSource, public ListViewDelegate {
 public:
  // All three callbacks must be set before a list view uses this object, because they are called
  // without a check and an empty std::function throws.
  std::function<int()> count;
  std::function<std::shared_ptr<ListCell>(ListView&, int)> cell;
  std::function<void(int)> select;

  // The section is ignored here and in the calls below, so the strip is one flat row.
  int numberOfItemsInSection(ListView&, int) override { return count(); }
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override {
    return cell(list, path.item);
  }
  void didSelectItemAtIndexPath(ListView&, IndexPath path) override { select(path.item); }
};

namespace {

constexpr double kSlideSeconds = 0.2;
constexpr float kPanelHeight = 60;
constexpr float kPickerHeight = 80;
constexpr float kButtonRowY = 20;
constexpr float kCornerRadius = 8;
// Shrinks a 200 x 40 slider to 112.5 x 22.5 points and a 160 x 40 one to 90 x 22.5, before the
// screen scale is applied.
constexpr float kSliderScale = 0.5625f;
constexpr uint32_t kChosenColor = 0x17D2FA;
constexpr uint32_t kTutorialColor = 0xAEFE01;
constexpr double kTutorialIntensity = 0.8;
// The tutorial step that is completed by picking a surface.
constexpr int kTutorialSurfaceStep = 19;
constexpr const char* kNoSurfaceThumb = "surface_thumb_none";
constexpr const char* kSurfaceCell = "surfaceCell";
constexpr const char* kObjectCell = "objectCell";

bool early_phone() { return isPhoneEarly != 0; }

// x is already scaled by the caller, while width and height are in points. The panel starts with
// its top on the screen's bottom edge.
Rect bottom_frame(float x, float width, float height, int h) {
  const float s = editor_gui_scale();
  return rect_make(x, static_cast<float>(h), width * s, height * s);
}

// Centred on the screen, `width` points wide; on early phones `early` points wide at the right edge.
Rect scenery_frame(const EditorViewController& evc, float width, float early, float height) {
  // The extra 5 is the margin at the right edge: 400 early points start at 405 from it. Otherwise
  // a width of 440 starts 220 left of the middle.
  const float s = editor_gui_scale();
  const float x = early_phone() ? static_cast<float>(evc.screenWidth()) - (early + 5) * s
                                : static_cast<float>(evc.screenWidth() / 2) - (width / 2) * s;
  return bottom_frame(x, early_phone() ? early : width, height, evc.screenHeight());
}

std::shared_ptr<Label> add_caption(EditorBottomMenu& panel, const Rect& frame, const char* text) {
  std::shared_ptr<Label> label = panel.addCaption(frame);
  label->setText(text);
  return label;
}

// A small round submenu button of a panel with the icon or label, centred at x and 20 points times
// the scale, calling `action` of the panel it lies on with itself.
template <class Panel, class Look>
std::shared_ptr<EditorRoundSubmenuButton> add_choice(Panel& panel, const Look& look, float x,
                                                     void (Panel::*action)(EditorRoundSubmenuButton&)) {
  auto button = std::make_shared<EditorRoundSubmenuButton>();
  TorvandaEditorGUI::makeSmallRoundButton(*button, look);
  // x comes in scaled, but the row height is scaled here, so callers multiply only x.
  button->setCenter({editor_gui_trunc(x), editor_gui_trunc(kButtonRowY * panel.ips())});
  button->addTarget(
      {},
      [action](Control& sender) {
        // The sender is passed on so that one action can serve a whole row of buttons. The static
        // cast holds because this handler is only ever added to the submenu button made above.
        if (auto* owner = dynamic_cast<Panel*>(sender.superview()))
          (owner->*action)(static_cast<EditorRoundSubmenuButton&>(sender));
      },
      kControlEventTouchUpInside);
  panel.addSubview(button);
  return button;
}

// A slider in the panels' look (200 x 40 or 160 x 40 points before its scale), calling `changed` of
// the panel it lies on at every value change.
template <class Panel>
std::shared_ptr<Slider> add_slider(Panel& panel, float width, void (Panel::*changed)()) {
  // The slider is made at the origin, and the caller moves it by its centre once the scale is set.
  auto slider = std::make_shared<Slider>(rect_make(0, 0, width, 40));
  const float scale = kSliderScale * panel.ips();
  slider->setTransform(AffineTransform::scale(scale, scale));
  TorvandaEditorGUI::makeSlider(*slider);
  slider->addTarget(
      {},
      [changed](Control& sender) {
        if (auto* owner = dynamic_cast<Panel*>(sender.superview())) (owner->*changed)();
      },
      kControlEventValueChanged);
  panel.addSubview(slider);
  return slider;
}

std::shared_ptr<ListView> make_strip(const Rect& frame, Size item) {
  auto list = std::make_shared<ListView>(frame, ListLayout::HorizontalFlow);
  list->setBackgroundColor(Color::clear());
  list->setItemSize(item);
  // With both spacings at zero the cells touch, so the item size alone sets the pitch of the
  // strip.
  list->setMinimumLineSpacing(0);
  list->setMinimumInteritemSpacing(0);
  list->setAlwaysBounceHorizontal(true);
  return list;
}

// A thumbnail of the surface strip, outlined while chosen.
class EditorSurfaceMenuCell final : public ListCell {
 public:
  explicit EditorSurfaceMenuCell(const Rect& frame = {}) : ListCell(frame) {
    thumbnail_ = std::make_shared<ImageView>();
    addSubview(thumbnail_);
  }
  // The thumbnail gets its size here and not in the constructor, so it follows whatever bounds the
  // list gives the cell.
  void layoutSubviews() override { thumbnail_->setFrame(bounds()); }
  void setSurface(const std::string& image) { thumbnail_->setImage(UIImage::imageNamed(image)); }
  void setSelected(bool selected) override {
    ListCell::setSelected(selected);
    if (selected) {
      TDGUIHelper::sharedInstance().addStrokeToView(*thumbnail_, 8 * editor_gui_scale(),
                                                    colorWithHex(kChosenColor));
    } else {
      // Cells are reused for other items, so the outline has to be taken off as well as put on.
      TDGUIHelper::sharedInstance().removeStrokeFromView(*thumbnail_);
    }
  }

 private:
  std::shared_ptr<ImageView> thumbnail_;
};

// An object's picture on a rounded plate, blue while chosen, lit while touched.
class EditorObjectPickerCell final : public ListCell {
 public:
  explicit EditorObjectPickerCell(const Rect& frame = {}) : ListCell(frame) {
    v_ = std::make_shared<View>();
    TDGUIHelper::sharedInstance().addRoudedCornersToView(*v_, 4 * editor_gui_scale());
    icon_ = std::make_shared<ImageView>();
    v_->addSubview(icon_);
    addSubview(v_);
  }
  void layoutSubviews() override {
    v_->setFrame(bounds());
    icon_->setFrame(v_->bounds());
  }
  // Takes the pointer by value and moves it on. The picture may be null when no thumbnail could be
  // loaded.
  void setImage(std::shared_ptr<UIImage> image) { icon_->setImage(std::move(image)); }
  void setSelected(bool selected) override {
    ListCell::setSelected(selected);
    v_->setBackgroundColor(selected ? colorWithHex(kChosenColor) : Color::clear());
  }
  void setHighlighted(bool highlighted) override {
    ListCell::setHighlighted(highlighted);
    // A chosen cell keeps its blue plate, since the end of a touch would otherwise clear it.
    if (isSelected()) return;
    // The animation holds its own reference to the plate and does not depend on the cell staying
    // alive.
    std::shared_ptr<View> v = v_;
    View::animateWithDuration(kSlideSeconds, [v, highlighted] {
      v->setBackgroundColor(highlighted ? Color::white(1, 0.8f) : Color::clear());
    });
  }

 private:
  std::shared_ptr<View> v_;
  std::shared_ptr<ImageView> icon_;
};

// Loads the thumbnail anew at each call and keeps nothing. The result is null when the object has
// none.
std::shared_ptr<UIImage> object_thumbnail(const std::string& name) {
  std::optional<Image> image = editor_load_object_thumbnail(name.c_str());
  if (!image) return nullptr;
  return UIImage::imageWithRGBA(image->pixels.data, image->width, image->height, 1);
}

// The result points into the theme and is valid only as long as the theme is. An unknown group
// name gives null, which the picker shows as an empty strip.
const MicroVector<ThemeObject>* theme_group(const Theme& theme, const std::string& group) {
  if (group == "house") return &theme.house_objects;
  if (group == "misc") return &theme.misc_objects;
  if (group == "sign") return &theme.sign_objects;
  if (group == "cars") return &theme.car_objects;
  return nullptr;
}

// The forest kind of forest n: the vegetation group of that id, 0 when there is none.
int8_t forest_kind_of(int number) {
  // The number is returned only if a vegetation group carries it: with groups 1 and 3, forest 2
  // gives 0, the same kind as the eraser.
  for (const VegetationGroup& group : vegetation_groups) {
    if (group.id == number) return static_cast<int8_t>(number);
  }
  return 0;
}

}  // namespace

// Forest.

EditorForestMenu::EditorForestMenu(EditorViewController& evc)
    : EditorBottomMenu(scenery_frame(evc, 440, 400, kPanelHeight), evc) {
  const float s = ips();
  add_caption(*this, rect_make(15 * s, 5 * s, 50 * s, 30 * s), "FOREST");
  const std::string labels[] = {"1", "2", "3"};
  for (size_t i = 0; i < forestButtons_.size(); ++i) {
    // The buttons are centred at 75, 110 and 145, and the eraser at 180 continues the same step of
    // 35.
    forestButtons_[i] =
        add_choice(*this, labels[i], (75 + 35 * static_cast<float>(i)) * s, &EditorForestMenu::setForestType);
  }
  eraserButton_ = add_choice(*this, UIImage::imageNamed("editorn_icon_eraser"), 180 * s,
                             &EditorForestMenu::setForestType);
  add_caption(*this, rect_make(220 * s, 5 * s, 70 * s, 30 * s), "COVER AREA");
  sizeSlider_ = add_slider(*this, 160, &EditorForestMenu::sliderValueDidChange);
  sizeSlider_->setMinimumValue(0);
  sizeSlider_->setMaximumValue(1);
  sizeSlider_->setValue(0.5f);
  // Places the slider by its left edge at 290, where the caption ends. At scale 1 it is 90 wide,
  // so its centre is 335 and it ends at 380, inside the 400 of early phones too.
  sizeSlider_->setCenter({editor_gui_trunc(290 * s + sizeSlider_->frame().size.width / 2),
                          editor_gui_trunc(eraserButton_->center().y)});
  // Gives the engine the slider's starting value, so the two agree before the slider is first
  // moved.
  editor_state.forest_brush = sizeSlider_->value();
}

std::shared_ptr<EditorRoundSubmenuButton> EditorForestMenu::buttonOfEngineKind() const {
  // Checked first because forest_kind_of also gives 0 for a missing group, and such a forest
  // button would otherwise be taken for the eraser.
  if (editor_state.forest_kind == 0) return eraserButton_;
  for (int number = 1; number <= 3; ++number) {
    if (forest_kind_of(number) == editor_state.forest_kind) return forestButton(number);
  }
  // The engine holds a kind that none of the buttons stands for, and show then falls back to
  // forest 1.
  return nullptr;
}

void EditorForestMenu::show() {
  EditorBottomMenu::show();
  if (std::shared_ptr<EditorRoundSubmenuButton> held = buttonOfEngineKind()) {
    // Only the marking changes here. The fallback below goes through setForestType, which also
    // writes the kind to the engine.
    mark(held);
  } else {
    setForestType(*forestButton(1));
  }
}

void EditorForestMenu::mark(const std::shared_ptr<EditorRoundSubmenuButton>& button) {
  // The old button is enabled before the new one is disabled, so marking the same button twice
  // leaves it disabled. There is no old button the first time.
  if (selectedButton_) selectedButton_->setEnabled(true);
  selectedButton_ = button;
  selectedButton_->setEnabled(false);
}

void EditorForestMenu::setForestType(EditorRoundSubmenuButton& button) {
  mark(std::static_pointer_cast<EditorRoundSubmenuButton>(button.shared_from_this()));
  // The eraser matches none of the three numbers below, so this 0 stands as its kind.
  editor_state.forest_kind = 0;
  for (int number = 1; number <= 3; ++number) {
    if (forestButton(number).get() == &button) editor_state.forest_kind = forest_kind_of(number);
  }
}

void EditorForestMenu::sliderValueDidChange() { editor_state.forest_brush = sizeSlider_->value(); }

// Surface.

EditorSurfaceMenu2::EditorSurfaceMenu2(EditorViewController& evc, const Rect& selectorFrame)
    : EditorBottomMenu(bottom_frame(5 * editor_gui_scale(), 0, kPanelHeight, evc.screenHeight()), evc),
      w_(evc.screenWidth()),
      h_(evc.screenHeight()),
      roadWidth_(static_cast<float>(evc.screenWidth()) - 12 * ips() - selectorFrame.size.width),
      list_(std::make_shared<EditorPanelList>()) {
  const float s = ips();
  // The width depends on ips(), which is ready only after the base is built, so the base got a
  // width of 0 and the real frame is set here. At scale 1, a screen of 568 and a selector of 220
  // give 336, which leaves 2 points between the panel and a selector standing 5 from the right
  // edge.
  setFrame(rect_make(5 * s, static_cast<float>(evc.screenHeight()), roadWidth_, kPanelHeight * s));
  colView_ = make_strip(rect_make(0, 0, roadWidth_ - 125 * s, 40 * s), {50 * s, 40 * s});
  colView_->registerCellClass<EditorSurfaceMenuCell>(kSurfaceCell);
  list_->count = [this] { return static_cast<int>(surfaces_.size()); };
  list_->cell = [this](ListView& list, int item) {
    std::shared_ptr<EditorSurfaceMenuCell> cell =
        list.dequeueReusableCell<EditorSurfaceMenuCell>(kSurfaceCell);
    // The index is used unchecked and relies on the list asking only for items below the count
    // given above.
    cell->setSurface(surfaces_[static_cast<size_t>(item)].thumb);
    return cell;
  };
  list_->select = [this](int item) { didSelectItem(item); };
  colView_->setDataSource(list_);
  colView_->setDelegate(list_);
  addSubview(colView_);
  // The order matters: setSide stores a button's index as the edge side, so both is 0, left 1 and
  // right 2.
  const char* icons[] = {"editorn_icon_surface_both", "editorn_icon_surface_left",
                         "editorn_icon_surface_right"};
  // With a panel of 336 the list is 211 wide, so the side buttons are centred at 236, 276 and 316,
  // the last one 20 from the panel's edge.
  float x = colView_->frame().size.width + 25 * s;
  for (size_t i = 0; i < sideButtons_.size(); ++i) {
    sideButtons_[i] = add_choice(*this, UIImage::imageNamed(icons[i]), x, &EditorSurfaceMenu2::setSide);
    x = editor_gui_trunc(sideButtons_[i]->center().x + 40 * s);
  }
}

EditorSurfaceMenu2::~EditorSurfaceMenu2() = default;

void EditorSurfaceMenu2::show() {
  EditorBottomMenu::show();
  const int side = editor_state.edge_side;
  // A side outside 0 to 2 is shown as both, but editor_state keeps its value until a button is
  // tapped.
  mark(sideButtons_[static_cast<size_t>(side >= 1 && side <= 2 ? side : 0)]);
  // The strip is filled at the first show that finds a theme. Without one built_ stays false, so a
  // later show tries again.
  if (!built_ && current_theme) {
    built_ = true;
    // This entry comes before the theme's own, so item 1 of the strip is the theme's first
    // surface.
    surfaces_.push_back({kNoSurfaceThumb, ""});
    for (const ThemeSurface& surface : current_theme->surfaces)
      surfaces_.push_back({surface.thumb, surface.name});
  }
  colView_->reloadData();
}

void EditorSurfaceMenu2::showFrom(const Rect& frame, float listWidth, bool sideButtons) {
  for (const std::shared_ptr<EditorRoundSubmenuButton>& button : sideButtons_)
    button->setHidden(!sideButtons);
  // The base show does nothing for a panel that counts as up. Without this, a panel already
  // showing would be moved below the screen by the new frame and stay there.
  setDown();
  // Set before the slide, which keeps the centre's x and would otherwise rise in the old column.
  setFrame(frame);
  colView_->setFrame(rect_make(0, 0, listWidth, 40 * ips()));
  show();
}

// Restores the place and width from the constructor, so the panel fits beside the segment selector
// again after it was used for drawing.
void EditorSurfaceMenu2::showForRoad() {
  const float s = ips();
  showFrom(rect_make(5 * s, static_cast<float>(h_), roadWidth_, frame().size.height), roadWidth_ - 125 * s,
           true);
}

// The side buttons are hidden here, so the list takes the whole 440 points, centred on the screen.
void EditorSurfaceMenu2::showForDrawing() {
  const float s = ips();
  showFrom(
      rect_make(static_cast<float>(w_ / 2) - 220 * s, static_cast<float>(h_), 440 * s, frame().size.height),
      440 * s, false);
}

void EditorSurfaceMenu2::mark(const std::shared_ptr<EditorRoundSubmenuButton>& button) {
  if (selectedButton_) selectedButton_->setEnabled(true);
  selectedButton_ = button;
  selectedButton_->setEnabled(false);
}

void EditorSurfaceMenu2::setSide(EditorRoundSubmenuButton& button) {
  for (size_t side = 0; side < sideButtons_.size(); ++side) {
    // Compares by identity, so a button that is not in the row changes neither the marking nor the
    // side.
    if (sideButtons_[side].get() != &button) continue;
    mark(sideButtons_[side]);
    editor_state.edge_side = static_cast<int32_t>(side);
  }
}

void EditorSurfaceMenu2::didSelectItem(int item) {
  // Also covers a choice that arrives while the strip is still empty.
  if (item < 0 || item >= static_cast<int>(surfaces_.size())) return;
  editor_select_surface(surfaces_[static_cast<size_t>(item)].id.c_str());
  TDUiSounds::smallButtonDown();
  std::shared_ptr<EditorTutorial> tutorial = EditorTutorial::sharedInstance();
  // Outside this one tutorial step a choice ends here, with the surface selected and the sound
  // played.
  if (!tutorial || !tutorial->isActive() || tutorial->getStep() != kTutorialSurfaceStep) return;
  tutorial->setStep(kTutorialSurfaceStep + 1);
  // The step has already advanced by now, so a missing controller or GUI only loses the highlight
  // on the draw button.
  if (std::shared_ptr<EditorViewController> controller = evc(); controller && controller->gui()) {
    TDGUIHelper::sharedInstance().highlightView(controller->gui()->submenu().drawButton(),
                                                colorWithHex(kTutorialColor), kTutorialIntensity);
  }
}

// Sun.

EditorSunMenu::EditorSunMenu(EditorViewController& evc)
    : EditorBottomMenu(scenery_frame(evc, 300, 300, kPanelHeight), evc) {
  const float s = ips();
  std::shared_ptr<Label> caption =
      add_caption(*this, rect_make(15 * s, 5 * s, 110 * s, 30 * s), "SUNLIGHT DIRECTION");
  sunSlider_ = add_slider(*this, 200, &EditorSunMenu::sliderValueDidChange);
  sunSlider_->setMinimumValue(0);
  sunSlider_->setMaximumValue(359);
  sunSlider_->setValue(editor_state.sun_angle);
  // Leaves 10 points to the right edge. At scale 1 the slider is 112.5 wide in a panel of 300, so
  // its centre is 233.75 before truncation and its left edge about 177, clear of the caption that
  // ends at 125.
  sunSlider_->setCenter({editor_gui_trunc(bounds().size.width - sunSlider_->frame().size.width / 2 - 10 * s),
                         editor_gui_trunc(caption->center().y)});
  // Dragging changes the angle many times, but the change is committed once, when the finger lifts
  // on or off the slider.
  sunSlider_->addTarget(
      {}, [](Control&) { editor_commit_change(); }, kControlEventTouchUpInside | kControlEventTouchUpOutside);
}

// Brings the slider in line when the angle was set by something other than the slider.
void EditorSunMenu::showTrackAngle() { sunSlider_->setValue(editor_state.sun_angle); }

void EditorSunMenu::sliderValueDidChange() {
  // Stores the angle and turns the light in the scene at once, so the drag can be followed live.
  // The vertical angle comes from the current daytime and is not changed by the slider.
  editor_state.sun_angle = sunSlider_->value();
  gfx_set_sun_direction(res_current_daytime_config().light_vertical_angle, sunSlider_->value());
}

// Object picker.

EditorObjectPicker::EditorObjectPicker(EditorViewController& evc)
    : EditorMenuView(scenery_frame(evc, 440, 420, kPickerHeight),
                     std::static_pointer_cast<EditorViewController>(evc.shared_from_this())),
      ips_(editor_gui_scale()),
      h_(evc.screenHeight()),
      list_(std::make_shared<EditorPanelList>()) {
  setBackgroundColor(Color::white(0.1f, 0.8f));
  TDGUIHelper::sharedInstance().addRoudedCornersToView(*this, kCornerRadius * ips_);
  colView_ = make_strip(rect_make(0, 0, bounds().size.width, 50 * ips_), {50 * ips_, 50 * ips_});
  colView_->registerCellClass<EditorObjectPickerCell>(kObjectCell);
  list_->count = [this] { return static_cast<int>(objects_.size()); };
  list_->cell = [this](ListView& list, int item) {
    std::shared_ptr<EditorObjectPickerCell> cell =
        list.dequeueReusableCell<EditorObjectPickerCell>(kObjectCell);
    // The thumbnail is loaded when the list asks for the cell, so opening a group does not itself
    // load all its pictures.
    cell->setImage(object_thumbnail(objects_[static_cast<size_t>(item)]));
    return cell;
  };
  list_->select = [this](int item) { didSelectItem(item); };
  colView_->setDataSource(list_);
  colView_->setDelegate(list_);
  addSubview(colView_);
}

EditorObjectPicker::~EditorObjectPicker() = default;

void EditorObjectPicker::showWithGroup(const std::string& group) {
  // Asking again for the group already held keeps the strip as it is and at most slides the picker
  // up.
  if (group != activeGroup_) {
    activeGroup_ = group;
    objects_.clear();
    // Without a theme, or for an unknown group, the strip is left empty but the picker still
    // rises.
    const MicroVector<ThemeObject>* objects = current_theme ? theme_group(*current_theme, group) : nullptr;
    if (objects) {
      for (const ThemeObject& object : *objects) {
        // Objects that are not public are left out, so an item number is an index into objects_
        // and not into the theme's group.
        if (object.is_public) objects_.emplace_back(object.name);
      }
    }
    colView_->reloadData();
  }
  // While the picker is up, switching groups only swaps the contents, with no second slide.
  if (!down_) return;
  down_ = false;
  // With a height of 80 this shows the top 50 points, exactly the height of the strip, and leaves
  // 30 below the edge.
  slideTo(static_cast<float>(h_) - 10 * ips_);
}

void EditorObjectPicker::hide() {
  if (down_) return;
  down_ = true;
  // Half the height is 40, so the top edge ends up 10 points below the screen.
  slideTo(static_cast<float>(h_) + 50 * ips_);
}

void EditorObjectPicker::slideTo(float y) {
  const Point to = {editor_gui_trunc(center().x), editor_gui_trunc(y)};
  // The animation shares ownership of the picker, so it cannot be destroyed while the block is
  // held. The picker must therefore already be owned by a shared_ptr when it slides.
  std::shared_ptr<View> self = shared_from_this();
  View::animateWithDuration(kSlideSeconds, [self, to] { self->setCenter(to); });
}

void EditorObjectPicker::didSelectItem(int item) {
  if (item < 0 || item >= static_cast<int>(objects_.size())) return;
  // The name is handed to the controller, which decides what happens with it. If the controller is
  // gone, only the sound remains.
  if (std::shared_ptr<EditorViewController> controller = evc())
    controller->objectsPickerDidSelectObject(objects_[static_cast<size_t>(item)]);
  TDUiSounds::smallButtonDown();
}
