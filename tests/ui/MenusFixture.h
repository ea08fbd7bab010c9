/*
 * Gives menu tests a world where leaving a screen has a visible result: a load lands in a scene
 * holding one marker object, and the engine's trace records what happened on the way. A test
 * builds its own screen with Enter(), drives it with RunFor() and PressKey(), then reads the trace
 * back as plain lists. Run state, settings and the trace are shared by the helpers, so SetUp()
 * resets the run state before anything is registered.
 */
#pragma once
// An engine with the menu screens' neighbours registered as bare marker
// scenes, the two templates the menus instantiate, and helpers to read the
// trace.

#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "core/Constansts.h"
#include "core/RunState.h"
#include "platform/EngineFixture.h"

namespace flume::testing {

class MenusTest : public EngineTest {
 protected:
  void SetUp() override {
    ResetRunState();
    Debug::SetLogEnabled(false);  // the trace still records every line

    for (auto [name, index] : std::vector<std::pair<const char*, int>>{
             {"Boot", 0}, {"MainMenu", 1}, {"LoadingScene", 2}, {"SelectionScene", 3},
             {"LevelSelection", 4}, {"Level", 5}, {"Garage", 6}})
      Scenes::Register(name, index, [n = std::string(name)] { Objects::Create(n + "Marker"); });
    Templates::Register("Prefabs/Music", Template{"Music", [] {
                                                    GameObject* m = Objects::Create("MusicPrefab");
                                                    m->SetTag("Music");
                                                    auto* s = m->AddComponent<AudioSource>();
                                                    s->clip = "menu_music";
                                                    s->loop = true;
                                                    s->playOnAwake = true;
                                                    return m;
                                                  }});
    Templates::Register("Prefabs/AdsManager", AdsManagerTemplate());
  }

  // The log switch is global and outlives the fixture, so it is turned back on for the tests that
  // follow.
  void TearDown() override { Debug::SetLogEnabled(true); }

  // Builds a scene from `build` and makes it current, as a load would.
  template <class F>
  void Enter(const std::string& name, int index, F build) {
    Scenes::Register(name, index, build);
    Scenes::Load(name);
    // Carries out the requested load at once, so the scene's objects exist when Enter() returns,
    // before any frame has run.
    engine.ApplySceneLoad();
  }

  void RunFor(double seconds, float dt = kDt) {
    // The quotient is rounded, not cut: one second over a float step of 1/60 comes to just under
    // 60, and truncation would run 59 frames.
    const int n = static_cast<int>(seconds / dt + 0.5);
    Frames(n, dt);
  }
  void PressKey(const std::string& key) {
    engine.SetInput(InputFrame{.keysDown = {key}});
    engine.Frame(kDt);
  }

  std::vector<std::string> SceneLoads() const {
    std::vector<std::string> out;
    for (auto& f : trace.Of("scene")) out.push_back(f["name"].get<std::string>());
    return out;
  }
  std::vector<std::string> Logs() const {
    std::vector<std::string> out;
    for (auto& f : trace.Of("log")) out.push_back(f["text"].get<std::string>());
    return out;
  }
  std::vector<std::string> AdsOps() const {
    std::vector<std::string> out;
    for (auto& f : trace.Of("ads")) {
      // Arguments are joined on with colons, as in "ShowVideoNetworkAd:Play:true"; a call without
      // arguments is the bare name.
      std::string s = f["op"].get<std::string>();
      for (auto& a : f["args"]) s.append(":").append(a.get<std::string>());
      out.push_back(s);
    }
    return out;
  }
  // Sound operations ("op:clip") on sources whose object path is `path`.
  std::vector<std::string> SoundsOn(const std::string& path) const {
    std::vector<std::string> out;
    for (auto& f : trace.Of("sound"))
      if (f["object"] == path) out.push_back(f["op"].get<std::string>() + ":" + f["clip"].get<std::string>());
    return out;
  }
  std::vector<int> Writes(const std::string& key) const {
    std::vector<int> out;
    for (auto& f : trace.Of("setting"))
      if (f["key"] == key) out.push_back(f["value"].get<int>());
    return out;
  }
  // Compares whole strings, so an ads call with arguments is counted only when they are spelled
  // out too.
  size_t Count(const std::vector<std::string>& v, const std::string& x) const {
    size_t n = 0;
    for (auto& s : v) n += s == x;
    return n;
  }
};

}  // namespace flume::testing
