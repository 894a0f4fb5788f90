/*
 * Runs input scripts, JSON arrays of timed events, through parsing, conversion to SDL events and
 * timed playback. The parsing tests hand JSON straight to input_script_parse(). The playback tests
 * write a script into a temporary folder, start input_script_play() on a ManualClockLoop and step
 * that clock by hand, so an event's moment is reached only when the test advances the loop.
 * Delivered events and pictures come back through callbacks that record into local variables, and
 * the returned handle is held in `playing` while the script runs.
 */
#include "app/shell/input_script.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/net/http_client.h"
#include "platform/services/game_controllers.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_world.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_game_server.h"

namespace {

TEST(InputScript, EventsAreReadWithTheirTimesPositionsButtonsAndKeys) {
  const Json script = Json::parse(R"([
    {"at": 0.5, "type": "mouse_down", "x": 10, "y": 20},
    {"at": 0.6, "type": "mouse_move", "x": 12.7, "y": 21, "button": "right"},
    {"at": 0.7, "type": "key_down", "key": "Escape"}
  ])");
  const auto events = input_script_parse(script);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 3u);
  EXPECT_EQ((*events)[0].at, 0.5);
  // The first event names no button, and that reads as not the right one.
  EXPECT_FALSE((*events)[0].right_button);
  // The fraction is cut off and not rounded: 12.7 gives 12, where rounding would give 13.
  EXPECT_EQ((*events)[1].x, 12);
  EXPECT_TRUE((*events)[1].right_button);
  EXPECT_EQ((*events)[2].key, "Escape");
}

// The ë takes two bytes in UTF-8, so the text is six bytes long. It must come through whole in a
// single event and not split by character.
TEST(InputScript, TextArrivesAsOneTextEventWithItsUtf8) {
  const auto events = input_script_parse(Json::parse(R"([{"at": 2, "type": "text", "text": "Zoë 7"}])"));
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 1u);
  const SDL_Event event = input_script_sdl_event((*events)[0]);
  EXPECT_EQ(event.type, SDL_TEXTINPUT);
  EXPECT_STREQ(event.text.text, "Zoë 7");
}

// Nearly every script here has a single flaw, so a check that goes missing shows up as its own
// failing row. The over-long text has 34 characters, while an SDL text event has room for 32 bytes
// including the closing zero.
TEST(InputScript, AScriptWithABrokenEventIsRefusedWhole) {
  const char* bad[] = {
      R"({"at": 1, "type": "key_down", "key": "O"})",  // not an array
      R"([{"type": "key_down", "key": "O"}])",         // no time
      R"([{"at": 1, "type": "jump"}])",                // unknown type
      R"([{"at": 1, "type": "mouse_up", "x": 1}])",    // no y
      R"([{"at": 1, "type": "mouse_up", "x": 1, "y": 1, "button": "middle"}])",
      R"([{"at": 1, "type": "key_up", "key": "NoSuchKey"}])",
      R"([{"at": 1, "type": "text"}])",  // nothing to type
      R"([{"at": 1, "type": "text", "text": ""}])",
      R"([{"at": 1, "type": "text", "text": "0123456789012345678901234567890123"}])",  // too long
      R"([{"at": 1, "type": "picture"}])",                                             // no file
      R"([{"at": 1, "type": "picture", "file": ""}])",
  };
  for (const char* text : bad) {
    // A new capture for each script, so a line logged for an earlier one cannot pass for this
    // one's.
    LogCapture log;
    EXPECT_FALSE(input_script_parse(Json::parse(text))) << text;
    EXPECT_FALSE(log.lines().empty()) << text;
  }
}

