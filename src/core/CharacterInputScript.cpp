/*
 * Holds one of three lean states and eases the rider towards it. Keys and swipes only change the
 * flags, the animator switches and the target angles; Update then turns body and tube a share of
 * the way each frame and raises the mover's speed. Messages start, pause and resume the mover or
 * swap cameras. After a crash, Reset must run before the run flags are cleared, so that steering
 * resumes from an upright body.
 */
#include "core/CharacterInputScript.h"

#include <algorithm>

#include "core/Constansts.h"
#include "core/Messages.h"

namespace flume {

namespace {
void SetBool(const Ref<Animator>& a, const char* name, bool value) {
  if (a) a->SetBool(name, value);
}
// Keeps pitch and yaw, drops the roll.
void FlattenRoll(Transform& t) {
  const Vec3 e = t.eulerAngles();
  t.SetEulerAngles(Vec3(e.x, e.y, 0));
}
}  // namespace

const MessageTable& CharacterInputScript::Messages() const {
  static const MessageTable t{On(messages::kRunCharacter, &CharacterInputScript::RunCharacter),
                              On(messages::kChangeCamera, &CharacterInputScript::ChangeCamera),
                              On(messages::kPausePathMove, &CharacterInputScript::PausePathMove),
                              On(messages::kResumePathMove, &CharacterInputScript::ResumePathMove)};
  return t;
}

void CharacterInputScript::Start() {
  _pathMover = gameObject().GetComponent<PathMover>();
  if (mainCamera) camerasHolder = mainCamera->transform().parent();
  m_Transform = &transform();
}

void CharacterInputScript::Update() {
  // isGameStarted is raised just before "RunCharacter" is sent, so steering and the speed ramp are
  // already live during the half second before the mover starts.
  if (Constansts::isGamePaused || Constansts::isGameOver || Constansts::isCrashed ||
      !Constansts::isGameStarted)
    return;

  const float dt = Time::deltaTime();
  // The lean belongs to characterBody alone; roll on the rider's root would add to it.
  if (m_Transform) FlattenRoll(*m_Transform);

  // The share of the remaining turn covered this frame: 0.25 at 60 frames a second. From 1/15 s
  // upwards it is held at 1, so a long frame lands on the target and does not overshoot.
  const float t = std::min(1.0f, dt * kLeanRate);
  if (characterBody) {
    Transform& body = characterBody->transform();
    body.SetLocalRotation(QuatLerp(body.localRotation(), bodyLean_(characterBodyRotAngles), t));
  }
  if (tube) tube->SetLocalRotation(QuatLerp(tube->localRotation(), tubeLean_(tubeTurnRotAngles), t));

  if (camerasHolder) FlattenRoll(*camerasHolder);

  // A key is handled before the swipe of the same frame.
  if (Input::GetKeyDown("a"))
    Left();
  else if (Input::GetKeyDown("d"))
    Right();
  else if (Input::GetKeyDown("s"))
    MoveStraight();

  // Both inputs can act in one frame: leaning right, "a" straightens the rider and a left swipe
  // then leans him left.
  movePlayer(SwipeControl::swipeDirection);

  if (_pathMover) {
    // No clamp: the last step may end a little above the top speed.
    const float v = _pathMover->GetSpeed();
    // Going from speed 10 to 15 takes 20 seconds.
    if (v < kTopSpeed) _pathMover->ChangeSpeed(v + dt * kSpeedRamp);
  }
}

void CharacterInputScript::movePlayer(Swipe swipeDirection) {
  switch (swipeDirection) {
    case Swipe::None:
      break;
    case Swipe::Up:
      Debug::Log("Move UP");
      break;
    case Swipe::Down:
      Debug::Log("Move DOWN");
      break;
    case Swipe::Left:
      Left();
      Debug::Log("Move LEFT");
      break;
    case Swipe::Right:
      Right();
      Debug::Log("Move RIGHT");
      break;
  }
}

// Leaning right, the first call only straightens; a second is needed to lean left. Repeating it in
// a left lean changes nothing.
void CharacterInputScript::Left() {
  if (isRight)
    MoveStraight();
  else
    MoveLeft();
}

void CharacterInputScript::Right() {
  if (isLeft)
    MoveStraight();
  else
    MoveRight();
}

// Expects isRight to be false already, as Left() ensures, because it does not clear that flag. The
// opposite animator switch goes off first, so the two are not on together.
void CharacterInputScript::MoveLeft() {
  isLeft = true;
  SetBool(_animator, "Right", false);
  SetBool(_animator, "Left", true);
  SetBool(_cameraAnimator, "Right", false);
  SetBool(_cameraAnimator, "Left", true);
  characterBodyRotAngles.z = -characterBodyTurn;
  tubeTurnRotAngles = Vec3(0, 0, -tubeTurn);
}

void CharacterInputScript::MoveRight() {
  isRight = true;
  SetBool(_animator, "Left", false);
  SetBool(_animator, "Right", true);
  SetBool(_cameraAnimator, "Left", false);
  SetBool(_cameraAnimator, "Right", true);
  characterBodyRotAngles.z = characterBodyTurn;
  tubeTurnRotAngles = Vec3(0, 0, tubeTurn);
}

// The only place where isLeft and isRight are cleared.
void CharacterInputScript::MoveStraight() {
  isLeft = false;
  isRight = false;
  SetBool(_animator, "Right", false);
  SetBool(_animator, "Left", false);
  SetBool(_cameraAnimator, "Right", false);
  SetBool(_cameraAnimator, "Left", false);
  characterBodyRotAngles.z = 0;
  tubeTurnRotAngles = Vec3(0);
}

void CharacterInputScript::RunCharacter() {
  SetBool(_animator, "Start", true);
  StartSequence(StartSliding());
}

// Gives the "Start" animation half a second before the rider moves.
Sequence CharacterInputScript::StartSliding() {
  co_await Wait(kStartDelay);
  if (Wired(_pathMover, *this, "_pathMover")) _pathMover->StartMoving();
}

void CharacterInputScript::PausePathMove() {
  if (Wired(_pathMover, *this, "_pathMover")) _pathMover->Pause(0);
}

void CharacterInputScript::ResumePathMove() {
  if (Wired(_pathMover, *this, "_pathMover")) _pathMover->Resume();
}

float CharacterInputScript::GetSpeed() const { return _pathMover ? _pathMover->GetSpeed() : 0.0f; }

// The main camera's own active flag decides, so after a swap exactly one of the two is switched
// on.
void CharacterInputScript::ChangeCamera() {
  if (!mainCamera || !camera2) return;
  if (mainCamera->activeSelf()) {
    mainCamera->SetActive(false);
    camera2->SetActive(true);
  } else {
    mainCamera->SetActive(true);
    camera2->SetActive(false);
  }
}

void CharacterInputScript::Reset() {
  // The lean state and its targets stay: the body is eased back into the
  // lean it had before the crash.
  SetBool(_animator, "Right", false);
  SetBool(_animator, "Left", false);
  SetBool(_animator, "Death", false);
  SetBool(_cameraAnimator, "Right", false);
  SetBool(_cameraAnimator, "Left", false);
  // Set directly, not eased, since Update does not run during a crash.
  if (characterBody) characterBody->transform().SetLocalEulerAngles(Vec3(0));
}

// The engine reports angles in [0, 360): a left lean reads about 340, so it
// is the one state that answers false here.
bool CharacterInputScript::GetIsSwipingLeft() const { return BodyRoll() < characterBodyTurn; }

// Never negative as reported, so always true; the hurdle code relies on it.
bool CharacterInputScript::GetIsSwipingRight() const { return BodyRoll() > -characterBodyTurn; }

// A roll of -20 is read back as 340. Without a body the answer is 0, the same as upright.
float CharacterInputScript::BodyRoll() const {
  return characterBody ? characterBody->transform().localEulerAngles().z : 0.0f;
}

}  // namespace flume
