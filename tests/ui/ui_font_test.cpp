#include "ui/ui_font.h"

#include <gtest/gtest.h>

#include "tests/support/temp_bundle.h"

// The face map is read once per process: each case runs in a fresh one.
TEST(UiFontDeathTest, BadWeightInTheFontMapStopsWithTheFileAndKey) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* weight;
    const char* shown;
  };
  const Case cases[] = {
      {R"("bold")", R"(ui_fonts.Title.weight "bold")"},
      {"1000", "ui_fonts.Title.weight 1000"},
      {"450.5", "ui_fonts.Title.weight 450.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weight);
    TempBundle bundle;
    bundle.write("fonts.json",
                 std::string(R"({"ui_fonts": {"Title": {"family": "Inter", "weight": )") + c.weight + "}}}");
    EXPECT_DEATH(ui_font_face("Title"), std::string("fonts.json: ") + c.shown);
  }
}
