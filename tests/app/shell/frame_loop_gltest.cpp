/*
 * Runs the frame loop against a real GL context and reads the pixels back, to check both what is
 * shown and how little is drawn for it. Small view controllers supply the trees: a GL scene under
 * a translucent strip, a slow fade, a menu and a view that counts its layouts. Most tests change a
 * tree, advance a clock that they control and ask drawFrameIfNeeded for a frame, which it refuses
 * when nothing has changed. Partial frames are compared with the same tree composited whole, and
 * the compositor's pixel count shows what each frame cost.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "common/gfx/gfx_state.h"
#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "platform/device/device_profile.h"
#include "platform/services/game_controllers.h"
#include "platform/services/virtual_gamepad.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_loop.h"
#include "ui/button.h"
#include "ui/gl_view.h"
#include "ui/image_view.h"
#include "ui/ui_gl_program.h"
#include "ui/view_controller.h"
#include "ui/view_snapshot.h"
#include "ui/window.h"

namespace {

// A red triangle on blue, half a turn a second on the loop's clock, drawn when asked.
class TriangleScene : public GLViewDelegate {
 public:
  void drawInRect(GLView& /*view*/, const Rect& /*rect*/) override {
    ++frames;
    gl.ClearColor(0, 0, 1, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The angle depends on the clock alone: at 100 it is 100 pi, which is 50 full turns, and at
    // 100.5 it is a quarter turn further.
    float turn = static_cast<float>(ui_run_loop().now()) * std::numbers::pi_v<float>;
    float corners[6];
    for (int i = 0; i < 3; ++i) {
      // The corners lie a third of a turn apart at 0.9 of the way to the edge, already in clip
      // coordinates, so both matrices below can be the identity.
      float angle = turn + static_cast<float>(i) * 2 * std::numbers::pi_v<float> / 3;
      corners[2 * i] = 0.9f * std::cos(angle);
      corners[2 * i + 1] = 0.9f * std::sin(angle);
    }
    const ShaderProgram& colour = ui_gl_program().colour;
    // Uniforms are set on the program in use, so this has to come before the Uniform calls.
    ui_gl_use_colour_program();
    gfx_set_render_state(0);
    // With no vertex array or buffer bound, the pointer given to VertexAttribPointer is read as an
    // address in memory. With a buffer bound it would be taken as an offset into it.
    gfx_bind_vertex_array(0);
    gfx_bind_array_buffer(0);
    gl.UniformMatrix4fv(colour.uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                        gfx_identity_matrix());
    gl.UniformMatrix4fv(colour.uniform_locations[UNIFORM_MODEL], 1, GL_FALSE, gfx_identity_matrix());
    gl.Uniform4f(colour.uniform_locations[UNIFORM_COLOR], 1, 0, 0, 1);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    // The attribute still points at `corners`, which ends with this call, so it must not stay
    // enabled for later draws.
    gl.DisableVertexAttribArray(0);
  }
  int frames = 0;
};

// A 4 x 4 opaque image of one colour. Components run from 0 to 1 and are cut to bytes: 0.2 becomes
// 51.
std::shared_ptr<UIImage> plain_image(float r, float g, float b) {
  std::vector<uint8_t> rgba(4 * 4 * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = static_cast<uint8_t>(r * 255);
    rgba[i + 1] = static_cast<uint8_t>(g * 255);
    rgba[i + 2] = static_cast<uint8_t>(b * 255);
    rgba[i + 3] = 255;
  }
  return UIImage::imageWithRGBA(rgba.data(), 4, 4, 1);
}

// The GL scene over the whole screen, under a white strip at half strength holding a button
// (green, yellow while pressed).
class SceneController : public ViewController {
 public:
  std::shared_ptr<TriangleScene> scene = std::make_shared<TriangleScene>();
  std::shared_ptr<GLView> gl_view;
  std::shared_ptr<Button> button;
  int presses = 0;
  int backs = 0;

  // Counts the press and does not pass it on to the base class.
  void pressesBegan() override { ++backs; }

