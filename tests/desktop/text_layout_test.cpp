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

// Rows of glyphs, top first: glyphs whose centres lie within half a font
// size of each other share a row.
std::vector<Extent> Rows(const std::vector<TextQuad>& quads, float fontSize) {
  std::vector<std::pair<float, Extent>> rows;
  for (const TextQuad& q : quads) {
    const float y = (q.lo.y + q.hi.y) * 0.5f;
    auto it = std::find_if(rows.begin(), rows.end(), [&](auto& r) { return std::abs(r.first - y) < fontSize * 0.5f; });
    if (it == rows.end()) it = rows.insert(rows.end(), {y, Extent{}});
    Extent& e = it->second;
    e.minX = std::min(e.minX, q.lo.x);
    e.maxX = std::max(e.maxX, q.hi.x);
    e.minY = std::min(e.minY, q.lo.y);
    e.maxY = std::max(e.maxY, q.hi.y);
  }
  std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.first > b.first; });
  std::vector<Extent> out;
  for (auto& [y, e] : rows) out.push_back(e);
  return out;
}

// Wrapped lines come out even: a greedy wrap would leave the last word
// ("straight", "ride!") alone on the last line.
TEST_F(Layout, WrappedLinesComeOutEven) {
  const struct {
    const char* text;
    float width;
  } cases[] = {
      {"Keys: A and D to lean, S to ride straight", 700},
      {"Barrels, logs and rocks end your ride!", 640},
      {"Flash: super speed, smash through the hurdles in your way", 900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Text t;
    t.text = c.text;
    t.fontSize = 46;
    const auto rows = Rows(LayoutText(font, t, Vec2(c.width, 1000), 0.5f), t.fontSize);
    ASSERT_GE(rows.size(), 2u);
    float widest = 0, narrowest = 1e9f;
    for (const Extent& r : rows) {
      EXPECT_LE(r.maxX - r.minX, c.width);
      widest = std::max(widest, r.maxX - r.minX);
      narrowest = std::min(narrowest, r.maxX - r.minX);
    }
    EXPECT_GT(narrowest, 0.6f * widest);
  }
}

// Labels of the game that did not fit their rectangle (a title wrapped into
// two lines in a box one line high, a tip a little too wide): set smaller,
// they keep to one line inside the box. A label that fits keeps its size.
TEST_F(Layout, ALabelTooLargeForItsBoxShrinksToFit) {
  const struct {
    const char* text;
    Vec2 box;
    float fontSize;
  } cases[] = {
      {"COLLECT & DODGE", {820, 110}, 84},
      {"Keys: A and D to lean, S to ride straight", {1000, 59}, 42},
      {"ENJOYING THE RIDE?", {780, 101}, 72},
      {"Rate us and tell your friends", {780, 70}, 50},
      {"INTERSTITIAL ADVERT", {860, 120}, 80},
      {"Close it to go back to the game", {860, 90}, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Text t;
    t.text = c.text;
    t.fontSize = c.fontSize;
    const auto quads = LayoutText(font, t, c.box, 0.5f);
    const Extent e = Of(quads);
    EXPECT_GE(e.minX, -c.box.x / 2 - 0.5f);
    EXPECT_LE(e.maxX, c.box.x / 2 + 0.5f);
    EXPECT_GE(e.minY, -c.box.y / 2 - 0.5f);
    EXPECT_LE(e.maxY, c.box.y / 2 + 0.5f);
    EXPECT_EQ(Rows(quads, c.fontSize).size(), 1u);
    // Not smaller than it has to be: most of the box's width is used.
    EXPECT_GT(e.maxX - e.minX, 0.85f * c.box.x);
  }
  Text score;
  score.text = "120";
  score.fontSize = 96;
  const Extent fits = Of(LayoutText(font, score, Vec2(440, 110), 0.5f));
  const Extent free = Of(LayoutText(font, score, Vec2(4000, 4000), 0.5f));
  EXPECT_FLOAT_EQ(fits.maxX - fits.minX, free.maxX - free.minX);
  // A word that cannot fit shrinks no further than 60 % of its size.
  Text word;
  word.text = "WWWWWWWWWW";
  word.fontSize = 100;
  const Extent big = Of(LayoutText(font, word, Vec2(4000, 4000), 0.5f));
  const Extent small = Of(LayoutText(font, word, Vec2(100, 100), 0.5f));
  EXPECT_NEAR((small.maxX - small.minX) / (big.maxX - big.minX), 0.6f, 0.03f);
}

TEST(Utf8, DecodesAndReplacesBadBytes) {
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE8\xA7\x92"), std::u32string(U"a\u00e9\u89d2"));
  EXPECT_EQ(DecodeUtf8("\xFF" "b"), std::u32string(U"\uFFFDb"));
  EXPECT_EQ(DecodeUtf8("\xE8\xA7"), std::u32string(U"\uFFFD\uFFFD"));
}

}  // namespace
