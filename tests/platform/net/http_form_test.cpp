#include "platform/net/http_form.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

TEST(HttpForm, EncodesEachKindOfValue) {
  struct Case {
    const char* params;  // JSON text
    const char* form;
  };
  const Case cases[] = {
      // texts as they are, reserved bytes escaped
      {R"({"alias":"Jo Doe","city":"Plzeň"})", "alias=Jo%20Doe&city=Plze%C5%88"},
      {R"({"data":"{\"a\":1}&x=y"})", "data=%7B%22a%22%3A1%7D%26x%3Dy"},
      {R"({"safe":"a-b.c_d~e"})", "safe=a-b.c_d~e"},
      // numbers in decimal, flags as 1 and 0
      {R"({"limit":5,"time":-12,"lat":50.25})", "lat=50.25&limit=5&time=-12"},
      {R"({"on":true,"off":false})", "off=0&on=1"},
      // lists: one "key[]" pair per element
      {R"({"friends_fbids":["a","b c"],"track_ids":[7]})",
       "friends_fbids%5B%5D=a&friends_fbids%5B%5D=b%20c&track_ids%5B%5D=7"},
      {R"({"empty":[]})", ""},
      // absent values are left out
      {R"({"fbt":null,"player_fbid":"unsigned"})", "player_fbid=unsigned"},
      {R"({})", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(http_form_encode(Json::parse(c.params)), c.form) << c.params;
  }
}

}  // namespace
