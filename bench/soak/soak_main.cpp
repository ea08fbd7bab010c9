// A long soak of the whole game under random input, one seed per process
// (scripts/soak runs several in parallel): the headless session at a fixed
// frame time (1/60 s unless told) with the stand-ins of the headless game, a player who presses keys, swipes and taps whatever
// button is on screen, and a watch that reports stuck states. When the game
// quits (a quit button) or gets stuck, it is launched again on the same
// settings file, as a player would, and the soak goes on.
//
//   flume_soak --seed N --hours H [--from boot|level] [--dt SECONDS] [--settings FILE] [--trace FILE]
//
// Prints one JSON line at the end: the figures and every stuck state seen.
// Exit 0 when nothing was stuck, 3 when something was, 2 on a usage error.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/RunState.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "run/Session.h"
#include "run/StateDump.h"
#include "MonkeyPlayer.h"
#include "StuckWatch.h"
#include "standins/StandIns.h"

namespace {

using namespace flume;

// Resident memory now, from /proc (0 where there is none).
double ResidentMiB() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  const bool read = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
  std::fclose(f);
  return read ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

double PeakResidentMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

int Usage(const char* why) {
  std::fprintf(stderr, "flume_soak: %s\nusage: flume_soak --seed N --hours H [--from boot|level] [--dt SECONDS] [--settings FILE] [--trace FILE]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  AppOptions options;
  std::string traceBase;
  uint64_t seed = 1;
  double hours = 1;
  std::string from = "level";
  std::string settings;
  float dt = 1.0f / 60.0f;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage(("missing value after " + a).c_str());
    const char* v = argv[++i];
    char* end = nullptr;
    if (a == "--seed") {
      seed = std::strtoull(v, &end, 10);
    } else if (a == "--hours") {
      hours = std::strtod(v, &end);
      if (!(hours > 0)) return Usage("--hours must be positive");
    } else if (a == "--dt") {
      dt = std::strtof(v, &end);
      if (!(dt > 0 && dt <= 1)) return Usage("--dt must be above 0 and at most 1 s");
    } else if (a == "--from") {
      from = v;
      end = const_cast<char*>(v) + std::strlen(v);
      if (from != "boot" && from != "level") return Usage("--from is boot or level");
    } else if (a == "--trace") {  // FILE-<launch>.jsonl for each launch, to look into a finding
      traceBase = v;
      end = const_cast<char*>(v) + std::strlen(v);
    } else if (a == "--settings") {
      settings = v;
      end = const_cast<char*>(v) + std::strlen(v);
    } else {
      return Usage(("unknown option " + a).c_str());
    }
    if (!end || *end) return Usage(("bad value for " + a).c_str());
  }
  if (settings.empty()) settings = "/tmp/flume-soak-" + std::to_string(seed) + "-" + from + ".json";
  std::remove(settings.c_str());  // a new player
  Debug::SetLogEnabled(false);
  InstallStandIns();  // the Android side and the ad network, as the game has them

  options.mode = RunMode::Headless;
  options.scene = from == "level" ? "Level" : "";
  options.seedGiven = true;
  options.settingsPath = settings;
  const uint64_t totalFrames = static_cast<uint64_t>(hours * 3600 / dt);
  options.frames = totalFrames + 1;

  soak::MonkeyPlayer player(seed * 7919 + 17, Vec2(kHeadlessDefaultWidth, kHeadlessDefaultHeight));
  soak::StuckWatch watch;
  nlohmann::json stuck = nlohmann::json::array();
  uint64_t frames = 0, launches = 0, quits = 0, sceneLoads = 0, runs = 0;
  double gameSeconds = 0;
  // Resident memory every 10 minutes of run time: it must stay flat.
  const uint64_t sampleEvery = std::max<uint64_t>(1, static_cast<uint64_t>(600 / dt));
  std::vector<double> resident;

  while (frames < totalFrames) {
    ResetRunState();  // as a fresh process has it
    options.seed = seed + 1000003 * launches;  // each launch draws differently
    if (!traceBase.empty()) options.tracePath = traceBase + "-" + std::to_string(launches + 1) + ".jsonl";
    ++launches;
    SessionError error;
    std::unique_ptr<Session> session = Session::Create(options, {}, &error);
    if (!session) {
      std::fprintf(stderr, "flume_soak: %s\n", error.message.c_str());
      return 1;
    }
    Engine& engine = session->engine();
    watch.Reset();
    std::string why;
    while (frames < totalFrames && why.empty()) {
      engine.SetInput(player.Next(engine, dt));
      if (!session->Step(dt)) break;
      ++frames;
      why = watch.Check(engine);
      if (frames % sampleEvery == 0) resident.push_back(ResidentMiB());
    }
    gameSeconds += engine.time().time;
    sceneLoads += watch.sceneLoads();
    runs += watch.runs();
    if (!why.empty()) {
      // The whole scene as it stood, beside the settings file, for a look.
      const std::string dumpFile = settings + ".stuck-" + std::to_string(stuck.size() + 1) + ".json";
      if (FILE* f = std::fopen(dumpFile.c_str(), "w")) {
        std::fprintf(f, "%s\n", BuildStateDump(engine, nullptr).dump(1).c_str());
        std::fclose(f);
      }
      stuck.push_back({{"what", why},
                       {"dump", dumpFile},
                       {"launch", launches},
                       {"launchSeed", options.seed},
                       {"runSeconds", engine.time().unscaledTime},
                       {"scene", engine.activeSceneName()}});
      std::fprintf(stderr, "flume_soak: seed %llu stuck: %s\n", static_cast<unsigned long long>(seed), why.c_str());
    } else if (session->done() && session->endReason() == "application") {
      ++quits;
    }
  }

  nlohmann::json out = {{"seed", seed},
                        {"from", from},
                        {"dt", dt},
                        {"runHours", static_cast<double>(frames) * dt / 3600},
                        {"gameHours", gameSeconds / 3600},
                        {"frames", frames},
                        {"launches", launches},
                        {"quits", quits},
                        {"sceneLoads", sceneLoads},
                        {"levelRuns", runs},
                        {"clicks", player.clicks()},
                        {"residentMiB", resident},
                        {"peakResidentMiB", PeakResidentMiB()},
                        {"stuck", stuck}};
  std::printf("%s\n", out.dump().c_str());
  return stuck.empty() ? 0 : 3;
}
