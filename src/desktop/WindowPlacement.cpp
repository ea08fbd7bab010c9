/*
 * Caps a remembered window's size to the displays first, then uses the capped width to decide
 * whether its position is kept or dropped with a note.
 */
#include "desktop/WindowPlacement.h"

#include <algorithm>

namespace flume {

namespace {

int Overlap(int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); }

}  // namespace

WindowPlacement RestorablePlacement(const WindowPlacement& asked, const std::vector<ScreenArea>& displays,
                                    std::string* note) {
  WindowPlacement p = asked;
  if (displays.empty()) return p;
  // The two maxima are independent and may come from different displays: 1920x1080 and 1080x1920
  // give 1920x1920.
  int maxW = 0, maxH = 0;
  for (const ScreenArea& d : displays) {
    maxW = std::max(maxW, d.width);
    maxH = std::max(maxH, d.height);
  }
  if (maxW > 0 && maxH > 0) {
    p.width = std::min(p.width, maxW);
    p.height = std::min(p.height, maxH);
  }
  if (!p.positioned) return p;
  // A single display must pass both tests: at x = -1200 a 1280-wide window shows 80 columns on a
  // display starting at 0, enough for 64.
  const bool shows = std::any_of(displays.begin(), displays.end(), [&](const ScreenArea& d) {
    return Overlap(p.x, p.x + p.width, d.x, d.x + d.width) >= std::min(kGrabbableWidth, p.width) &&
           Overlap(p.y, p.y + kGrabbableHeight, d.y, d.y + d.height) >= kGrabbableHeight;
  });
  if (!shows) {
    p.positioned = false;
    if (note)
      *note = "the remembered window position (" + std::to_string(asked.x) + ", " + std::to_string(asked.y) +
              ") is off every display; the window opens centred";
  }
  return p;
}

}  // namespace flume
