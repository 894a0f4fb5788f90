/*
 * Gives a track document a new area and remakes the two grid texts that depend on its size. The
 * old area is read before it is overwritten, because the resize functions need the old width and
 * height as well as the new. The new area is then read back as a test, and the grids are touched
 * only if both readings succeed.
 */
#include "app/editor/editor_area.h"

#include <cstdint>
#include <optional>
#include <string>

#include "common/ground/ground_grid.h"
#include "common/track_document/track_document.h"
#include "common/vegetation/vegetation_grid.h"
#include "platform/base/json.h"

namespace {

using GridResize = std::optional<std::string> (*)(const char*, uint32_t, uint32_t, uint32_t, uint32_t);

void resize_grid(Json& document, const char* key, GridResize resize, const TrackArea& area, int width,
                 int height) {
  const auto text = document.find(key);
  if (text == document.end() || !text->is_string()) return;
  std::optional<std::string> resized =
      resize(text->get_ref<const std::string&>().c_str(), area.width, area.height,
             static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  // Without a result from the resize function the old text stays.
  if (resized) *text = std::move(*resized);
}

}  // namespace

void editor_replace_area(Json& document, int width, int height) {
  const std::optional<TrackArea> area = track_document_area(document);
  Json replaced = Json::array({width, height});
  // The surface is an optional third element, left out when empty.
  if (area && !area->surface.empty()) replaced.push_back(area->surface);
  document["area"] = std::move(replaced);
  // A size the track reader refuses is left for the editor to refuse.
  if (!area || !track_document_area(document)) return;
  resize_grid(document, "decals", ground_resize_decals, *area, width, height);
  resize_grid(document, "vegetation_coverage", vegetation_resize_coverage, *area, width, height);
}