 protected:
  // Subviews added later lie on top, so the strip covers the scene. The button, at (20, 10) within
  // a strip that starts at y 120, spans x 20 to 100 and y 130 to 170 on screen, which puts its
  // middle at (60, 150).
  void loadView() override {
    auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
    gl_view = std::make_shared<GLView>(root->bounds());
    gl_view->setDelegate(scene);
    root->addSubview(gl_view);
    auto overlay = std::make_shared<View>(rect_make(0, 120, kTestDrawableWidth, 60));
    overlay->setBackgroundColor(Color::rgba(1, 1, 1, 1));
    overlay->setAlpha(0.5f);
    root->addSubview(overlay);
    button = std::make_shared<Button>(rect_make(20, 10, 80, 40));
    button->setBackgroundImage(plain_image(0, 1, 0), kControlStateNormal);
    button->setBackgroundImage(plain_image(1, 1, 0), kControlStateHighlighted);
    // The controller is given as a weak owner, because the button it holds would otherwise hold it
    // in turn.
    button->addTarget(
        weak_from_this(), [this](Control&) { ++presses; }, kControlEventTouchUpInside);
    overlay->addSubview(button);
    setView(root);
  }
};

// The event is zeroed first, so fields that are not set here hold no stray values.
SDL_Event mouse_button(uint32_t type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = x;
  event.button.y = y;
  return event;
}

// The device profile is global. Each test gets one of the test drawable's size at scale 1, so
// points and pixels are the same, and the former profile is put back afterwards.
class FrameLoopGlTest : public UiLoopTest {
 protected:
  void SetUp() override {
    test_gfx_prepare();
    saved_profile_ = device_profile_current();
    DeviceProfile screen;
    screen.width = kTestDrawableWidth;
    screen.height = kTestDrawableHeight;
    screen.scale = 1;
    device_profile_set_current(screen);
  }
  void TearDown() override { device_profile_set_current(saved_profile_); }

  // The frame on screen, through a PNG file.
  Image frameAsPng(const std::string& name) {
    std::string path = folder_.path() + "/" + name + ".png";
    EXPECT_TRUE(screen_snapshot(kTestDrawableWidth, kTestDrawableHeight, 1)->writePNG(path));
    std::optional<Image> image = image_decode(utils_read_file(path), path.c_str());
    EXPECT_TRUE(image.has_value());
    // A failed decode has already failed the test; the empty image only lets the caller go on
    // without a missing value.
    return image ? std::move(*image) : Image{};
  }

  // The pixels in which the frame on screen differs from the tree composited whole, -1 where that
  // cannot be told.
  int pixelsUnlikeAWholeFrame(FrameLoop& frame_loop) {
    // The screen is read first, because writeFrame composites the tree again and adds to the
    // compositor's pixel count.
    const Image drawn = frameAsPng("drawn");
    const std::string whole_path = folder_.path() + "/whole.png";
    if (!frame_loop.writeFrame(whole_path)) return -1;
    const std::optional<Image> whole = image_decode(utils_read_file(whole_path), whole_path.c_str());
    if (!whole || whole->width != drawn.width || whole->height != drawn.height) return -1;
    int differing = 0;
    for (int32_t i = 0; i < whole->pixels.length; i += 4) {
      // Compares red, green and blue and leaves alpha out.
      if (!std::equal(whole->pixels.data + i, whole->pixels.data + i + 3, drawn.pixels.data + i)) ++differing;
    }
    return differing;
  }

  DeviceProfile saved_profile_;
  TempDir folder_{"frame_loop"};
};

struct Pixel {
  int r, g, b;
};

// Four bytes a pixel, rows from the top. A point beyond the right or lower edge gives -1 in each
// channel; x and y must not be negative.
Pixel pixel(const Image& image, int x, int y) {
  if (x >= image.width || y >= image.height) return {-1, -1, -1};
  const uint8_t* p = image.pixels.data + (static_cast<size_t>(y) * image.width + x) * 4;
  return {p[0], p[1], p[2]};
}

// Allows 3 either way in each channel, since blending at half strength may round to 127 or 128.
void expect_near(const Pixel& p, int r, int g, int b, const char* what) {
  EXPECT_TRUE(std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3)
      << what << ": " << p.r << " " << p.g << " " << p.b;
}

