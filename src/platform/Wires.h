#pragma once
// The explained guard for a scene's wiring. A script field that the scene data
// should have set (a handle to a sibling component, a label, a dialog) and did
// not is a fault of the data: the guard says which wire is missing on which
// object, once per component and wire, on stderr and as an "error" trace
// event, and the step it guards is skipped, so the game goes on.
//
//   if (!Wired(_pathMover, *this, "_pathMover")) return;
//   _pathMover->StartMoving();

#include <string_view>

#include "platform/GameObject.h"

namespace flume {

// "flume: <Type> on "<object path>": <wire> is not wired; <skipped> skipped".
void ReportMissingWire(Component& owner, std::string_view wire, std::string_view skipped);

// True when `handle` (a Ref, a pointer) is set; otherwise reports it as above.
template <class H>
bool Wired(const H& handle, Component& owner, std::string_view wire, std::string_view skipped = "the step") {
  if (handle) return true;
  ReportMissingWire(owner, wire, skipped);
  return false;
}

}  // namespace flume
