/*
 * Steps its object towards a target; without one it rests.
 */
#include "core/FollowScript.h"

namespace flume {

void FollowScript::Update() {
  if (!target) return;
  Transform& t = transform();
  t.SetPosition(MoveTowards(t.position(), target->position(), speed));
}

}  // namespace flume
