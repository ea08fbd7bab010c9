// Text layout with the FreeType atlas: the font is found, labels wrap at
// their rectangle's width and align inside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

// The browser's and phone's only font, and the desktop's when fontconfig
// finds none (here: a fontconfig that knows no font folder): both faces open
// from the binary and draw glyphs, bold wider than regular.
TEST(EmbeddedFont, OpensBothFacesAndDrawsGlyphs) {
  const auto dir = std::filesystem::temp_directory_path() / "flume-empty-fontconfig";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  for (const bool noSystemFont : {false, true}) {
    SCOPED_TRACE(noSystemFont ? "fontconfig finds nothing" : "embedded asked for");
    const char* saved = std::getenv("FONTCONFIG_FILE");
    const std::string before = saved ? saved : "";
    if (noSystemFont) setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
    FontAtlas font;
    std::string error;
    const bool ok = font.Init(&error, noSystemFont ? FontSource::SystemThenEmbedded : FontSource::Embedded);
    if (saved) setenv("FONTCONFIG_FILE", before.c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");
    ASSERT_TRUE(ok) << error;
    EXPECT_STREQ(font.regularPath().c_str(), FontAtlas::kEmbeddedRegularName);
    EXPECT_STREQ(font.boldPath().c_str(), FontAtlas::kEmbeddedBoldName);
    const int bucket = FontAtlas::BucketFor(40);
    const GlyphInfo* regular = font.Glyph(false, bucket, U'W');
    const GlyphInfo* bold = font.Glyph(true, bucket, U'W');
    ASSERT_TRUE(regular && bold);
    EXPECT_GT(regular->w, bucket / 2);
    EXPECT_GT(bold->advance, regular->advance);
    EXPECT_GT(font.LineHeight(false, bucket), bucket);
  }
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
  const Extent narrow = Of(LayoutText(font, t, Vec2(500, 1000), 0.5f));  // tall enough for every line
  EXPECT_LE(narrow.maxX - narrow.minX, 500);
  EXPECT_GT(narrow.maxY - narrow.minY, 2.5f * (wide.maxY - wide.minY));
  t.text = "A\nB";
  const auto two = LayoutText(font, t, Vec2(500, 200), 0.5f);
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