// A played script's controller presses as the program takes them: handed straight to it (headless)
// or put back into SDL's queue for the frame loop (a window), each press arrives once.
TEST(InputScript, APadPressArrivesOnceHeadlessAndThroughSdlsQueue) {
  // The controllers are one shared object for the whole process, hence the stop() at the end: a
  // later test should not find them still started.
  GameControllers& controllers = GameControllers::shared();
  ASSERT_TRUE(controllers.start());
  TempDir folder("input_script_pad");
  const std::string path = folder.path() + "/pad.json";
  std::ofstream(path)
      << R"([{"at": 0.1, "type": "pad_attach"}, {"at": 0.5, "type": "pad_press", "button": "a"},
                              {"at": 1.0, "type": "pad_press", "button": "a"}])";
  for (const bool queued : {false, true}) {
    SCOPED_TRACE(queued ? "through SDL's queue" : "headless");
    // Declared before `playing`, so the loop is still there when the script's handle is destroyed,
    // even if an assertion leaves the test early.
    ManualClockLoop loop;
    std::vector<bool> presses;
    auto take = [&](const SDL_Event& event) {
      controllers.handleEvent(event);
      // Keeps a list of true for down and false for up of button A, so one full press reads {true,
      // false} and a doubled delivery shows as extra entries.
      if ((event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP) &&
          event.cbutton.button == SDL_CONTROLLER_BUTTON_A)
        presses.push_back(event.type == SDL_CONTROLLERBUTTONDOWN);
    };
    std::shared_ptr<void> playing = input_script_play(path.c_str(), loop, [&](const SDL_Event& event) {
      if (!queued) {
        take(event);
        return;
      }
      // SDL_PushEvent() wants a pointer it may write through and copies the event into its queue,
      // so a local copy is enough.
      SDL_Event copy = event;
      SDL_PushEvent(&copy);
    });
    ASSERT_TRUE(playing);
    // As the frame loop's pump: what the queue holds, after each step of the clock.
    auto advance = [&](double seconds) {
      // The queue is emptied in the headless run too. A press that was both handed over and left
      // in SDL's queue would then be counted twice and fail the comparison.
      for (double t = 0; t < seconds; t += 0.05) {
        loop.advance(0.05);
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) take(event);
      }
    };
    // Stops at about 0.3 s, after the pad is attached at 0.1 and before the first press at 0.5.
    advance(0.3);
    ASSERT_NE(controllers.active(), nullptr) << "plugged in";
    // Now at about 0.7 s: the press at 0.5 has gone down and up again, and the one at 1.0 is still
    // to come.
    advance(0.4);
    EXPECT_EQ(presses, (std::vector<bool>{true, false}));
    advance(0.5);
    EXPECT_EQ(presses, (std::vector<bool>{true, false, true, false}));
    // Letting go of the handle ends the script, and the pad it attached goes with it. The short
    // advance afterwards lets the removal pass through the queue in the second run.
    playing.reset();
    advance(0.1);
    EXPECT_EQ(controllers.active(), nullptr) << "unplugged with the script";
  }
  controllers.stop();
}

// A picture event hands its file to the program's picture taker at its time, and nothing to its input.
TEST(InputScript, APictureEventAsksForTheFrameAtItsTime) {
  TempDir folder("input_script_picture");
  const std::string path = folder.path() + "/pictures.json";
  std::ofstream(path) << R"([{"at": 0.5, "type": "picture", "file": "home.png"},
                            {"at": 1.0, "type": "key", "key": "O"},
                            {"at": 1.5, "type": "picture", "file": "out/options.png"}])";
  ManualClockLoop loop;
  std::vector<std::string> taken;
  int delivered = 0;
  // Each picture is noted with the number of input events delivered before it, so the result
  // checks the order between pictures and input as well as the file names.
  std::shared_ptr<void> playing = input_script_play(
      path.c_str(), loop, [&](const SDL_Event&) { ++delivered; },
      [&](const std::string& file) { taken.push_back(file + " after " + std::to_string(delivered)); });
  ASSERT_TRUE(playing);
  loop.advance(0.4);
  EXPECT_TRUE(taken.empty());
  loop.advance(0.2);
  EXPECT_EQ(taken, (std::vector<std::string>{"home.png after 0"}));
  loop.advance(1.0);
  // The clock is at about 1.6 s. The single "key" event at 1.0 counts as two, since it is
  // delivered as a key down and a key up.
  EXPECT_EQ(taken, (std::vector<std::string>{"home.png after 0", "out/options.png after 2"}));
}

// Under a stepped clock a slow server's reply comes many steps late: the events after an await wait
// for it, on a clock that keeps to the wall clock's pace meanwhile.
TEST(InputScript, AnAwaitHoldsTheEventsAfterItUntilTheRepliesHaveCome) {
  TempDir folder("input_script_await");
  const std::string path = folder.path() + "/await.json";
  std::ofstream(path) << R"([{"at": 0.1, "type": "await_replies"}, {"at": 0.2, "type": "key", "key": "O"}])";
  TestGameServer server;
  ScriptedAnswer slow;
  slow.kind = ScriptedAnswer::Kind::Delay;
  // The key is due at 0.2 s, well before this reply can arrive, so without the await it would be
  // delivered while `answered` is still false.
  slow.delay = 0.5;
  server.script("GET", "slow", slow);
  ManualClockLoop loop;
  HttpClient client(HttpClientConfig{server.baseAddress()}, loop);
  bool answered = false;
  // Sent before the script starts, so the request is already under way when the await is reached.
  client.GET(
      "slow", Json::object(), [&](const HttpResponse&) { answered = true; }, nullptr);
  std::vector<bool> answered_at_delivery;
  double key_time = 0;
  std::shared_ptr<void> playing = input_script_play(path.c_str(), loop, [&](const SDL_Event&) {
    answered_at_delivery.push_back(answered);
    key_time = loop.now();
  });
  ASSERT_TRUE(playing);
  // Ends once key down and key up have both arrived. The limit of 100 steps keeps a reply that
  // never comes from hanging the test.
  for (int step = 0; step < 100 && answered_at_delivery.size() < 2; ++step) loop.advance(0.1);
  EXPECT_EQ(answered_at_delivery, (std::vector<bool>{true, true})) << "key down and up after the reply";
  EXPECT_GE(key_time, 0.5) << "the clock outran the server";
  EXPECT_EQ(HttpClient::pendingInProcess(), 0u);
}

}  // namespace
