#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/geo_places.h"

// Reads the system's time-zone tables into the geocoder's place table: every zone of "zone.tab"
// names a city (the zone's last part, "America/Argentina/Buenos_Aires" -> "Buenos Aires") with its
// country's ISO code and its position.

// "+DDMM+DDDMM" or "+DDMMSS+DDDMMSS" (signs + or -) as degrees; no value for anything else.
std::optional<GeoCoordinate> place_source_coordinates(std::string_view text);

// The city a zone name stands for.
std::string place_source_city(std::string_view zone);

// The places of a "zone.tab" text whose code "iso3166.tab" lists as a country, ordered by country
// code, then city. Antarctica's research stations are left out: they are no places a track lies
// in. Lines that cannot be read are named in `faults`, one each, and skipped.
std::vector<GeoPlace> place_source_read(const std::string& zoneTable, const std::string& countryTable,
                                        std::vector<std::string>* faults);

// The table as geo_places_read reads it, one place a line.
std::string place_source_json(const std::vector<GeoPlace>& places);
