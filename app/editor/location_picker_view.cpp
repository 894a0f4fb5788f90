/*
 * Shows a map on which the player places one pin, and hands its position with the country and city
 * to the delegate on DONE. A tap, a drag or the starting position sets lastLocation_, and
 * updateLocation then stores it in the settings and asks the geocoder for names. The answer comes
 * back through geocoded, which fills the label and moves the map. Callbacks are tied to alive_, so
 * that one arriving after the picker is gone does nothing. closing_ marks the slide out, after
 * which neither DONE nor the end of the slide in has any effect.
 */
#include "app/editor/location_picker_view.h"

#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/text.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/user_defaults.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/tap_gesture_recognizer.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr const char* kPinIdentifier = "track_location";
// Offsets of the pin image from its coordinate, in points with y growing downwards; a pin being
// dragged sits 24 points higher.
constexpr Point kPinOffset = {-2, -46};
constexpr Point kLiftedPinOffset = {-2, -70};

// Empty means that nothing is installed and current() builds the standard services. Being a
// function-local static, it is constructed at first use.
std::optional<LocationPickerServices>& installed_services() {
  static std::optional<LocationPickerServices> services;
  return services;
}

}  // namespace

LocationPickerServices LocationPickerServices::standard() {
  LocationPickerServices services;
  TorvandaController* controller = TorvandaController::sharedInstance();
  // settings is a plain pointer: the picker does not own the store, which must outlive it.
  services.settings = controller ? &controller->settings() : &UserDefaults::standardUserDefaults();
  services.makeGeocoder = [] {
    return std::make_shared<OfflineReverseGeocoder>(OfflineReverseGeocoder::bundlePlaces(), ui_run_loop());
  };
  return services;
}

LocationPickerServices LocationPickerServices::current() {
  return installed_services() ? *installed_services() : standard();
}

// Passing nullopt brings the standard services back. Pickers that already exist keep the copy they
// were constructed with.
void LocationPickerServices::installForTesting(std::optional<LocationPickerServices> services) {
  installed_services() = std::move(services);
}

LocationPickerView::LocationPickerView(const Rect& frame, LocationPickerServices services)
    : View(frame), services_(std::move(services)) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float w = frame.size.width, h = frame.size.height;
  const float s = ips_ = shell_answer(&AppShell::iphone_scale);
  setBackgroundColor(Color::white(0.1f, 1));

  map_ = std::make_shared<MapView>(rect_make(0, 0, w, h));
  // This pointer shares the count of alive_ but points at the picker, so handing it to the map
  // does not make the map an owner of the view that contains it.
  map_->setDelegate(std::shared_ptr<MapViewDelegate>(alive_, static_cast<MapViewDelegate*>(this)));
  map_->setPlaces(OfflineReverseGeocoder::bundlePlaces());
  auto tap = std::make_shared<TapGestureRecognizer>();
  tap->addTarget(alive_, [this](GestureRecognizer& r) { handleMapTap(r); });
  map_->addGestureRecognizer(tap);
  addSubview(map_);

  // The bar takes its own touches: taps on it never reach the map.
  bg_ = std::make_shared<ImageView>(rect_make(0, h - 90 * s, w, 90 * s));
  bg_->setUserInteractionEnabled(true);
  gui.addGradientBackgroundToView(*bg_, Color::white(0.1f, 0.95f), Color::white(0.3f, 0.95f));
  addSubview(bg_);
  // The far south can be brought up from under the bar.
  map_->setObscuredInsets({0, 0, bg_->frame().size.height, 0});

  const Bundle& bundle = Bundle::mainBundle();
  caption_ = gui.labelWithFrame(rect_make(15 * s, 10 * s, 200 * s, 20 * s), 3, static_cast<int>(16 * s),
                                Color::white(1, 1), 0);
  caption_->setText(text_uppercase(bundle.localizedStringForKey("LocationPickerCaption", "", "Editor")));
  bg_->addSubview(caption_);

  confirmButton_ = gui.buttonWithStyle(1, 0.6f * s, 130 * s);
  confirmButton_->setTitle("DONE", kControlStateNormal);
  // The button is measured here because its size sets both its own centre and the width left for
  // the instructions. With s = 1, a view 480 wide and a button 80 wide, the centre is at x = 430,
  // 10 points in from the right edge. The casts keep the centre on whole points.
  const Size button = confirmButton_->bounds().size;
  confirmButton_->setCenter({static_cast<float>(static_cast<int>(w - button.width / 2 - 10 * s)),
                             static_cast<float>(static_cast<int>(90 * s - button.height / 2 - 10 * s))});
  confirmButton_->addTarget(
      alive_, [this](Control&) { confirm(); }, kControlEventTouchUpInside);
  bg_->addSubview(confirmButton_);

  // In the same example the text is 480 - 40 - 80 = 360 wide and runs from 15 to 375, which stops
  // 15 points short of the button at 390.
  instructions_ = gui.labelWithFrame(rect_make(15 * s, 30 * s, w - 40 * s - button.width, 50 * s), 1,
                                     static_cast<int>(12 * s), Color::white(0.8f, 1), 0);
  instructions_->setNumberOfLines(0);
  instructions_->setLineBreakMode(LineBreakMode::WordWrap);
  instructions_->setText(bundle.localizedStringForKey("LocationPickerInstructions", "", "Editor"));
  bg_->addSubview(instructions_);

  locationLabel_ = gui.labelWithFrame(rect_make(0, 10 * s, 250 * s, 15 * s), 2, static_cast<int>(12 * s),
                                      Color::white(1, 1), 0);
  // Places the right edge 10 * s from the view's edge: at width 480 and s = 1 the label spans 220
  // to 470. It stays hidden until a lookup gives a city.
  locationLabel_->setCenter({w - 125 * s - 10 * s, locationLabel_->center().y});
  locationLabel_->setTextAlignment(TextAlignment::Right);
  locationLabel_->setHidden(true);
  bg_->addSubview(locationLabel_);
}

