/*
 * Checks the text side of labels: upper-casing, the mapping of font names to faces, text
 * measuring, and how a label shrinks or sizes itself to its text. Measured sizes are compared with
 * each other or held within loose bounds, so the tests do not depend on exact glyph widths.
 */
#include "ui/label.h"

#include <gtest/gtest.h>

#include "ui/text_layout.h"
#include "ui/ui_font.h"

namespace {

TEST(TextUppercase, FollowsUnicodeCaseRules) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"race", "RACE"},
      {"straße", "STRASSE"},
      {"élan über", "ÉLAN ÜBER"},
      {"3 laps!", "3 LAPS!"},
      {"\xff\xfe bad", "\xff\xfe bad"},  // not UTF-8: left alone
  };
  for (const Case& c : cases) EXPECT_EQ(text_uppercase(c.in), c.out) << c.in;
}

TEST(UiFontFace, MapsTheBundleNamesOntoInterFaces) {
  struct Case {
    const char* name;
    const char* family;
    int weight;
  };
  const Case cases[] = {
      {"EtelkaText", "Inter", 400},        {"EtelkaMedium", "Inter", 500},
      {"EtelkaText-Bold", "Inter", 700},   {"VerbRegular-Bold", "Inter", 700},
      {"DejaVu Sans", "DejaVu Sans", 400},
  };
  for (const Case& c : cases) {
    FontFace face = ui_font_face(c.name);
    EXPECT_EQ(face.family, c.family) << c.name;
    EXPECT_EQ(face.weight, c.weight) << c.name;
  }
}

TEST(TextMeasure, GrowsWithTextSizeWeightKerningAndLines) {
  UIFont regular = UIFont::fontWithName("EtelkaText", 20);
  Size one = text_size("HOLD TO RESTART", regular);
  EXPECT_GT(one.width, 100);
  EXPECT_LT(one.width, 250);
  EXPECT_GT(one.height, 20);
  EXPECT_LT(one.height, 30);
  EXPECT_GT(text_size("HOLD TO RESTART!", regular).width, one.width);
  // Twice the font size gives twice the width, with 2 points of room for rounding.
  EXPECT_NEAR(text_size("HOLD TO RESTART", regular.withSize(40)).width, 2 * one.width, 2);
  EXPECT_GT(text_size("HOLD TO RESTART", UIFont::fontWithName("EtelkaText-Bold", 20)).width, one.width);

  TextStyle spaced{regular};
  spaced.kerning = 2;
  // The text has 15 characters, spaces included, so a kerning of 2 adds about 30; the tolerance
  // allows for the last character's spacing.
  EXPECT_NEAR(text_measure("HOLD TO RESTART", spaced).width, one.width + 15 * 2, 2.5);

  TextStyle wrapped{regular};
  // Zero means no limit on lines: at 80 wide the text breaks into at least three, hence more than
  // 2.5 line heights.
  wrapped.numberOfLines = 0;
  Size tall = text_measure("HOLD TO RESTART", wrapped, 80);
  EXPECT_LE(tall.width, 80);
  EXPECT_GT(tall.height, 2.5f * one.height);
  wrapped.numberOfLines = 2;
  EXPECT_LT(text_measure("HOLD TO RESTART", wrapped, 80).height, 2.5f * one.height);
}

TEST(LabelShrinking, ShrinksOneLineToTheWidthDownToTheMinimumScale) {
  Label label(rect_make(0, 0, 100, 30));
  label.setFont(UIFont::fontWithName("EtelkaMedium", 20));
  label.setText("A GAME BY SOMEONE WITH A LONG NAME");
  EXPECT_FLOAT_EQ(label.displayedFontSize(), 20);  // not asked to shrink

  label.setAdjustsFontSizeToFitWidth(true);
  float shrunk = label.displayedFontSize();
  EXPECT_LT(shrunk, 20);
  EXPECT_LE(text_size(label.text(), label.font().withSize(shrunk)).width, 100);
  // A size about 11% larger would overflow, so the label has not shrunk much further than it had
  // to.
  EXPECT_GT(text_size(label.text(), label.font().withSize(shrunk / 0.9f)).width, 100);

  label.setMinimumScaleFactor(0.8f);
  // The floor is 20 * 0.8 = 16 and wins over fitting: the text stays wider than the label.
  EXPECT_FLOAT_EQ(label.displayedFontSize(), 16);

  // The size is worked out from the label's font again, not from the last shrunken size, so a
  // short text returns to 20.
  label.setText("SHORT");
  EXPECT_FLOAT_EQ(label.displayedFontSize(), 20);
}

TEST(LabelSizing, SizeToFitTakesTheTextsSizeAndKeepsTheCorner) {
  Label label(rect_make(10, 20, 5, 5));
  label.setFont(UIFont::fontWithName("EtelkaText", 11));
  label.setText("TRACK OF THE DAY");
  label.sizeToFit();
  Size text = text_size("TRACK OF THE DAY", label.font());
  EXPECT_EQ(label.frame(), rect_make(10, 20, text.width, text.height));
  uint64_t version = label.contentVersion();
  // A new colour leaves the size alone but changes the picture, so the version must still grow.
  label.setTextColor(Color::rgba(1, 0, 0, 1));
  EXPECT_GT(label.contentVersion(), version);
}

}  // namespace
