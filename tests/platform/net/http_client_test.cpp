/*
 * Runs HttpClient against a test server on this machine: what is sent, how failures are reported,
 * what cancelling does and which certificates are accepted. A request is started with send() and
 * ends later on the run loop, so the tests spin the loop until the Outcome shared with the
 * handlers is done. Answers are scripted on the server before the request that should meet them.
 * The TLS fixture adds a second server with a certificate of its own.
 */
#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/support/net_test.h"
#include "tests/support/test_game_server.h"
#include "tests/support/test_tls.h"

namespace {

// What a request ended with.
struct Outcome {
  // Set by whichever handler runs, while ok is set by success alone. So done without ok is a
  // failure, and neither means that nothing has called back yet.
  bool done = false;
  bool ok = false;
  HttpResponse response;
  HttpError error;
  HttpRequestHandle handle;
};

class HttpClientTest : public NetTest {
 protected:
  HttpClientConfig configFor(const TestGameServer& target) {
    HttpClientConfig config;
    config.base_address = target.baseAddress();
    config.user_agent = "DustrekTest/1";
    // Long enough for ordinary requests; the time-out case sets a shorter one.
    config.timeout = 5.0;
    return config;
  }

  // Sends one request and records how it ends.
  std::shared_ptr<Outcome> send(HttpClient& client, HttpMethod method, const std::string& path,
                                const Json& params = Json::object()) {
    // The handlers hold a share of the outcome, so a late callback finds it alive even after the
    // test has let go of its own.
    auto outcome = std::make_shared<Outcome>();
    outcome->handle = client.send(
        method, path, params,
        [outcome](const HttpResponse& response) {
          outcome->done = true;
          outcome->ok = true;
          outcome->response = response;
        },
        [outcome](const HttpError& error) {
          outcome->done = true;
          outcome->error = error;
        });
    return outcome;
  }

  // Sends and spins the loop until a handler has run. If none does, the test is marked as failed
  // but the outcome still comes back, with done unset, so callers check ok themselves.
  Outcome finish(HttpClient& client, HttpMethod method, const std::string& path,
                 const Json& params = Json::object()) {
    auto outcome = send(client, method, path, params);
    EXPECT_TRUE(spinUntil([&] { return outcome->done; })) << path;
    return *outcome;
  }

