#include "tests/support/theme_fixture.h"

#include "common/resources/daytime.h"
#include "common/resources/theme.h"

void ThemeDeleter::operator()(Theme* theme) const { delete theme; }

ThemePtr test_load_fixture_theme(const char* file_name) {
  ScopedBundle bundle(DUSTREK_FIXTURES_DIR "/theme");
  return ThemePtr(res_load_theme(file_name));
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