TEST_F(FrameLoopGlTest, ComposesTheGlSceneUnderTheOverlayAndDrawsTheSceneOnlyWhenAsked) {
  FrameLoop frame_loop(test_gl_context(), loop);
  auto controller = std::make_shared<SceneController>();
  frame_loop.setRootViewController(controller);
  ASSERT_TRUE(frame_loop.drawFrameIfNeeded());
  EXPECT_EQ(controller->scene->frames, 1);
  Image first = frameAsPng("first");
  ASSERT_EQ(first.width, kTestDrawableWidth);
  // At loop time 100 the triangle points right from the middle (a whole number of turns).
  expect_near(pixel(first, 288, 90), 255, 0, 0, "triangle tip");
  expect_near(pixel(first, 5, 5), 0, 0, 255, "scene corner");
  expect_near(pixel(first, 300, 170), 128, 128, 255, "the strip over the scene");
  // The strip and its button are composited first and faded as one: green at half over blue gives
  // (0, 128, 128). Fading each by itself would let the white strip show through, giving about (64,
  // 191, 128).
  expect_near(pixel(first, 60, 150), 0, 128, 128, "the button, faded with its strip");

  // Nothing changed: no frame, and the scene is not drawn again.
  loop.advance(0.45);
  // Time passing is not a change by itself, even for a scene that would look different now.
  EXPECT_FALSE(frame_loop.drawFrameIfNeeded());

  // A touch on the button shows its pressed look over the same scene.
  frame_loop.handleEvent(mouse_button(SDL_MOUSEBUTTONDOWN, 60, 150));
  // The clock now stands at 100.5, half a second after the first frame.
  loop.advance(0.05);
  ASSERT_TRUE(frame_loop.drawFrameIfNeeded());
  Image pressed = frameAsPng("pressed");
  // Yellow at half strength over blue gives an even grey.
  expect_near(pixel(pressed, 60, 150), 128, 128, 128, "the pressed button");
  // The scene's last picture is reused. Drawn afresh at this time, its tip would no longer be
  // here.
  expect_near(pixel(pressed, 288, 90), 255, 0, 0, "the scene as it was");
  frame_loop.handleEvent(mouse_button(SDL_MOUSEBUTTONUP, 60, 150));
  EXPECT_EQ(controller->presses, 1);
  EXPECT_TRUE(frame_loop.drawFrameIfNeeded());
  // Pressing and releasing took two frames, neither of which asked the scene to draw.
  EXPECT_EQ(controller->scene->frames, 1);

  // Asked for a frame half a second after the first, the scene has turned a quarter.
  controller->gl_view->setNeedsDisplay();
  EXPECT_TRUE(frame_loop.drawFrameIfNeeded());
  EXPECT_EQ(controller->scene->frames, 2);
  Image turned = frameAsPng("turned");
  expect_near(pixel(turned, 288, 90), 0, 0, 255, "where the tip was");
  // A quarter turn takes the tip from the right to the top: 0.8 of the way up from the middle at y
  // 90 is y 18.
  expect_near(pixel(turned, 160, 18), 255, 0, 0, "the tip, a quarter on");
  expect_near(pixel(turned, 60, 150), 0, 128, 128, "the button, released");
  // The first, pressed, released and turned frames. The refused request is not counted.
  EXPECT_EQ(frame_loop.framesDrawn(), 4);
}

