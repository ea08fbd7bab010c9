/*
 * Flashes a mesh from a sequence started at each activation and stopped at deactivation, using the
 * renderer that Start looks up.
 */
#include "ui/BlinkScript.h"

namespace flume {

void BlinkScript::Start() { _renderer = gameObject().GetComponent<MeshRenderer>(); }

void BlinkScript::OnEnable() { blink = StartSequence(Blink(6)); }

void BlinkScript::OnDisable() {
  // Deactivation always leaves the mesh shown.
  if (MeshRenderer* r = _renderer.get()) r->enabled = true;
  blink.Stop();
}

Sequence BlinkScript::Blink(float delay) {
  co_await Wait(delay);
  // Ten rounds of 0.3 s take 3 s; the reference is checked again after each wait.
  for (int i = 0; i < 10; ++i) {
    if (MeshRenderer* r = _renderer.get()) r->enabled = false;
    co_await Wait(0.15);
    if (MeshRenderer* r = _renderer.get()) r->enabled = true;
    co_await Wait(0.15);
  }
}

}  // namespace flume
