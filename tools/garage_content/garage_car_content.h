#pragma once

#include <string>
#include <vector>

#include "tools/car_content/car_bodies.h"
#include "tools/garage_content/garage_room.h"

// What the garage adds to the fleet's cars: for each body the parts of the detailed variant (the
// headlight units and their glass, interior, roll cage, door handles) and its floor shadow; for all
// cars the specular maps that match the paint pictures and the pictures of the interior, the lamps
// and the handles.

struct GarageBody {
  const BodyStyle* style;
  LampPlace front_lamp;  // the right head lamp in body coordinates, from the fleet's "front_flare"
};

// The bodies the fleet's cars use (each once, in fleet order), read from the fleet file; false with
// the reason when a car names a body that is not one of the car content's.
bool garage_fleet_bodies(const std::string& fleet_path, std::vector<GarageBody>* bodies, std::string* error);

std::vector<NamedMesh> garage_car_meshes(const std::vector<GarageBody>& bodies);
std::vector<NamedPicture> garage_car_pictures(const std::vector<GarageBody>& bodies);
