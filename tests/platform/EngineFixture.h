#pragma once
// A fresh engine per test, with a trace that keeps every event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Android.h"
#include "platform/Engine.h"

namespace flume::testing {

// A phone side that is there and answers nothing: what the game builds and
// shows on a phone (a phone-only button live, the rate prompt) without a
// stand-in's own behaviour.
class SilentPhoneSide : public AndroidBackend {
 public:
  JavaHandle FindClass(const std::string&) override { return 1; }
  JavaHandle GetStaticObject(JavaHandle, const std::string&) override { return 2; }
  void Call(JavaHandle, const std::string&, const std::vector<std::string>&) override {}
  void CallStatic(JavaHandle, const std::string&, const std::vector<std::string>&) override {}
  void Release(JavaHandle) noexcept override {}
};

struct RecordingTrace : TraceSink {
  std::vector<std::pair<std::string, nlohmann::json>> events;
  void Emit(std::string_view event, nlohmann::json fields) override {
    events.emplace_back(std::string(event), std::move(fields));
  }
  std::vector<nlohmann::json> Of(std::string_view event) const {
    std::vector<nlohmann::json> out;
    for (auto& [e, f] : events)
      if (e == event) out.push_back(f);
    return out;
  }
};

class EngineTest : public ::testing::Test {
 protected:
  RecordingTrace trace;
  Engine engine{EngineConfig{.seed = 1, .trace = &trace}};
  static constexpr float kDt = 1.0f / 60.0f;

  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  // Builds objects as a scene builder would: they come alive together.
  template <class F>
  void Build(F&& f) {
    engine.BeginBuild();
    f();
    engine.EndBuild();
  }
};

}  // namespace flume::testing
