#pragma once
// Base class of the game's scripts: lifecycle callbacks, named-message
// handlers and timed sequences.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Sequence.h"

namespace flume {

class Script;

// One named-message handler of a script class.
struct MessageEntry {
  std::string name;
  std::function<void(Script&, const std::string& arg)> call;
};
using MessageTable = std::vector<MessageEntry>;

// Builds a table entry from a member function taking no argument or one text.
template <class T>
MessageEntry On(std::string name, void (T::*method)()) {
  return {std::move(name), [method](Script& s, const std::string&) { (static_cast<T&>(s).*method)(); }};
}
template <class T>
MessageEntry On(std::string name, void (T::*method)(const std::string&)) {
  return {std::move(name),
          [method](Script& s, const std::string& a) { (static_cast<T&>(s).*method)(a); }};
}
template <class T>
MessageEntry On(std::string name, void (T::*method)(std::string)) {
  return {std::move(name),
          [method](Script& s, const std::string& a) { (static_cast<T&>(s).*method)(a); }};
}

class Script : public Component {
 public:
  Script() { script_ = this; }
  ~Script() override;
  std::string TypeName() const override;

  // Callbacks (Awake, OnEnable, OnDisable, OnDestroy come from Component).
  virtual void Start() {}   // before the first frame in which the script is active
  virtual void Update() {}  // every frame while active
  virtual void OnTriggerEnter(GameObject& /*other*/) {}

  // The named-message handlers of this class, listed once:
  //   const MessageTable& Messages() const override {
  //     static const MessageTable t{On("PauseClicked", &PauseScript::PauseClicked)};
  //     return t;
  //   }
  virtual const MessageTable& Messages() const;

  // Starts a timed sequence owned by this script; it runs at once to its first wait.
  SequenceHandle StartSequence(Sequence seq);
  void StopSequence(SequenceHandle& h) { h.Stop(); }
  void StopAllSequences();

 protected:
  // A copy has not started and runs no sequences.
  Script(const Script& o) : Component(o) { script_ = this; }

 private:
  friend class Engine;
  bool started_ = false;
  bool inUpdateList_ = false;
  bool inStartList_ = false;  // waiting in the engine's start list
  size_t updateIndex_ = 0;  // its place in the engine's update list
  std::vector<std::weak_ptr<SequenceState>> sequences_;
};

}  // namespace flume
