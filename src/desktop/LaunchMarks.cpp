/*
 * Keeps one process-wide list of start-up moments and converts them to milliseconds since the
 * spawn time found in the environment. Moments are recorded whether or not the launch is timed;
 * without the variable, reading them back gives an empty list. The list has no lock, so calls must
 * not overlap between threads.
 */
#include "desktop/LaunchMarks.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace flume::launch {

namespace {

using Clock = std::chrono::steady_clock;

struct Marks {
  std::vector<std::pair<std::string, Clock::time_point>> reached;
};

Marks& All() {
  static Marks marks;
  return marks;
}

}  // namespace

void Mark(const char* phase) {
  // Read before the search, so that searching adds nothing to the recorded moment.
  const Clock::time_point now = Clock::now();
  for (const auto& [name, at] : All().reached)
    if (name == phase) return;
  All().reached.emplace_back(phase, now);
}

bool Timed() { return std::getenv(kSpawnedAtVariable) != nullptr; }

std::vector<std::pair<std::string, double>> Phases() {
  std::vector<std::pair<std::string, double>> out;
  const char* spawned = std::getenv(kSpawnedAtVariable);
  if (!spawned) return out;
  // With a spawn time of 5000000 ns, a mark at 6200000 ns comes out as 1.2 ms.
  const Clock::time_point t0{std::chrono::nanoseconds(std::strtoll(spawned, nullptr, 10))};
  for (const auto& [name, at] : All().reached)
    out.emplace_back(name, std::chrono::duration<double, std::milli>(at - t0).count());
  return out;
}

std::string ReportLine() {
  std::string line = "launch:";
  char buf[64];
  for (const auto& [name, ms] : Phases()) {
    std::snprintf(buf, sizeof buf, " %s=%.2f", name.c_str(), ms);
    line += buf;
  }
  return line;
}

}  // namespace flume::launch
