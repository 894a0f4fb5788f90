#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/player/torvanda_client.h"
#include "platform/net/http_client.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_game_server.h"

// The root controller whose game-server and analytics clients talk to a test game server, with the
// tracking id set and every log line of the test kept.
class RootServerTest : public RootControllerTest {
 public:
  static constexpr const char* kTrackingId = "UA-DUSTREK-TEST";

 protected:
  RootServerTest() {
    // The client reads its tracking id when made: a new one, and the profile and controller with it.
    window.reset();
    controller.reset();
    world.settings->setString(kTrackingId, "kTorvandaAnalyticsTid");
    world.client = std::make_unique<TorvandaClient>(*world.settings, loop);
    for (HttpClient* http : {&world.client->http(), &world.client->analytics()}) {
      HttpClientConfig config = http->config();
      config.base_address = server.baseAddress();
      http->setConfig(config);
    }
    world.makePlayer();
    controller = TorvandaController::create(world.shellServices(settings));
    window = std::make_shared<Window>(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                                                static_cast<float>(TorvandaController::h())));
    window->setRootViewController(controller);
  }

  // Turns the loop until neither client has a request pending (a few milliseconds at a time).
  void settleRequests() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((world.client->http().pendingCount() > 0 || world.client->analytics().pendingCount() > 0) &&
           std::chrono::steady_clock::now() < give_up) {
      loop.advance(0.002);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(world.client->http().pendingCount() + world.client->analytics().pendingCount(), 0u)
        << "the server did not answer";
  }
  // The player's own yes to the age and terms question, as a past run stored it.
  void giveConsent() { settings.seed({{"iTermsAccepted", true}, {"iTermsAgeMet", true}}); }

  LogCapture log;
  TestGameServer server;
};
