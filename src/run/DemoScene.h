#pragma once
// The engine demo scene of the headless runner (see DemoScene.cpp).

namespace flume {

inline constexpr const char* kDemoSceneName = "Demo";
inline constexpr int kDemoSceneIndex = 50;
// The setting the demo's Play button counts its clicks in.
inline constexpr const char* kDemoClicksKey = "Demo Clicks";
inline constexpr const char* kDemoAndroidReceiver = "AdEmpty";

void RegisterDemoScene();

}  // namespace flume