LocationPickerView::~LocationPickerView() = default;

// Moves the view up by its own height, so the caller must have placed it one height below its
// final position. then runs after the animation, and only if the picker still exists and is not
// closing.
void LocationPickerView::slideUp(std::function<void()> then) {
  std::weak_ptr<int> alive = alive_;
  View::animateWithDuration(
      0.5,
      [this] {
        setCenter({center().x, center().y - bounds().size.height});
      },
      [this, alive, then = std::move(then)](bool) {
        // DONE while it slid up closes it: no pin comes.
        if (alive.lock() && !closing_) then();
      });
}

void LocationPickerView::showWithLatitude(float latitude, float longitude) {
  // Set before the slide so that DONE pressed during it still reports this position, though
  // without names.
  lastLocation_ = GeoCoordinate{latitude, longitude};
  slideUp([this] {
    addUserPin();
    updateLocation();
  });
}

void LocationPickerView::show() {
  const float latitude = services_.settings->floatForKey(kLatitudeKey);
  const float longitude = services_.settings->floatForKey(kLongitudeKey);
  // A latitude of 0 counts as no stored position. lastLocation_ then stays empty until the slide
  // ends, and DONE before that closes the picker without telling the delegate.
  if (latitude == 0) {
    slideUp([this] { getGeoIP(); });
    return;
  }
  showWithLatitude(latitude, longitude);
}

// Starts from the centre of the map as it stands, and stores that as the position like any other.
void LocationPickerView::getGeoIP() {
  lastLocation_ = map_->centerCoordinate();
  addUserPin();
  updateLocation();
}

// Needs lastLocation_ to be set. The old annotations go first, so the map holds a single pin.
void LocationPickerView::addUserPin() {
  map_->removeAnnotations(map_->annotations());
  trackAnnotation_ = std::make_shared<TrackAnnotation>(*lastLocation_);
  map_->addAnnotation(trackAnnotation_);
}

void LocationPickerView::updateLocation() {
  // The position is stored at each move of the pin, not at DONE, so the next show() starts from it
  // even if the player never confirmed.
  services_.settings->setDouble(lastLocation_->latitude, kLatitudeKey);
  services_.settings->setDouble(lastLocation_->longitude, kLongitudeKey);
  services_.settings->synchronize();
  // The names of the old position no longer hold: DONE must never pair them with the new pin.
  lastCity_.clear();
  lastCountry_.clear();
  locationLabel_->setHidden(true);
  if (!geoCoder_) geoCoder_ = services_.makeGeocoder();
  // Numbers the lookups so that late answers can be told apart. If the pin moves while lookup 1 is
  // pending, lookup 2 starts, and the answer carrying 1 is ignored whenever it arrives. The number
  // is raised before the request, so an immediate answer matches too.
  const int serial = ++lookupSerial_;
  std::weak_ptr<int> alive = alive_;
  geoCoder_->reverseGeocodeLocation(*lastLocation_,
                                    [this, alive, serial](const std::vector<Placemark>& placemarks,
                                                          const std::optional<std::string>& error) {
                                      if (alive.lock() && !error) geocoded(serial, placemarks);
                                    });
}

