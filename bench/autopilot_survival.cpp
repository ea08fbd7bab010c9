// How long the autopilot survives on its own: for each seed a fresh gameplay
// scene, headless, the autopilot steering with the keys and keeping out of
// power-ups' way, until its first hit or the time limit. A hit that Flash or
// Shield threw aside ends the ride here as a crash would: without that help
// it would have been one. Prints a line per seed (game time and distance to
// the first hit, what was hit and why), the median, least and most, the
// causes, and every slot seen with no free lane (a fault of the slide's
// population). It checks the autopilot's eyes against the game's own crash
// flag: a crash the autopilot did not see is reported.
//
//   build/release/autopilot_survival [seeds=30] [minutes=30] [keys|swipes]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Constansts.h"
#include "core/RunState.h"
#include "platform/Engine.h"
#include "run/Autopilot.h"
#include "run/Session.h"

namespace {

using namespace flume;

constexpr int kFps = 60;

struct Outcome {
  uint64_t seed = 0;
  double seconds = 0;   // game time of the ride until the first hit, or the whole ride
  double distance = 0;
  bool hit = false;
  AutopilotCrash first;
  int powerups = 0;     // power-ups that came on although it kept out of their way
  bool missed = false;  // the game crashed and the autopilot did not see it
  std::vector<WalledSlot> walled;
};

Outcome Ride(uint64_t seed, int minutes, const std::string& steer) {
  ResetRunState();
  AppOptions options;
  options.mode = RunMode::Headless;
  options.scene = "Level";
  options.seedGiven = true;
  options.seed = seed;
  options.frames = static_cast<uint64_t>(minutes) * 60 * kFps;
  options.autopilot = true;
  options.autopilotWords = steer + ",avoid,ride";
  SessionError error;
  std::unique_ptr<Session> session = Session::Create(options, {}, &error);
  if (!session) {
    std::fprintf(stderr, "autopilot_survival: %s\n", error.message.c_str());
    std::exit(1);
  }
  Debug::SetLogEnabled(false);
  session->engine().settings().SetInt("Help", 1);  // the countdown, not the first-run help
  Autopilot& pilot = *session->autopilot();
  Outcome o;
  o.seed = seed;
  while (session->Step(1.0f / kFps)) {
    const AutopilotStats& s = pilot.stats();
    if (Constansts::isCrashed && s.crashes == 0) o.missed = true;
    if (!s.crashLog.empty()) {
      o.hit = true;
      o.first = s.crashLog.front();
      o.seconds = o.first.rideSeconds;
      o.distance = o.first.distance;
      break;
    }
  }
  const AutopilotStats& s = pilot.stats();
  if (!o.hit) {
    o.seconds = s.rideSeconds;
    o.distance = s.rideDistance;
  }
  o.powerups = s.powerups;
  o.walled = s.walled;
  return o;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  const int seeds = argc > 1 ? std::atoi(argv[1]) : 30;
  const int minutes = argc > 2 ? std::atoi(argv[2]) : 30;
  const std::string steer = argc > 3 ? argv[3] : "keys";
  if (seeds <= 0 || minutes <= 0 || (steer != "keys" && steer != "swipes")) {
    std::fprintf(stderr, "usage: autopilot_survival [seeds=30] [minutes=30] [keys|swipes]\n");
    return 2;
  }
  std::printf("autopilot survival: %d seeds, up to %d min of ride each, steering with %s, keeping out of "
              "power-ups' way\n",
              seeds, minutes, steer.c_str());
  std::printf("%6s  %9s  %9s  %8s  %s\n", "seed", "ride s", "distance", "power-ups", "first hit");
  std::vector<double> times, distances;
  std::map<std::string, int> causes;
  std::vector<Outcome> outcomes;
  int survived = 0, missed = 0;
  for (int i = 1; i <= seeds; ++i) {
    Outcome o = Ride(static_cast<uint64_t>(i), minutes, steer);
    times.push_back(o.seconds);
    distances.push_back(o.distance);
    if (o.hit) {
      ++causes[std::string(o.first.shrugged ? "thrown aside: " : "crash: ") + o.first.cause];
      std::printf("%6llu  %9.1f  %9.0f  %8d  %s %s (hurdle in lane %d, rider in %d, wanted %d)\n",
                  static_cast<unsigned long long>(o.seed), o.seconds, o.distance, o.powerups,
                  o.first.shrugged ? "thrown aside," : "crash,", o.first.cause.c_str(), o.first.hurdleLane,
                  o.first.riderLane, o.first.plannedLane);
      std::printf("%6s  %s\n", "", o.first.hurdle.c_str());
    } else {
      ++survived;
      std::printf("%6llu  %9.1f  %9.0f  %8d  none\n", static_cast<unsigned long long>(o.seed), o.seconds,
                  o.distance, o.powerups);
    }
    if (o.missed) ++missed;
    outcomes.push_back(std::move(o));
  }
  std::printf("ride time to the first hit (s; a ride without one counts as its full length): median %.1f, "
              "least %.1f, most %.1f\n",
              Median(times), *std::min_element(times.begin(), times.end()),
              *std::max_element(times.begin(), times.end()));
  std::printf("distance to the first hit (units, counted the same way): median %.0f, least %.0f, most %.0f\n",
                Median(distances), *std::min_element(distances.begin(), distances.end()),
                *std::max_element(distances.begin(), distances.end()));
  std::printf("rides without a hit in %d min: %d of %d\n", minutes, survived, seeds);
  for (const auto& [cause, n] : causes) std::printf("first hits, %s: %d\n", cause.c_str(), n);
  int walled = 0;
  for (const Outcome& o : outcomes)
    for (const WalledSlot& w : o.walled) {
      ++walled;
      std::printf("no free lane: seed %llu, %.1f s into the ride, %s\n", static_cast<unsigned long long>(o.seed),
                  w.rideSeconds, w.slot.c_str());
    }
  std::printf("slots with no free lane: %d\n", walled);
  std::printf("crashes the autopilot did not see: %d\n", missed);
  return missed > 0 ? 1 : 0;
}
