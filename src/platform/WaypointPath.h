#pragma once
// Marks the object that is a waypoint path: its children, in order, are the
// waypoints a PathMover follows (PathMover::SetPath takes the path object).
// Slide patches carry one; the spawner hands the first one it finds to the
// rider.

#include <string>

#include "platform/GameObject.h"

namespace flume {

class WaypointPath : public Component {
 public:
  std::string TypeName() const override { return "WaypointPath"; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<WaypointPath>(*this); }
};

// The first path object in `root` or its descendants, depth-first, root
// included; null when there is none.
inline GameObject* FindWaypointPath(const GameObject& root) {
  auto* p = root.GetComponentInChildren<WaypointPath>();
  return p ? &p->gameObject() : nullptr;
}

}  // namespace flume
