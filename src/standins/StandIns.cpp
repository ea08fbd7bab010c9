/*
 * Gives each session its own simulated ad network and, if asked for, a simulated phone, and chains
 * their ticks into the engine's frame start. The session owns them through Keep; the frame
 * callback holds only a weak pointer, so ticking stops once the session lets go.
 */
#include "standins/StandIns.h"

#include <memory>

#include "run/Session.h"
#include "run/SessionHooks.h"
#include "standins/AdNetworkStandIn.h"
#include "standins/AndroidStandIn.h"
#include "platform/Engine.h"

namespace flume {

namespace {
// Installs the stand-ins for as long as the session keeps this.
struct StandIns {
  std::unique_ptr<SimulatedAndroid> android;
  std::unique_ptr<SimulatedAdNetwork> network;
  std::unique_ptr<Android::ScopedBackend> androidScope;
  std::unique_ptr<AdNetwork::ScopedBackend> networkScope;
};
}  // namespace

void AttachStandIns(Session& session) {
  const AppOptions& o = session.options();
  auto s = std::make_shared<StandIns>();
  if (o.android == "simulated") {
    s->android = std::make_unique<SimulatedAndroid>(o.storePlatform);
    s->androidScope = std::make_unique<Android::ScopedBackend>(s->android.get());
  }
  s->network = std::make_unique<SimulatedAdNetwork>(o.adNetwork != "fail");
  s->networkScope = std::make_unique<AdNetwork::ScopedBackend>(s->network.get());

  // Between frames, before the frame's input: where the phone's answers land.
  Engine& engine = session.engine();
  std::weak_ptr<StandIns> weak = s;
  auto before = std::move(engine.onFrameStart);
  engine.onFrameStart = [before, weak, &engine] {
    // A callback installed earlier still runs, and runs first.
    if (before) before();
    if (auto live = weak.lock()) {
      if (live->android) live->android->Tick(engine);
      live->network->Tick(engine);
    }
  };
  session.Keep(std::move(s));
}

void InstallStandIns() { AddSessionSetupHook(AttachStandIns); }

}  // namespace flume