TEST_F(FrameLoopGlTest, AFrameOverAStillGlSceneDrawsOnlyWhatChangedAndShowsWhatAWholeFrameWould) {
  FrameLoop frame_loop(test_gl_context(), loop);
  auto controller = std::make_shared<SceneController>();
  frame_loop.setRootViewController(controller);
  ASSERT_TRUE(frame_loop.drawFrameIfNeeded());
  const double screen = static_cast<double>(kTestDrawableWidth) * kTestDrawableHeight;
  // The changes build on one another: the strip stays where the second one puts it. The flag tells
  // whether the scene itself must be drawn again.
  const struct {
    const char* what;
    void (*change)(SceneController&);
    bool scene_drawn;
  } changes[] = {
      {"the button pressed", [](SceneController& c) { c.button->setHighlighted(true); }, false},
      {"the strip moved down",
       [](SceneController& c) {
         // The strip is 60 high, so a centre at y 160 puts its top at 130. The rows from 120 to
         // 130 show the bare scene again, and the button's middle moves to y 160.
         c.button->superview()->setCenter({kTestDrawableWidth / 2.0f, 160});
       },
       false},
      {"a new frame of the scene", [](SceneController& c) { c.gl_view->setNeedsDisplay(); }, true},
      {"the button released", [](SceneController& c) { c.button->setHighlighted(false); }, false},
  };
  for (const auto& change : changes) {
    change.change(*controller);
    loop.advance(0.05);
    const int frames = controller->scene->frames;
    const double before = frame_loop.compositor().stats().pixels;
    ASSERT_TRUE(frame_loop.drawFrameIfNeeded()) << change.what;
    EXPECT_EQ(controller->scene->frames, frames + (change.scene_drawn ? 1 : 0)) << change.what;
    // Taken before the comparison below, whose whole frame adds to the same running count.
    const double filled = frame_loop.compositor().stats().pixels - before;
    EXPECT_EQ(pixelsUnlikeAWholeFrame(frame_loop), 0) << change.what;
    // What is left after the partial frame is the cost of compositing everything, the measure for
    // the limit below.
    const double whole = frame_loop.compositor().stats().pixels - before - filled;
    if (change.scene_drawn) {
      // A new picture of the scene fills the screen, so nothing can be saved on this frame.
      EXPECT_GE(filled, screen) << change.what;
    } else {
      EXPECT_LT(filled, 0.6 * whole) << change.what;
    }
  }
  const Image last = frameAsPng("last");
  expect_near(pixel(last, 60, 170), 0, 128, 128, "the released button where the strip went");
  expect_near(pixel(last, 5, 125), 0, 0, 255, "the scene where the strip was");
}

// A white square whose first drawing takes `cost` seconds of the loop's clock (a slow
// rasterisation), in a root that fades in over `fade` seconds.
class SlowFadeController : public ViewController {
 public:
  class SlowSquare : public View {
   public:
    using View::View;
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& /*context*/, const Rect& /*rect*/) override {
      // Only the first drawing is slow; otherwise later frames would move the clock as well.
      if (drawn_) return;
      drawn_ = true;
      // Moves the clock from inside the frame being drawn, by more than the 0.3 seconds that the
      // fade lasts.
      ui_run_loop().advance(0.4);
    }

   private:
    bool drawn_ = false;
  };

  std::shared_ptr<View> faded;

 protected:
  void loadView() override {
    auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
    faded = std::make_shared<View>(root->bounds());
    faded->setBackgroundColor(Color::rgba(1, 1, 1, 1));
    faded->setAlpha(0);
    faded->addSubview(std::make_shared<SlowSquare>(rect_make(0, 0, 10, 10)));
    root->addSubview(faded);
    setView(root);
  }
};

TEST_F(FrameLoopGlTest, AFrameThatOutlastsAnAnimationIsFollowedByOneShowingItsEnd) {
  FrameLoop frame_loop(test_gl_context(), loop);
  auto controller = std::make_shared<SlowFadeController>();
  frame_loop.setRootViewController(controller);
  // Makes sure the view is loaded, since `faded` is null until loadView has run and the animation
  // block uses it.
  controller->view();
  View::animateWithDuration(0.3, [&] { controller->faded->setAlpha(1); });
  loop.advance(0.05);
  // Drawn a sixth of the way in; the drawing itself takes the fade past its end.
  ASSERT_TRUE(frame_loop.drawFrameIfNeeded());
  // The clock is now 0.45 past the start of the fade, yet the picture shows the value from before
  // the drawing, under half white.
  EXPECT_LT(pixel(frameAsPng("slow"), 100, 100).r, 128);
  loop.advance(0.02);
  // The animation is over by the clock, but its last value has not been on screen, so one more
  // frame is due.
  ASSERT_TRUE(frame_loop.drawFrameIfNeeded()) << "the end of the fade was never drawn";
  expect_near(pixel(frameAsPng("ended"), 100, 100), 255, 255, 255, "the faded-in view");
  loop.advance(0.02);
  // With the end shown, the tree is still and no further frame is drawn.
  EXPECT_FALSE(frame_loop.drawFrameIfNeeded());
}

