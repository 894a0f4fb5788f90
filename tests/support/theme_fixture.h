#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/scoped_env.h"

struct Theme;

// Points the bundle at another folder while it lives (DUSTREK_BUNDLE), then restores it.
class ScopedBundle {
 public:
  explicit ScopedBundle(const std::string& dir) : env_("DUSTREK_BUNDLE", dir) {}

 private:
  ScopedEnv env_;
};

struct ThemeDeleter {
  void operator()(Theme* theme) const;
};
using ThemePtr = std::unique_ptr<Theme, ThemeDeleter>;

// Loads a theme file of tests/fixtures/theme.
ThemePtr test_load_fixture_theme(const char* file_name);

// The texture descriptions of every ground and road surface of the bundle's themes (loaded and freed again).
std::vector<std::string> test_bundle_surface_textures();

// Sets the current theme, daytime and weather while it lives, then restores them.
class ScopedScene {
 public:
  ScopedScene(Theme* theme, int daytime, int weather);
  ~ScopedScene();
  ScopedScene(const ScopedScene&) = delete;
  ScopedScene& operator=(const ScopedScene&) = delete;

 private:
  Theme* saved_theme_;
  int saved_daytime_;
  int saved_weather_;
};