void LocationPickerView::geocoded(int serial, const std::vector<Placemark>& placemarks) {
  // An answer for an earlier position of the pin, or one that names nothing, changes nothing.
  if (serial != lookupSerial_ || placemarks.empty()) return;
  const Placemark& place = placemarks.front();
  // A place without a locality leaves the names empty and the label hidden, but the map still
  // moves to the pin.
  if (!place.locality.empty()) {
    lastCity_ = place.locality;
    lastCountry_ = place.isoCountryCode;
    locationLabel_->setText(lastCity_ + ", " + lastCountry_);
    locationLabel_->setHidden(false);
  }
  // Zooms in only from a wide view; a player who is already closer keeps the zoom and the map is
  // just centred.
  if (map_->region().span.latitudeDelta > kZoomAboveSpan) {
    map_->setRegion({*lastLocation_, {kZoomedSpan, kZoomedSpan}}, true);
  } else {
    map_->setCenterCoordinate(*lastLocation_, true);
  }
}

void LocationPickerView::handleMapTap(GestureRecognizer& tap) {
  if (tap.state() != GestureRecognizerState::Ended) return;
  lastLocation_ = map_->convertPointToCoordinate(tap.locationInView(map_.get()));
  addUserPin();
  updateLocation();
}

std::shared_ptr<MapAnnotationView> LocationPickerView::viewForAnnotation(
    MapView& map, const std::shared_ptr<MapAnnotation>& annotation) {
  std::shared_ptr<MapAnnotationView> view = map.dequeueReusableAnnotationViewWithIdentifier(kPinIdentifier);
  if (view) {
    view->setAnnotation(annotation);
  } else {
    view = std::make_shared<MapAnnotationView>(annotation, kPinIdentifier);
  }
  // Everything is set again on a reused view too, since it may still carry the lifted offset and
  // image of a drag.
  view->setUserInteractionEnabled(true);
  view->setDraggable(true);
  view->setCenterOffset(kPinOffset);
  view->setImage(TDImage::imageNamed("location_picker_icon"));
  view->setSelected(true);
  return view;
}

void LocationPickerView::didAddAnnotationViews(MapView& map,
                                               const std::vector<std::shared_ptr<MapAnnotationView>>& views) {
  for (const std::shared_ptr<MapAnnotationView>& view : views)
    map.selectAnnotation(*view->annotation(), false);
}

void LocationPickerView::didChangeDragState(MapView&, MapAnnotationView& view,
                                            AnnotationViewDragState newState, AnnotationViewDragState) {
  if (newState == AnnotationViewDragState::Starting) {
    view.setCenterOffset(kLiftedPinOffset);
    view.setImage(TDImage::imageNamed("location_picker_icon_drag"));
  } else if (newState == AnnotationViewDragState::Ending || newState == AnnotationViewDragState::Canceling) {
    // A cancelled drag is handled like a finished one: wherever the annotation now is becomes the
    // position. The pin itself is kept, unlike after a tap, which replaces it.
    lastLocation_ = view.annotation()->coordinate();
    updateLocation();
    view.setCenterOffset(kPinOffset);
    view.setImage(TDImage::imageNamed("location_picker_icon"));
    // The drag is closed here by the delegate, after the resting offset and image are back.
    view.setDragState(AnnotationViewDragState::None);
  }
}

void LocationPickerView::confirm() {
  if (closing_) return;
  // The names are empty if the lookup has not answered or found no city, so the delegate must
  // accept a position without them.
  if (lastLocation_) {
    if (std::shared_ptr<LocationPickerViewDelegate> delegate = delegate_.lock()) {
      delegate->locationPickerDidChooseLocationAtLatitude(static_cast<float>(lastLocation_->latitude),
                                                          static_cast<float>(lastLocation_->longitude),
                                                          lastCountry_, lastCity_);
    }
  }
  hide();
}

void LocationPickerView::hide() {
  if (closing_) return;
  // Set before the animation starts, so a second DONE or hide() cannot move the view down twice or
  // report the position again.
  closing_ = true;
  std::weak_ptr<int> alive = alive_;
  View::animateWithDuration(
      0.3,
      [this] {
        setCenter({center().x, center().y + bounds().size.height});
      },
      [this, alive](bool) {
        if (!alive.lock()) return;
        // The shell may hold the last reference: keep the picker for the rest of this call.
        std::shared_ptr<View> keep = shared_from_this();
        removeFromSuperview();
        // The shell is told last, once the view has left its parent.
        shell_answer(&AppShell::alertHidden);
      });
}
