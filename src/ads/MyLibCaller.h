#pragma once
// Initialises the Android plugin before its first frame: "InitDagger" on the
// plugin class. A failure is not caught here; it reaches the engine's report
// of failing scripts, and nothing else depends on the call.

#include "platform/Api.h"

namespace flume {

class MyLibCaller : public Script {
 public:
  static constexpr const char* kPluginClass = "com.mylib.pexraplugin.AndroidPlugin";
  Ref<Text> txt;  // scene data; unused

  std::string TypeName() const override { return "MyLibCaller"; }
  void Start() override;
};

}  // namespace flume
