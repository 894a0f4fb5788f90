#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/geo_places.h"

class RunLoop;

// What a reverse lookup names at a point: the city (locality; empty when the place has none) and
// the country's ISO code.
struct Placemark {
  std::string locality;
  std::string isoCountryCode;
};

// Names the place at a point. The answer comes later, on the thread of the caller's run loop: the
// placemarks found (none when there is no place), or the error that stopped the lookup.
class ReverseGeocoder {
 public:
  using Completion =
      std::function<void(const std::vector<Placemark>& placemarks, const std::optional<std::string>& error)>;

  virtual ~ReverseGeocoder() = default;
  virtual void reverseGeocodeLocation(GeoCoordinate location, Completion completion) = 0;
};

// The geocoder of this platform, which has no online one: the nearest place of a table within
// 500 km gives the one placemark, farther points have none. Answers on the next turn of its loop.
class OfflineReverseGeocoder : public ReverseGeocoder {
 public:
  static constexpr double kReachKm = 500;

  // Null places: every lookup fails (the table could not be read).
  OfflineReverseGeocoder(std::shared_ptr<const std::vector<GeoPlace>> places, RunLoop& loop);

  // The bundle's "places.json", read at the first call and kept; null when it is missing or spoilt.
  static std::shared_ptr<const std::vector<GeoPlace>> bundlePlaces();

  void reverseGeocodeLocation(GeoCoordinate location, Completion completion) override;

 private:
  std::shared_ptr<const std::vector<GeoPlace>> places_;
  RunLoop& loop_;
};
