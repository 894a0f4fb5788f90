// The options dialog's sound panel over the root controller with the sound layer started on the
// bundle's projects: what show loads, what dragging applies at once, what only leaving stores, and
// the options hosting the panel.
#include "app/options/options_sound_menu.h"

#include <gtest/gtest.h>

#include "app/options/options_main_view.h"
#include "app/options/options_view.h"
#include "app/shell/settings_keys.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_ui_sounds.h"
#include "common/sound/sound.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/log_capture.h"
#include "ui/label.h"
#include "ui/slider.h"

namespace {

// Runs the sound panel against a started sound layer, so three places can be compared: the slider,
// the layer's current volume in `sound_bank`, and the stored setting. Dragging moves the first two
// together; the setting follows when the panel is hidden.
class SoundPanelTest : public RootControllerTest {
 protected:
  void SetUp() override {
    reachHome();
    // Has to exist before sound_init() so that it captures what the start logs; it ends with
    // SetUp.
    LogCapture quiet;
    sound_init();
  }
  // The sound layer is global state shared through `sound_bank`, so every test ends the one that
  // its SetUp started.
  void TearDown() override { sound_destroy(); }

  std::shared_ptr<OptionsSoundMenu> open() {
    const float ips = TorvandaController::iphone_scale();
    auto panel = std::make_shared<OptionsSoundMenu>(rect_make(0, 0, 460 * ips, 270 * ips));
    controller->view()->addSubview(panel);
    panel->show();
    return panel;
  }
  // Sets the value and then sends the value-changed action itself, since the panel acts on that
  // event and no real touch is made here.
  static void drag(Slider& slider, float value) {
    slider.setValue(value);
    slider.sendActionsForControlEvents(kControlEventValueChanged);
  }
  static float musicSystemVolume() {
    // Starts outside the range 0 to 1, so a read that fails cannot be mistaken for a real volume.
    float volume = -1;
    EXPECT_EQ(sound_bank.music_system.getVolume(&volume), AUDIO_OK);
    return volume;
  }
};

TEST_F(SoundPanelTest, BuiltHiddenWithCaptionsAndSlidersOverTheRangeZeroToOne) {
  const float ips = TorvandaController::iphone_scale();
  // Built without show(), which is why its alpha is still 0; the captions and sliders are already
  // complete.
  OptionsSoundMenu panel(rect_make(0, 0, 460 * ips, 270 * ips));
  EXPECT_EQ(panel.alpha(), 0);
  EXPECT_EQ(panel.sfxCaption()->text(), "EFFECTS");
  EXPECT_EQ(panel.musicCaption()->text(), "MUSIC");
  for (const auto& slider : {panel.sfxSlider(), panel.musicSlider()}) {
    EXPECT_EQ(slider->minimumValue(), 0);
    EXPECT_EQ(slider->maximumValue(), 1);
    EXPECT_EQ(slider->frame().origin.x, 50);
    // The margins are 50 points on each side and do not scale with ips: at ips 1 the slider is 360
    // wide, at ips 2 it is 820.
    EXPECT_EQ(slider->frame().size.width, 460 * ips - 100);
    EXPECT_TRUE(slider->minimumValueImage());
    EXPECT_TRUE(slider->maximumValueImage());
    EXPECT_TRUE(slider->currentThumbImage());
  }
  EXPECT_EQ(panel.sfxSlider()->frame().origin.y, 60);
  EXPECT_EQ(panel.musicSlider()->frame().origin.y, 140);
}

TEST_F(SoundPanelTest, ShowLoadsTheStoredVolumesWithoutApplyingThem) {
  settings.setFloat(0.3f, kSfxVolumeSetting);
  settings.setFloat(0.7f, kMusicVolumeSetting);
  // 0.9 differs from both stored values, so if show() applied either of them the layer's volume
  // would visibly change.
  sound_set_sfx_volume(0.9f);
  sound_set_music_volume(0.9f);
  auto panel = open();
  EXPECT_FLOAT_EQ(panel->sfxSlider()->value(), 0.3f);
  EXPECT_FLOAT_EQ(panel->musicSlider()->value(), 0.7f);
  EXPECT_EQ(sound_bank.sfx_volume, 0.9f);
  EXPECT_EQ(sound_bank.music_volume, 0.9f);
  // Read from the music system as well as from the layer's own record, since the two are separate
  // values.
  EXPECT_EQ(musicSystemVolume(), 0.9f);
}

TEST_F(SoundPanelTest, DraggingEffectsToZeroSilencesUiSoundsAtOnceAndStoresOnlyOnLeaving) {
  settings.setFloat(0.8f, kSfxVolumeSetting);
  sound_set_sfx_volume(0.8f);
  auto panel = open();
  drag(*panel->sfxSlider(), 0);
  EXPECT_EQ(sound_bank.sfx_volume, 0);
  // Counts how often this effect was started. At volume 0 the button sound is not started at all,
  // so the number stays the same.
  const uint32_t before = sound_bank.effect_starts[SOUND_UI_SMALL_BUTTON_DOWN];
  TDUiSounds::smallButtonDown();
  EXPECT_EQ(sound_bank.effect_starts[SOUND_UI_SMALL_BUTTON_DOWN], before) << "silent at once";
  // The layer is already at 0 while the setting still holds 0.8; hide() below is what brings them
  // together.
  EXPECT_EQ(settings.floatForKey(kSfxVolumeSetting), 0.8f) << "not stored while shown";

  drag(*panel->musicSlider(), 0.25f);
  EXPECT_EQ(musicSystemVolume(), 0.25f);
  panel->hide();
  EXPECT_EQ(settings.floatForKey(kSfxVolumeSetting), 0);
  EXPECT_EQ(settings.floatForKey(kMusicVolumeSetting), 0.25f);
}

TEST_F(SoundPanelTest, MusicEqualToTheSoundLayersMakesNoCall) {
  sound_set_music_volume(0.6f);
  auto panel = open();
  // Set behind the layer's back: a call would overwrite it.
  ASSERT_EQ(sound_bank.music_system.setVolume(0.2f), AUDIO_OK);
  // The layer still records 0.6, so this drag is no change to it and the system keeps its 0.2. The
  // next drag, to 0.4, differs from the record and goes through to both.
  drag(*panel->musicSlider(), 0.6f);
  EXPECT_EQ(musicSystemVolume(), 0.2f);
  drag(*panel->musicSlider(), 0.4f);
  EXPECT_EQ(musicSystemVolume(), 0.4f);
  EXPECT_EQ(sound_bank.music_volume, 0.4f);
}

TEST_F(SoundPanelTest, TheOptionsHostThePanelAndLeavingItStoresTheVolumes) {
  settings.setFloat(0.5f, kSfxVolumeSetting);
  controller->showSettingsWithActiveScreen(OptionsView::kMainMenu);
  loop.advance(OptionsView::kSlideSeconds + 0.01);
  std::shared_ptr<OptionsView> options = controller->optionsView();
  options->mainView()->soundButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  loop.advance(OptionsView::kSlideSeconds + 0.01);
  std::shared_ptr<OptionsSoundMenu> panel = options->soundView();
  ASSERT_TRUE(panel);
  EXPECT_EQ(options->displayedSubmenu(), panel);
  EXPECT_EQ(panel->alpha(), 1);
  EXPECT_FALSE(options->backButton()->isHidden());

  drag(*panel->sfxSlider(), 0.1f);
  options->back();
  EXPECT_EQ(options->displayedSubmenu(), options->mainView());
  // Going back hides the panel, which stores the volume at once, before the slide has run.
  EXPECT_FLOAT_EQ(settings.floatForKey(kSfxVolumeSetting), 0.1f);

  loop.advance(OptionsView::kSlideSeconds + 0.01);
  options->mainView()->soundButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(options->soundView(), panel) << "made once";
  // The reused panel reads the stored volume on its second show and gets the 0.1 that leaving it
  // had saved.
  EXPECT_FLOAT_EQ(panel->sfxSlider()->value(), 0.1f);
}

}  // namespace
