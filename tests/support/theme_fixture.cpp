/*
 * Loads themes for tests and swaps the global scene state around them. A single fixture theme is
 * handed over as an owning pointer, while the bundle's themes pass through the global list and
 * leave only copied strings behind.
 */
#include "tests/support/theme_fixture.h"

#include "common/resources/daytime.h"
#include "common/resources/theme.h"

void ThemeDeleter::operator()(Theme* theme) const { delete theme; }

ThemePtr test_load_fixture_theme(const char* file_name) {
  // Lives until the return, so the name resolves in the fixtures folder only during the load.
  ScopedBundle bundle(DUSTREK_FIXTURES_DIR "/theme");
  return ThemePtr(res_load_theme(file_name));
}

std::vector<std::string> test_bundle_surface_textures() {
  res_load_theme_list({"themes/theme1.json", "themes/theme2.json", "themes/theme3.json"});
  std::vector<std::string> descs;
  for (Theme* theme : theme_list) {
    for (const ThemeSurface& surface : theme->surfaces) descs.push_back(surface.texture);
    for (const ThemeRoadSurface& surface : theme->road_surfaces) descs.push_back(surface.texture);
  }
  // The descriptions are already copied as strings.
  res_release_theme_list();
  return descs;
}

ScopedScene::ScopedScene(Theme* theme, int daytime, int weather)
    : saved_theme_(current_theme), saved_daytime_(current_daytime), saved_weather_(current_weather) {
  current_theme = theme;
  current_daytime = daytime;
  current_weather = weather;
}

ScopedScene::~ScopedScene() {
  current_theme = saved_theme_;
  current_daytime = saved_daytime_;
  current_weather = saved_weather_;
}
