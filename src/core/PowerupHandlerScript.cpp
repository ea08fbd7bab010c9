/*
 * Starts, renews and ends the timed power-ups. PowerupCollected picks the kind by a word in the
 * object's name, stops that kind's sequence if its flag is set, shows its objects and starts a
 * fresh timer. When the wait is over, the timer sequence hides those objects and clears the flag.
 * Flash also changes the path mover's speed, which both FlashTimer and Crashed put back from
 * origionalSpeed.
 */
#include "core/PowerupHandlerScript.h"

namespace flume {

namespace {
void Show(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}
// Matches the word anywhere in the name, with case counting, so text added around it does no harm.
bool Contains(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }
}  // namespace

void PowerupHandlerScript::Start() { _pathMover = gameObject().GetComponent<PathMover>(); }

void PowerupHandlerScript::PowerupCollected(const std::string& powerName) {
  // Set on every pickup because the field is shared: a Magnet taken after a Flash would otherwise
  // last 3.3 seconds instead of 6.
  powerupTimer = kDefaultSeconds;
  if (Contains(powerName, "Flash")) {
    powerupTimer = kFlashSeconds;
    if (isFlash) {
      // A new Flash restarts the chain's duration but keeps the speed saved
      // when the chain began.
      Show(flashPowerTimer, false);
      flashSequence.Stop();
    } else if (_pathMover) {
      // Must be read before ChangeSpeed below, or the Flash speed of 30 would be saved and later
      // restored as the normal one.
      origionalSpeed = _pathMover->GetSpeed();
    }
    Show(flashPowerTimer, true);
    isFlash = true;
    if (Wired(_pathMover, *this, "_pathMover")) _pathMover->ChangeSpeed(kFlashSpeed);
    Show(flashModel, true);
    flashSequence = StartSequence(FlashTimer());
  } else if (Contains(powerName, "Magnet")) {
    if (isMagnet) {
      Show(magnetPowerTimer, false);
      magnetSequence.Stop();
    }
    Show(magnetPowerTimer, true);
    isMagnet = true;
    Show(magnet, true);
    Show(magnetModel, true);
    magnetSequence = StartSequence(MagnetTimer());
  } else if (Contains(powerName, "Shield")) {
    if (isShield) {
      Show(shieldPowerTimer, false);
      shieldSequence.Stop();
    }
    Show(shieldPowerTimer, true);
    isShield = true;
    Show(shieldModel, true);
    shieldSequence = StartSequence(ShieldTimer());
  }
}

void PowerupHandlerScript::Crashed() {
  // Flash and Shield throw hurdles instead of crashing, so in practice this
  // ends a running Magnet.
  if (isFlash) {
    Show(flashPowerTimer, false);
    // Stopping the sequence keeps its later half from running after the crash and changing the
    // speed again.
    flashSequence.Stop();
    if (Wired(_pathMover, *this, "_pathMover")) _pathMover->ChangeSpeed(origionalSpeed);
    isFlash = false;
  } else if (isMagnet) {
    Show(magnetPowerTimer, false);
    magnetSequence.Stop();
    isMagnet = false;
  } else if (isShield) {
    Show(shieldPowerTimer, false);
    shieldSequence.Stop();
    isShield = false;
  }
  Show(magnet, false);
  Show(flashModel, false);
  Show(magnetModel, false);
  Show(shieldModel, false);
}

Sequence PowerupHandlerScript::FlashTimer() {
  const float wait = powerupTimer;  // read when the sequence starts
  co_await Wait(wait);
  Show(flashPowerTimer, false);
  isFlash = false;
  Show(flashModel, false);
  if (Wired(_pathMover, *this, "_pathMover")) _pathMover->ChangeSpeed(origionalSpeed);
}

Sequence PowerupHandlerScript::MagnetTimer() {
  const float wait = powerupTimer;
  co_await Wait(wait);
  Show(magnetPowerTimer, false);
  isMagnet = false;
  Show(magnet, false);
  Show(magnetModel, false);
}

Sequence PowerupHandlerScript::ShieldTimer() {
  const float wait = powerupTimer;
  co_await Wait(wait);
  Show(shieldPowerTimer, false);
  isShield = false;
  Show(shieldModel, false);
}

}  // namespace flume
