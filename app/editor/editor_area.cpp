#include "app/editor/editor_area.h"

#include <nlohmann/json.hpp>

void editor_replace_area(Json& document, int width, int height) {
  Json area = Json::array({width, height});
  const auto old = document.find("area");
  if (old != document.end() && old->is_array() && old->size() == 3) area.push_back((*old)[2]);
  document["area"] = std::move(area);
}
