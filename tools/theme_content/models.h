#pragma once

#include <string>

#include "tools/theme_content/pictures.h"
#include "tools/theme_content/shape_builder.h"

// The bundle's models and the pictures they are painted with, made from their file names.

// The solids of the model file (".mlz") of that name; false for a name it does not know. Foliage
// files ("_foliage") are of the foliage kind.
bool model_shape(const std::string& file_name, ShapeBuilder* builder);

// The four materials of an object's picture (".png"); false for a name that is not an object's.
bool object_look(const std::string& file_name, Material (&slots)[4]);
