#pragma once

#include <string>

#include "tools/theme_content/pictures.h"
#include "tools/theme_content/shape_builder.h"

// The bundle's models and the pictures they are painted with, made from their file names.

// The solids of the model file (".mlz") of that name; false for a name it does not know. Foliage
// files ("_foliage") are of the foliage kind, car parts of the car-part kind, hulls collision-only.
bool model_shape(const std::string& file_name, ShapeBuilder* builder);

// The four materials of an object's picture (".png"); false for a name that is not an object's.
bool object_look(const std::string& file_name, Material (&slots)[4]);

// Model files of the car fleet, which no theme names: for each car its body, windows, brake lamps,
// wheel and collision hull ("car1_body.mlz", ...), painted with "car1_paint.png"; the rear lamps' lit,
// unlit and reversing textures the cars share ("car_lamp_on.png", ...).
extern const char* const kFleetModels[];
extern const char* const kFleetPictures[];
