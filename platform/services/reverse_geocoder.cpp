/*
 * Answers a reverse lookup from a table held in memory: the nearest place within reach is found
 * during the call, and the answer is handed over through the run loop. The table is shared and
 * read-only, so several geocoders can use the one bundlePlaces loads.
 */
#include "platform/services/reverse_geocoder.h"

#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/run_loop.h"

OfflineReverseGeocoder::OfflineReverseGeocoder(std::shared_ptr<const std::vector<GeoPlace>> places,
                                               RunLoop& loop)
    : places_(std::move(places)), loop_(loop) {}

std::shared_ptr<const std::vector<GeoPlace>> OfflineReverseGeocoder::bundlePlaces() {
  // Initialised once, so a failed load is kept too: later calls get the same null, with no second
  // read or log line.
  static const std::shared_ptr<const std::vector<GeoPlace>> places = [] {
    std::shared_ptr<const std::vector<GeoPlace>> table;
    std::string text;
    const std::string path = Bundle::mainBundle().pathForResource("places", "json");
    if (!path.empty() && path_read_file(path, &text)) {
      if (std::optional<std::vector<GeoPlace>> read = geo_places_read(text)) {
        table = std::make_shared<const std::vector<GeoPlace>>(std::move(*read));
      }
    }
    if (!table) LOG("the place table places.json is missing or spoilt: no place will be named");
    return table;
  }();
  return places;
}

void OfflineReverseGeocoder::reverseGeocodeLocation(GeoCoordinate location, Completion completion) {
  std::vector<Placemark> placemarks;
  std::optional<std::string> error;
  if (!places_) {
    // Only a missing table is an error; a point with nothing in reach gives empty placemarks and
    // no error.
    error = "no place table";
  } else if (const GeoPlace* place = geo_nearest_place(*places_, location, kReachKm)) {
    placemarks.push_back({place->city, place->country});
  }
  loop_.post(
      [completion = std::move(completion), placemarks = std::move(placemarks), error = std::move(error)] {
        if (completion) completion(placemarks, error);
      });
}
