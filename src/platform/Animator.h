#pragma once
// Animation state machine driven by boolean parameters. The scene data gives
// the states in order; the first whose conditions all hold is current. Each
// state has target poses for chosen objects, reached over its blend time.

#include <optional>
#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace flume {

struct AnimatorPose {
  Ref<GameObject> target;
  std::optional<Vec3> localPosition;
  std::optional<Vec3> localEulerAngles;
  std::optional<float> alpha;  // colour alpha of the target's image or renderer
};

struct AnimatorState {
  std::string name;
  std::vector<std::pair<std::string, bool>> conditions;  // parameter must equal value
  std::vector<AnimatorPose> poses;
  float blendTime = 0.25f;
};

class Animator : public Component {
 public:
  std::vector<AnimatorState> states;

  void SetBool(const std::string& name, bool value);  // unknown names are ignored
  bool GetBool(const std::string& name) const;
  // Declares a parameter (with its initial value); only declared ones can be set.
  void AddParameter(const std::string& name, bool initial = false);
  const std::string& currentState() const { return current_; }

  void Advance(float dt);
  void Awake() override;
  void OnDestroy() override;

 private:
  struct Blend {
    Vec3 fromPos{0}, fromEuler{0};
    float fromAlpha = 1;
    Quat fromRot{1, 0, 0, 0};
  };
  const AnimatorState* Match() const;
  void Enter(const AnimatorState& s);
  void Apply(const AnimatorState& s, float t);
  // A handful of parameters, read for every state's conditions every frame:
  // a short list looked through beats a tree of strings.
  std::vector<std::pair<std::string, bool>> params_;
  std::pair<std::string, bool>* Find(const std::string& name);
  const std::pair<std::string, bool>* Find(const std::string& name) const;
  std::string current_;
  float blendElapsed_ = 0;
  std::vector<Blend> blendFrom_;
  bool started_ = false;
  long currentIndex_ = -1;  // index in states of the state entered last
  bool blendDone_ = false;  // pose reached: the properties are left to scripts
};

}  // namespace flume