// A menu: an opaque picture over the whole screen, a red badge and a faded panel holding a green
// square.
class MenuController : public ViewController {
 public:
  std::shared_ptr<View> badge, panel;

 protected:
  // The badge is added before the panel and so lies under it where they meet. The square sits at
  // (110, 60) on screen and fades with the panel that holds it.
  void loadView() override {
    auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
    root->setBackgroundColor(Color::rgba(1, 1, 1, 1));
    auto picture = std::make_shared<ImageView>(root->bounds());
    picture->setImage(plain_image(0.2f, 0.4f, 0.6f));
    root->addSubview(picture);
    badge = std::make_shared<View>(rect_make(10, 10, 20, 20));
    badge->setBackgroundColor(Color::rgba(1, 0, 0, 1));
    root->addSubview(badge);
    panel = std::make_shared<View>(rect_make(100, 50, 60, 40));
    panel->setBackgroundColor(Color::rgba(1, 1, 1, 1));
    panel->setAlpha(0.5f);
    auto square = std::make_shared<View>(rect_make(10, 10, 20, 20));
    square->setBackgroundColor(Color::rgba(0, 1, 0, 1));
    panel->addSubview(square);
    root->addSubview(panel);
    setView(root);
  }
};

TEST_F(FrameLoopGlTest, AMenuFrameDrawsOnlyWhatChangedAndShowsWhatAWholeFrameWould) {
  FrameLoop frame_loop(test_gl_context(), loop);
  auto controller = std::make_shared<MenuController>();
  frame_loop.setRootViewController(controller);
  ASSERT_TRUE(frame_loop.drawFrameIfNeeded());
  const double screen = static_cast<double>(kTestDrawableWidth) * kTestDrawableHeight;
  const struct {
    const char* what;
    void (*change)(MenuController&);
  } changes[] = {
      {"the badge moved",
       [](MenuController& c) {
         // Moves the badge from x 10 to 30 over to x 30 to 50, so the frame has to restore the
         // picture where it was as well as draw it where it is.
         c.badge->setCenter({40, 20});
       }},
      {"the panel faded further", [](MenuController& c) { c.panel->setAlpha(0.25f); }},
      {"the panel's square moved out of it",
       [](MenuController& c) {
         // The centre is in the panel's coordinates. The panel is 60 wide and the square now spans
         // 65 to 85, so what must be redrawn reaches beyond the panel's own frame.
         c.panel->subviews()[0]->setCenter({75, 20});
       }},
      {"the badge over the panel",
       [](MenuController& c) {
         // The badge now spans 95 to 115 by 45 to 65 and is partly covered by the panel, which
         // starts at (100, 50).
         c.badge->setCenter({105, 55});
       }},
  };
  for (const auto& change : changes) {
    change.change(*controller);
    loop.advance(0.05);
    const double before = frame_loop.compositor().stats().pixels;
    ASSERT_TRUE(frame_loop.drawFrameIfNeeded()) << change.what;
    // Each change touches small areas, so less than a quarter of the screen may be filled. Read
    // before the comparison, which composites the whole tree.
    EXPECT_LT(frame_loop.compositor().stats().pixels - before, 0.25 * screen) << change.what;
    EXPECT_EQ(pixelsUnlikeAWholeFrame(frame_loop), 0) << change.what;
  }
  const Image last = frameAsPng("last");
  // White at a quarter over red keeps red at 255 and lifts the other two to 64.
  expect_near(pixel(last, 105, 55), 255, 64, 64, "the badge under the panel faded to a quarter");
  expect_near(pixel(last, 20, 20), 51, 102, 153, "the picture where the badge was");
}

TEST_F(FrameLoopGlTest, AFrameLeavesTheEngineTheViewSizeAndScaleAScreenGaveIt) {
  FrameLoop frame_loop(test_gl_context(), loop);
  frame_loop.setRootViewController(std::make_shared<SceneController>());
  // A screen's GL view of 320 x 180 points at scale 2, as its drawing leaves the engine; input
  // handled between frames (the race's touches) reads the same.
  gfx_set_viewport(640, 360, 2.0f);
  ASSERT_TRUE(frame_loop.drawFrameIfNeeded());
  // The loop composites at the drawable's own size and scale, so it has to put these global values
  // back when the frame is done.
  EXPECT_EQ(gfx_state.view_width, 640);
  EXPECT_EQ(gfx_state.view_height, 360);
  EXPECT_EQ(gfx_state.content_scale, 2.0f);
}

