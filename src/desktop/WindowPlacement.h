#pragma once
// What of a remembered window can be put back on the displays there are now:
// a monitor may have gone, or the desktop may have shrunk, since it was left.

#include <string>
#include <vector>

#include "platform/Application.h"

namespace flume {

struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// How much of the window's top edge (where a title bar is grabbed) must show
// on a display for its place to be restored.
inline constexpr int kGrabbableWidth = 64;
inline constexpr int kGrabbableHeight = 24;

// The size, no larger than the largest display; the place, only when the top
// edge shows on one of the displays (otherwise not positioned: the front end
// centres it, and `note` says why). Without displays, the placement as asked.
WindowPlacement RestorablePlacement(const WindowPlacement& asked, const std::vector<ScreenArea>& displays,
                                    std::string* note);

}  // namespace flume
