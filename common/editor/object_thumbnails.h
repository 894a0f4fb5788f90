#pragma once

#include <optional>

#include "common/texture/image_file.h"

// Pictures of the scenery objects the editor's object picker offers: rendered from each object's
// mesh under the camera set for that mesh in the bundle's "editor-thumbs.json", and kept as PNG files
// in the caches folder, so each is rendered once per theme. GL thread only, with a current theme.

// Renders the pictures of the current theme's house, misc, sign and car objects that are missing
// (a file that does not decode counts as missing). Logs "editor thumbnails (%.4fs)". Broken bundle
// data (no camera for a mesh, an unknown object, a name too long) stops the program.
void editor_render_object_thumbnails();

// The picture of the object of the current theme, none when it has not been rendered.
std::optional<Image> editor_load_object_thumbnail(const char* object_name);