// Counts its layouts: a frame's work starts with laying out the tree.
class LayoutCounter : public View {
 public:
  using View::View;
  // Only counts: the view has no subviews to place.
  void layoutSubviews() override { ++layouts; }
  int layouts = 0;
};

class LayoutCounterController : public ViewController {
 public:
  std::shared_ptr<LayoutCounter> counter = std::make_shared<LayoutCounter>(rect_make(0, 0, 10, 10));

 protected:
  void loadView() override { setView(counter); }
};

TEST_F(FrameLoopGlTest, NoFrameWorkFollowsATurnThatRanOnlyOffScreenCalls) {
  for (const bool off_screen : {true, false}) {
    // A run loop of its own in place of the fixture's, because run() drives the loop itself and
    // the ticks must fall due without the test advancing a clock.
    RunLoop real_clock;
    FrameLoop frame_loop(test_gl_context(), real_clock);
    auto controller = std::make_shared<LayoutCounterController>();
    const std::shared_ptr<LayoutCounter> counter = controller->counter;
    frame_loop.setRootViewController(controller);
    // A tick at 100 Hz that asks for a layout, as if it changed the screen.
    auto tick = [&] { counter->setNeedsLayout(); };
    // The same tick is registered in both ways, so the kind of call is the only difference between
    // the two rounds.
    RunLoopHandle ticks =
        off_screen ? real_clock.everyOffScreen(0.01, {}, tick) : real_clock.every(0.01, {}, tick);
    frame_loop.run(12);
    ticks.cancel();
    // Asking for a layout that moves nothing does not lead to a second drawn frame in either
    // round.
    ASSERT_EQ(frame_loop.framesDrawn(), 1) << "the still tree is drawn once";
    if (off_screen) {
      // The tick's request stays pending, because a turn with only off-screen calls skips the
      // layout.
      EXPECT_EQ(counter->layouts, 1) << "laid out for the first frame only";
    } else {
      EXPECT_GT(counter->layouts, 3) << "an ordinary call is followed by the frame's layout";
    }
  }
}

TEST_F(FrameLoopGlTest, AGameControllerPluggedInWhileRunningReachesTheViewTreeUntilUnplugged) {
  FrameLoop frame_loop(test_gl_context(), loop);
  auto controller = std::make_shared<SceneController>();
  frame_loop.setRootViewController(controller);
  EXPECT_FALSE(GameControllers::shared().started()) << "started before the first frame";
  ASSERT_TRUE(frame_loop.drawFrameIfNeeded());
  ASSERT_TRUE(GameControllers::shared().started()) << "not started with the first frame";
  // Feeds the queued SDL events to the frame loop, which is how controller events get to it here.
  auto pump = [&] { pump_sdl_events([&](const SDL_Event& event) { frame_loop.handleEvent(event); }); };
  // Empties the queue of earlier events before the pad is attached.
  pump();
  VirtualGamepad pad;
  ASSERT_TRUE(pad.attached());
  // The pad is opened in answer to its arrival event, so it is not active until the queue has been
  // pumped.
  pump();
  ASSERT_NE(GameControllers::shared().active(), nullptr) << "opened when it came";
  pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  pump();
  // The button is the one control in this tree, so the first move of the focus lands on it.
  EXPECT_EQ(frame_loop.window()->focusedControl(), controller->button) << "the d-pad moves the focus";
  pad.setButton(SDL_CONTROLLER_BUTTON_B, true);
  pump();
  // The press travels through the view tree to the controller's pressesBegan.
  EXPECT_EQ(controller->backs, 1) << "B is the back press";
  pad.detach();
  pump();
  // Unplugging is an event too, so the controller is let go only after this last pump.
  EXPECT_EQ(GameControllers::shared().active(), nullptr) << "closed when it went";
}

}  // namespace
