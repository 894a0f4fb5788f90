#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/services/reverse_geocoder.h"

// A reverse geocoder that holds every lookup until the test answers it, in any order: with a
// place, with no placemark, or with an error. Answered lookups stay listed.
class FakeReverseGeocoder : public ReverseGeocoder {
 public:
  struct Lookup {
    GeoCoordinate location;
    Completion completion;
    bool answered = false;
  };

  void reverseGeocodeLocation(GeoCoordinate location, Completion completion) override {
    lookups.push_back({location, std::move(completion)});
  }

  // Answers lookup `index` (from 0, in the order asked) with one placemark.
  void answer(size_t index, const std::string& city, const std::string& country) {
    finish(index, {Placemark{city, country}}, std::nullopt);
  }
  void answerNothing(size_t index) { finish(index, {}, std::nullopt); }
  void fail(size_t index) { finish(index, {}, std::string("the lookup failed")); }

  std::vector<Lookup> lookups;

 private:
  void finish(size_t index, const std::vector<Placemark>& placemarks,
              const std::optional<std::string>& error) {
    Lookup& lookup = lookups.at(index);
    lookup.answered = true;
    // Copied first: the answer may start a new lookup, which grows the list.
    Completion completion = lookup.completion;
    completion(placemarks, error);
  }
};
