// The listener of the game server and of the tests' servers: every request body up to the server's
// own limit reads alike, whether the form is small or large, sent whole or in chunks; only a body
// over that limit is refused.
#include "server/protocol/loopback_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/net/http_form.h"

namespace {
namespace loopback_server_test {

// Every byte value, as a ghost or a track text may hold any of them once percent-encoded.
std::string every_byte(size_t length) {
  std::string text(length, '\0');
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return text;
}

class LoopbackServerTest : public testing::Test {
 protected:
  LoopbackServerTest() {
    EXPECT_TRUE(server.bind("127.0.0.1", 0));
    server.start();
    client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
    client->set_read_timeout(30);
    client->set_write_timeout(30);
  }
  // The requests the handler was given.
  std::vector<ReceivedRequest> received() {
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
  }

  std::mutex mutex;
  std::vector<ReceivedRequest> requests;
  LoopbackServer server{[this](const ReceivedRequest& request) {
                          std::lock_guard<std::mutex> lock(mutex);
                          requests.push_back(request);
                          return ServerAnswer{.body = "{\"code\":0}"};
                        },
                        false};
  std::unique_ptr<httplib::Client> client;
};

TEST_F(LoopbackServerTest, AFormOfAnySizeUpToTheLimitReadsBackByteForByte) {
  const struct {
    const char* what;
    size_t length;
  } cases[] = {
      {"a few bytes", 40}, {"past the library's own form limit", 8200}, {"four megabytes", 4u << 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string ghost = every_byte(c.length);
    // As the game sends it: every parameter percent-encoded into a form body.
    const std::string body = http_form_encode({{"ghost", ghost}, {"time", 18042}, {"ids", {"a", "b"}}});
    requests.clear();
    const httplib::Result result =
        client->Post("/record?official=0", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    ASSERT_EQ(received().size(), 1u);
    const ReceivedRequest request = received()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "record");
    EXPECT_TRUE(request.value("ghost") == ghost) << "the value differs";
    EXPECT_EQ(request.value("time"), "18042");
    EXPECT_EQ(request.values("ids[]"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(request.value("official"), "0") << "the query's parameters too";
  }
}

TEST_F(LoopbackServerTest, AFormSentInChunksReadsAsOneSentWhole) {
  const std::string ghost = every_byte(100000);
  const std::string body = http_form_encode({{"ghost", ghost}});
  const httplib::Result result = client->Post(
      "/record",
      [&body](size_t offset, httplib::DataSink& sink) {
        sink.write(body.data() + offset, std::min<size_t>(4096, body.size() - offset));
        if (offset + 4096 >= body.size()) sink.done();
        return true;
      },
      "application/x-www-form-urlencoded");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  ASSERT_EQ(received().size(), 1u);
  EXPECT_TRUE(received()[0].value("ghost") == ghost);
}

TEST_F(LoopbackServerTest, ABodyOverTheLimitIsRefusedWithoutReachingTheHandler) {
  const std::string body = "ghost=" + std::string(kLoopbackMaxRequestBytes, 'x');
  const httplib::Result result = client->Post("/record", body, "application/x-www-form-urlencoded");
  // The server may close before the whole body went out; an answer it gave is 413.
  if (result) {
    EXPECT_EQ(result->status, 413);
  }
  EXPECT_TRUE(received().empty());
  const httplib::Result after = client->Get("/tracks/featured?list_type=top");
  ASSERT_TRUE(after) << "the server goes on answering";
  ASSERT_EQ(received().size(), 1u);
  EXPECT_EQ(received()[0].value("list_type"), "top");
}

}  // namespace loopback_server_test
}  // namespace
