// Text layout with the FreeType atlas: the font is found, labels wrap at
// their rectangle's width and align inside it.

#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/UiRenderer.h"

namespace {

using namespace flume;

struct Extent {
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};
Extent Of(const std::vector<TextQuad>& q) {
  Extent e;
  for (const TextQuad& t : q) {
    e.minX = std::min(e.minX, t.lo.x);
    e.maxX = std::max(e.maxX, t.hi.x);
    e.minY = std::min(e.minY, t.lo.y);
    e.maxY = std::max(e.maxY, t.hi.y);
  }
  return e;
}

class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(font.Init(&error)) << error;
  }
  FontAtlas font;
};

TEST_F(Layout, FindsDejaVuSansThroughFontconfig) {
  EXPECT_NE(font.regularPath().find("DejaVuSans"), std::string::npos) << font.regularPath();
  EXPECT_NE(font.boldPath().find("Bold"), std::string::npos) << font.boldPath();
}

TEST_F(Layout, OneLineIsCentredOnTheRectangle) {
  Text t;
  t.text = "SCORE 120";
  t.fontSize = 60;
  const Extent e = Of(LayoutText(font, t, Vec2(800, 100), 0.5f));
  EXPECT_EQ(LayoutText(font, t, Vec2(800, 100), 0.5f).size(), 8u);  // the space has no quad
  EXPECT_NEAR(e.minX, -e.maxX, 4);
  EXPECT_NEAR(e.minY, -e.maxY, 4);  // capitals sit on the centre line
  EXPECT_LT(e.maxX - e.minX, 800);
  EXPECT_GT(e.maxY - e.minY, 30);
}

TEST_F(Layout, LongTextWrapsAtTheWidthAndNewlinesBreak) {
  Text t;
  t.text = "Grab the coins and dodge the barrels on the way down";
  t.fontSize = 50;
  const Extent wide = Of(LayoutText(font, t, Vec2(4000, 100), 0.5f));
  const Extent narrow = Of(LayoutText(font, t, Vec2(500, 100), 0.5f));
  EXPECT_LE(narrow.maxX - narrow.minX, 500);
  EXPECT_GT(narrow.maxY - narrow.minY, 2.5f * (wide.maxY - wide.minY));
  t.text = "A\nB";
  const auto two = LayoutText(font, t, Vec2(500, 100), 0.5f);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_GT(two[0].lo.y, two[1].hi.y);  // the second line below the first
}

TEST_F(Layout, AlignmentMovesTheLineToItsSide) {
  Text t;
  t.text = "0";
  t.fontSize = 60;
  t.align = TextAlign::Left;
  EXPECT_LT(Of(LayoutText(font, t, Vec2(400, 80), 1)).minX, -180);
  t.align = TextAlign::Right;
  EXPECT_GT(Of(LayoutText(font, t, Vec2(400, 80), 1)).maxX, 180);
}

TEST(Utf8, DecodesAndReplacesBadBytes) {
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE8\xA7\x92"), std::u32string(U"a\u00e9\u89d2"));
  EXPECT_EQ(DecodeUtf8("\xFF" "b"), std::u32string(U"\uFFFDb"));
  EXPECT_EQ(DecodeUtf8("\xE8\xA7"), std::u32string(U"\uFFFD\uFFFD"));
}

}  // namespace
