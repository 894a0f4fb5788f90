#include "app/editor/editor_window.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app/editor/torvanda_editor_screens.h"
#include "app/shell/app_shell.h"
#include "common/editor/editor_modes.h"
#include "common/editor/road_operations.h"
#include "common/resources/theme.h"
#include "platform/base/log.h"
#include "platform/device/device_profile.h"

namespace {

// The area of a new track in the editor window, in 400-unit cells.
constexpr int kWindowAreaWidth = 2;
constexpr int kWindowAreaHeight = 2;
constexpr int kEditorScreenId = 2;

struct ModeKey {
  SDL_Scancode key;
  void (*choose)();
};

constexpr ModeKey kModeKeys[] = {
    {SDL_SCANCODE_1, editor_set_mode_road_shape},     {SDL_SCANCODE_2, editor_set_mode_road_properties},
    {SDL_SCANCODE_3, editor_set_mode_objects},        {SDL_SCANCODE_4, editor_set_mode_road_surface},
    {SDL_SCANCODE_5, editor_set_mode_segment_select}, {SDL_SCANCODE_6, editor_set_mode_start},
    {SDL_SCANCODE_7, editor_set_mode_finish},         {SDL_SCANCODE_8, editor_set_mode_checkpoints},
    {SDL_SCANCODE_9, editor_set_mode_forest},         {SDL_SCANCODE_0, editor_set_mode_ground_surface},
    {SDL_SCANCODE_R, editor_set_mode_draw_road},      {SDL_SCANCODE_M, editor_set_mode_minimap_segments},
    {SDL_SCANCODE_A, editor_select_all_segments},     {SDL_SCANCODE_D, editor_deselect_all_segments},
};

// The stand-in root controller: only what the editor asks of it does something.
class EditorWindowShell : public AppShell {
 public:
  EditorWindowShell(std::function<void()> leave, std::function<void()> failed, std::function<void()> shown)
      : leave_(std::move(leave)), failed_(std::move(failed)), shown_(std::move(shown)) {}
  int w() override { return static_cast<int>(device_profile_current().width); }
  int h() override { return static_cast<int>(device_profile_current().height); }
  float iphone_scale() override { return 1; }
  float ipad_scale() override { return 1; }
  // The editor is all the window shows.
  int getActiveScreen() override { return kEditorScreenId; }
  void hideTransition() override { shown_(); }
  void closeEditor() override {
    LOG("closing the editor");
    leave_();
  }
  void showGarageWithOptions(const Json&) override {}
  // The window runs no race, so nothing comes back to the editor.
  void showEditorWithOptions(const Json&) override { LOG("editor: no race to return from"); }
  bool isRaceInProgress() override { return false; }
  void gameSaveLoaded() override {}
  void showStatusBarAnimated(bool) override {}
  void updateStatusBar() override {}
  void showModalLoaderWithCaption(const std::string&) override {}
  void hideModalLoader() override {}
  std::string default_locale() override { return "en_US"; }
  std::string versionString() override { return "dev"; }
  void showAlert(const ShellAlert& alert) override { std::fprintf(stderr, "%s\n", alert.message.c_str()); }
  void alertConfirmed() override {}
  void showErrorMessage(const std::string& message) override {
    LOG("%s", message.c_str());
    std::fprintf(stderr, "Error: %s\n", message.c_str());
    failed_();
  }
  void showLevelupAlertWithTokens(int, int, int, int, int, int) override {}
  void showEventUnlockedAlert(const std::string&) override {}
  bool getNetworkReachable() override { return false; }
  void reachabilityChanged(bool) override {}
  void checkPlayerOnServer() override {}
  void facebookLogin() override {}
  bool canUseAnalytics() override { return false; }
  void setCanUseAnalytics(bool) override {}
  std::string getAnalyticsTid() override { return {}; }
  void registerEvent(const std::string&, const Json&) override {}
  void registerEvent(const std::string&, const std::string&, const std::string&, const Json&) override {}
  void registerEventCategory(const std::string&, const std::string&, const Json&) override {}
  void logNamedEvent(const std::string&, const std::string&, const std::string&, const Json&) override {}
  Json featuredTracks() override { return Json::array(); }
  void setFeaturedTracks(const Json&) override {}

 private:
  std::function<void()> leave_;
  std::function<void()> failed_;
  std::function<void()> shown_;
};

}  // namespace

EditorWindowController::EditorWindowController(const std::string& theme, KeyValueStore& settings)
    : EditorViewController(Json{{"start_type", kEditorStartBlank},
                                {"width", kWindowAreaWidth},
                                {"height", kWindowAreaHeight},
                                {"theme", theme}},
                           std::make_shared<TorvandaEditorScreens>(), settings) {
  setPreferredFramesPerSecond(60);
  SDL_AddEventWatch(watchKeys, this);
}

EditorWindowController::~EditorWindowController() { SDL_DelEventWatch(watchKeys, this); }

int EditorWindowController::watchKeys(void* self, SDL_Event* event) {
  if (event->type == SDL_KEYDOWN && !event->key.repeat) {
    static_cast<EditorWindowController*>(self)->pressed_.push_back(event->key.keysym.scancode);
  }
  return 0;
}

void EditorWindowController::update() {
  EditorViewController::update();
  std::vector<int> pressed;
  pressed.swap(pressed_);
  if (!isPreloaded()) return;
  for (int scancode : pressed) keyPressed(scancode);
}

void EditorWindowController::keyPressed(int scancode) {
  if (scancode == SDL_SCANCODE_Z) {
    topMenuSelectedRestoreButton();
    return;
  }
  if (scancode == SDL_SCANCODE_O) {
    nextObject();
    return;
  }
  for (const ModeKey& mode : kModeKeys) {
    if (mode.key == scancode) mode.choose();
  }
}

void EditorWindowController::nextObject() {
  if (!current_theme || current_theme->house_objects.size == 0) return;
  const auto& objects = current_theme->house_objects;
  objectsPickerDidSelectObject(objects[object_index_ % objects.size].name);
  ++object_index_;
  editor_set_mode_objects();
}

void EditorWindowController::pressesBegan() { quitEditorFunction(); }

std::shared_ptr<AppShell> editor_window_shell(std::function<void()> leave, std::function<void()> failed,
                                              std::function<void()> shown) {
  return std::make_shared<EditorWindowShell>(std::move(leave), std::move(failed), std::move(shown));
}

bool editor_window_arguments(int argc, char** argv, std::string* theme) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--editor") != 0) continue;
    *theme = i + 1 < argc && argv[i + 1][0] != '-' ? argv[i + 1] : "theme1";
    return true;
  }
  return false;
}