  TestGameServer server;
};

TEST_F(HttpClientTest, GetSendsTheQueryAndPostTheFormBody) {
  HttpClient client(configFor(server), loop);
  Json params = {{"track", "12"}, {"ids", {"a", "b"}}, {"on", true}, {"gone", nullptr}};
  for (HttpMethod method : {HttpMethod::Get, HttpMethod::Post}) {
    // Forgets the previous method's request, so that exactly one is expected in each round.
    server.clearRequests();
    Outcome outcome = finish(client, method, "track/get", params);
    ASSERT_TRUE(outcome.ok) << outcome.error.reason;
    EXPECT_EQ(outcome.response.status, 200);
    EXPECT_EQ(Json::parse(outcome.response.body)["code"], 0);

    auto received = server.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, http_method_name(method));
    EXPECT_EQ(received[0].path, "track/get");
    // The null "gone" is not sent at all, and the list travels under "ids[]" once per element.
    EXPECT_EQ(received[0].keys(), (std::vector<std::string>{"ids[]", "on", "track"}));
    EXPECT_EQ(received[0].values("ids[]"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(received[0].value("on"), "1");
    EXPECT_EQ(received[0].user_agent, "DustrekTest/1");
  }
}

TEST_F(HttpClientTest, HandlersRunOnTheLoopNeverInsideTheCall) {
  HttpClient client(configFor(server), loop);
  // Without an address this request fails with no network involved. Even such an immediate failure
  // has to wait for the loop, so callers can finish their own set-up after send() returns.
  HttpClient unset({}, loop);
  auto answered = send(client, HttpMethod::Get, "tracks/newest");
  auto refused = send(unset, HttpMethod::Get, "tracks/newest");
  EXPECT_FALSE(answered->done);
  EXPECT_FALSE(refused->done);
  EXPECT_TRUE(spinUntil([&] { return answered->done && refused->done; }));
}

TEST_F(HttpClientTest, TransportFailuresReachTheFailureHandler) {
  HttpClientConfig refused_config = configFor(server);
  refused_config.base_address = "http://127.0.0.1:" + std::to_string(test_closed_port()) + "/";
  HttpClientConfig short_config = configFor(server);
  // Far shorter than the 3.0 delay scripted for "slow", so the time-out comes first.
  short_config.timeout = 0.3;
  HttpClientConfig small_config = configFor(server);
  small_config.max_reply_bytes = 1000;
  // Refused before any lookup or connection: the auth key would travel in clear.
  HttpClientConfig plain_config = configFor(server);
  plain_config.base_address = "http://game.example/";

  server.script("GET", "slow", {ScriptedAnswer::Kind::Delay, 0, 3.0});
  server.script("GET", "broken", {ScriptedAnswer::Kind::ServerError});
  server.script("GET", "dropped", {ScriptedAnswer::Kind::Drop});
  // The 5000 characters alone exceed the 1000 bytes small_config allows.
  server.setReplyFields("large", {{"blob", std::string(5000, 'x')}});

  struct Case {
    const char* name;
    HttpClientConfig config;
    const char* path;
    // Zero stands for a failure without a usable HTTP status. An oversized reply counts as one
    // too, although the server did answer.
    long status;
  };
  const Case cases[] = {
      {"status 500", configFor(server), "broken", 500},
      {"refused connection", refused_config, "tracks/newest", 0},
      {"time-out", short_config, "slow", 0},
      {"dropped connection", configFor(server), "dropped", 0},
      {"reply over the size limit", small_config, "large", 0},
      {"no server address", HttpClientConfig{}, "tracks/newest", 0},
      {"plain http to another machine", plain_config, "tracks/newest", 0},
  };
  for (const auto& c : cases) {
    HttpClient client(c.config, loop);
    Outcome outcome = finish(client, HttpMethod::Get, c.path);
    EXPECT_TRUE(outcome.done && !outcome.ok) << c.name;
    EXPECT_EQ(outcome.error.status, c.status) << c.name;
    EXPECT_FALSE(outcome.error.reason.empty()) << c.name;
    // The refused connection's address contains this text, so a reason that quoted the address
    // would fail here.
    EXPECT_EQ(outcome.error.reason.find("127.0.0.1"), std::string::npos)
        << c.name << ": " << outcome.error.reason;
  }
}

TEST(HttpAddress, PlainHttpGoesOnlyToThisMachine) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      // TLS anywhere.
      {"https://game.example/api/", true},
      {"HTTPS://game.example/", true},
      {"https://10.0.0.1/", true},
      // Plain http to the loopback addresses the tests' servers listen on.
      {"http://127.0.0.1:8080/record", true},
      {"http://127.9.1.2/", true},
      {"http://localhost:99/", true},
      {"http://LOCALHOST/", true},
      {"http://[::1]:8080/", true},
      // Plain http anywhere else, however it is dressed up.
      {"http://game.example/", false},
      {"http://10.0.0.1/", false},
      {"http://128.0.0.1/", false},
      {"http://127.0.0.1.game.example/", false},
      {"http://localhost.game.example/", false},
      {"http://127.0.0.1@game.example/", false},
      {"http://[::2]/", false},
      // Neither.
      {"ftp://127.0.0.1/", false},
      {"game.example/record", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(http_address_allowed(c.url), c.allowed) << c.url;
}

TEST_F(HttpClientTest, ACancelledRequestNeverCallsBackAndOthersOfItsPathRunOn) {
  HttpClient client(configFor(server), loop);
  server.script("GET", "track/get", {ScriptedAnswer::Kind::Delay, 0, 0.3});
  server.script("POST", "track/get", {ScriptedAnswer::Kind::Delay, 0, 0.3});
  auto slow = send(client, HttpMethod::Get, "track/get");
  auto same_path = send(client, HttpMethod::Get, "track/get");
  auto queued = send(client, HttpMethod::Post, "track/get");
  // Both requests have the same method and path, so only the handle can tell them apart when one
  // is cancelled.
  EXPECT_NE(slow->handle, same_path->handle);
  // Waits until the server has received a request, so that cancelling happens with work under way
  // and not merely before anything was sent.
  ASSERT_TRUE(spinUntil([&] { return !server.requestsTo("track/get").empty(); }));
  client.cancel(slow->handle);
  client.cancel(queued->handle);
  // Cancelled requests leave the count at once: three were sent, two cancelled, one remains.
  EXPECT_EQ(client.pendingCount(), 1u);

  // Only the request not cancelled is answered; the delayed answer of the other goes unheard.
  EXPECT_TRUE(spinUntil([&] { return same_path->done; }));
  // Outlasts the 0.3 delay of the scripted answers, so a callback that wrongly survived would have
  // run by now.
  spinFor(0.4);
  EXPECT_FALSE(slow->done);
  EXPECT_FALSE(queued->done);

  // Cancelling again, an ended request's handle, or no request changes nothing.
  server.script("GET", "track/get", {ScriptedAnswer::Kind::Code, 0});
  auto fresh = send(client, HttpMethod::Get, "track/get");
  // Handles must not be reused: if the fresh request had taken over an old one's handle, this loop
  // would cancel it and the wait below would fail.
  for (HttpRequestHandle stale : {slow->handle, same_path->handle, HttpRequestHandle()}) client.cancel(stale);
  EXPECT_TRUE(spinUntil([&] { return fresh->done; }));
  EXPECT_TRUE(fresh->ok) << fresh->error.reason;
  EXPECT_FALSE(slow->done);
}

TEST_F(HttpClientTest, AHandlerMayCancelRequestsThatFinishedInTheSameTurn) {
  // With no address both requests fail without the network, so their failures can come up in the
  // same turn of the loop. The first handler then cancels a request that has already ended but not
  // yet been reported.
  HttpClient unset({}, loop);
  auto second = std::make_shared<Outcome>();
  bool first_ran = false;
  HttpRequestHandle later;
  unset.send(HttpMethod::Get, "a", Json::object(), nullptr, [&](const HttpError&) {
    first_ran = true;
    unset.cancel(later);
  });
  // Assigned only after the first send(), which works because handlers never run inside the call;
  // otherwise the first would cancel an empty handle.
  later = unset.send(HttpMethod::Get, "b", Json::object(), nullptr,
                     [second](const HttpError&) { second->done = true; });
  EXPECT_TRUE(spinUntil([&] { return first_ran; }));
  spinFor(0.05);
  EXPECT_FALSE(second->done);
}

TEST_F(HttpClientTest, ADestroyedClientDropsItsRequests) {
  auto client = std::make_unique<HttpClient>(configFor(server), loop);
  auto outcome = send(*client, HttpMethod::Get, "tracks/newest");
  // The request is still open here. The outcome outlives the client, so a handler that ran anyway
  // would be noticed.
  client.reset();
  spinFor(0.1);
  EXPECT_FALSE(outcome->done);
}

// The server takes a pointer to tls, so tls is declared first and destroyed after it. The stranger
// is a second authority that did not sign the server's certificate.
class HttpClientTlsTest : public HttpClientTest {
 protected:
  TestTls tls;
  TestTls stranger;
  TestGameServer secure{&tls};
};

TEST_F(HttpClientTlsTest, OnlyCertificatesOfTheTrustedAuthorityAreAccepted) {
  HttpClientConfig trusted = configFor(secure);
  trusted.ca_bundle = tls.caFile();
  HttpClientConfig other_authority = configFor(secure);
  other_authority.ca_bundle = stranger.caFile();
  // With no bundle named, the system's authorities apply: they never signed the test certificate.
  HttpClientConfig system_store = configFor(secure);

  struct Case {
    const char* name;
    HttpClientConfig config;
    bool ok;
  };
  const Case cases[] = {
      {"trusted authority", trusted, true},
      {"another authority", other_authority, false},
      {"system store", system_store, false},
  };
  for (const auto& c : cases) {
    HttpClient client(c.config, loop);
    Outcome outcome = finish(client, HttpMethod::Get, "tracks/newest");
    EXPECT_EQ(outcome.ok, c.ok) << c.name << ": " << outcome.error.reason;
    if (!c.ok) {
      // The connection is given up before any HTTP reply exists, so there is no status to report.
      EXPECT_EQ(outcome.error.status, 0) << c.name;
    }
  }
  // Three clients tried, but only the trusting one got as far as sending its request; the others
  // stopped at the certificate.
  EXPECT_EQ(secure.requests().size(), 1u);
}

}  // namespace
