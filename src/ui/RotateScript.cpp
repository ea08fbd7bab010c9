#include "ui/RotateScript.h"

namespace flume {

void RotateScript::Update() {
  if (!canRotate) return;
  Transform& t = transform();
  // About the object's own up axis: the turn is applied in local space.
  t.SetLocalRotation(glm::normalize(t.localRotation() * EulerToQuat(Vec3(0, speed * Time::deltaTime(), 0))));
}

}  // namespace flume
