// Which part of a remembered window is put back on the displays there are.

#include <gtest/gtest.h>

#include "desktop/WindowPlacement.h"

namespace {

using namespace flume;

TEST(WindowPlacement, RestoredOnlyWhereItsTopEdgeShows) {
  // Side by side: the first covers x 0 to 1919, the second starts at x 1920.
  const std::vector<ScreenArea> two{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* name;
    WindowPlacement asked;
    std::vector<ScreenArea> displays;
    // Compared whole: a refused place keeps its x, y and size, and just the last flag turns false.
    WindowPlacement expected;
    // True exactly in the rows where that flag goes from true to false; cutting the height from
    // 3000 to 1080 leaves no note.
    bool noted;
  };
  // The two left-edge rows bracket the grip: x -450 with width 540 leaves 90 showing and is kept,
  // x -500 leaves 40 and is refused.
  const Case cases[] = {
      {"on the first display", {100, 50, 540, 960, true}, two, {100, 50, 540, 960, true}, false},
      {"on the second display", {2000, 10, 540, 960, true}, two, {2000, 10, 540, 960, true}, false},
      {"the second display is gone", {2000, 10, 540, 960, true}, {two[0]}, {2000, 10, 540, 960, false}, true},
      {"title bar above the top", {100, -40, 540, 960, true}, two, {100, -40, 540, 960, false}, true},
      {"mostly off the left edge, a grip left", {-450, 100, 540, 960, true}, two, {-450, 100, 540, 960, true}, false},
      {"too tall for any display", {0, 0, 800, 3000, true}, two, {0, 0, 800, 1080, true}, false},
      {"a sliver too narrow to grab", {-500, 100, 540, 960, true}, two, {-500, 100, 540, 960, false}, true},
      {"no place remembered", {0, 0, 540, 960, false}, two, {0, 0, 540, 960, false}, false},
      {"no displays known", {5000, 5000, 540, 960, true}, {}, {5000, 5000, 540, 960, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so a note from an earlier row cannot count for this one.
    std::string note;
    EXPECT_EQ(RestorablePlacement(c.asked, c.displays, &note), c.expected);
    EXPECT_EQ(!note.empty(), c.noted) << note;
  }
}

}  // namespace
