#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/alert_back_target.h"
#include "platform/services/geo_places.h"
#include "platform/services/reverse_geocoder.h"
#include "ui/map_view.h"

class ImageView;
class KeyValueStore;
class Label;
class TDZoomingButton;

// Told on DONE when a position was set: the pin's latitude and longitude in degrees, and the ISO
// country code and city the latest lookup found for that very pin; both are empty when it found no
// city, failed or has not answered yet.
class LocationPickerViewDelegate {
 public:
  virtual ~LocationPickerViewDelegate() = default;
  virtual void locationPickerDidChooseLocationAtLatitude(float latitude, float longitude,
                                                         const std::string& country,
                                                         const std::string& city) = 0;
};

// What a picker works with: the settings store that remembers the last pin, and the reverse
// geocoder it makes at its first lookup.
struct LocationPickerServices {
  KeyValueStore* settings = nullptr;
  std::function<std::shared_ptr<ReverseGeocoder>()> makeGeocoder;

  // The root controller's settings store (the program's when there is no controller) and the
  // offline geocoder over the bundle's place table, answering on the UI's run loop.
  static LocationPickerServices standard();
  // What pickers made now use: the standard ones unless a test installed its own.
  static LocationPickerServices current();
  // Tests only: pickers made from now on use `services` (no value: the standard ones again).
  static void installForTesting(std::optional<LocationPickerServices> services);
};

// The pin of the track's location.
class TrackAnnotation : public MapAnnotation {
 public:
  explicit TrackAnnotation(GeoCoordinate coordinate) : theCoordinate(coordinate) {}
  GeoCoordinate coordinate() const override { return theCoordinate; }
  void setCoordinate(GeoCoordinate coordinate) override { theCoordinate = coordinate; }

  GeoCoordinate theCoordinate;
};

// A full-screen map on which the player pins the real-world place of a track: a tap on the map or
// the end of a drag of the pin moves it, remembers it in the settings and names it by reverse
// geocoding (city and country code in the bar). DONE hands the pin to the delegate and closes; it
// is the only way out, so the back press does nothing while the picker is open. The caller puts it
// above every screen (the shell's addAlert) just below the screen, frame (0, h, w, h), and opens it
// with show or showWithLatitude; it slides up, and when closed slides down and removes itself.
class LocationPickerView : public View, public AlertBackTarget, public MapViewDelegate {
 public:
  static constexpr const char* kLatitudeKey = "lastLocationLatitude";
  static constexpr const char* kLongitudeKey = "lastLocationLongitude";
  // A lookup's answer zooms a map that shows more than this many degrees of latitude...
  static constexpr double kZoomAboveSpan = 30;
  // ...to this many degrees around the pin: the region with its coasts, borders and cities.
  static constexpr double kZoomedSpan = 12;

  explicit LocationPickerView(const Rect& frame,
                              LocationPickerServices services = LocationPickerServices::current());
  ~LocationPickerView() override;

  void setDelegate(std::weak_ptr<LocationPickerViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<LocationPickerViewDelegate> delegate() const { return delegate_.lock(); }

  // Opens at the given point.
  void showWithLatitude(float latitude, float longitude);
  // Opens at the remembered point; with none (a remembered latitude of 0 counts as none) at the
  // map's centre once the picker is up.
  void show();
  // DONE: delivers the pin when one was set, then hides.
  void confirm();
  void hide();
  // The back press: ignored.
  void back() override {}

  const std::shared_ptr<MapView>& map() const { return map_; }
  // The bar along the bottom: caption, instructions, place and DONE.
  const std::shared_ptr<ImageView>& bar() const { return bg_; }
  const std::shared_ptr<TDZoomingButton>& confirmButton() const { return confirmButton_; }
  const std::shared_ptr<Label>& locationLabel() const { return locationLabel_; }
  const std::shared_ptr<TrackAnnotation>& trackAnnotation() const { return trackAnnotation_; }
  const std::optional<GeoCoordinate>& lastLocation() const { return lastLocation_; }
  const std::string& lastCity() const { return lastCity_; }
  const std::string& lastCountry() const { return lastCountry_; }

  // The map's delegate.
  std::shared_ptr<MapAnnotationView> viewForAnnotation(
      MapView& map, const std::shared_ptr<MapAnnotation>& annotation) override;
  void didAddAnnotationViews(MapView& map,
                             const std::vector<std::shared_ptr<MapAnnotationView>>& views) override;
  void didChangeDragState(MapView& map, MapAnnotationView& view, AnnotationViewDragState newState,
                          AnnotationViewDragState oldState) override;

 private:
  void slideUp(std::function<void()> then);
  // Takes the map's centre as the position.
  void getGeoIP();
  void addUserPin();
  // Remembers the position and looks its place up.
  void updateLocation();
  void handleMapTap(GestureRecognizer& tap);
  void geocoded(int serial, const std::vector<Placemark>& placemarks);

  LocationPickerServices services_;
  float ips_ = 1;
  std::shared_ptr<ReverseGeocoder> geoCoder_;
  std::shared_ptr<MapView> map_;
  std::optional<GeoCoordinate> lastLocation_;
  std::string lastCountry_;
  std::string lastCity_;
  // The serial of the latest lookup: only its answer names the pin.
  int lookupSerial_ = 0;
  bool closing_ = false;
  std::shared_ptr<TrackAnnotation> trackAnnotation_;
  std::shared_ptr<ImageView> bg_;
  std::shared_ptr<TDZoomingButton> confirmButton_;
  std::shared_ptr<Label> locationLabel_;
  std::shared_ptr<Label> caption_;
  std::shared_ptr<Label> instructions_;
  std::weak_ptr<LocationPickerViewDelegate> delegate_;
  // Stands for the picker in the weak links its map and recognisers hold.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
