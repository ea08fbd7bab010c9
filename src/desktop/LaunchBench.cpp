/*
 * Measures start-up by spawning this same executable repeatedly, one child at a time, and reading
 * the timing line each one prints. A cold series runs first, then a warm one, and both draw on one
 * counter, so that every child has its own settings file, output file and, when cold, cache
 * folder. These all live under one temporary folder, removed at the end. A single failed launch
 * stops the benchmark with exit code 1.
 */
#include "desktop/LaunchBench.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/LaunchMarks.h"

extern char** environ;

namespace flume {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRunSeconds = "20";

// The map sorts its names alphabetically, so `order` keeps the sequence in which the child printed
// them.
struct Launch {
  bool ok = false;
  std::map<std::string, double> phases;
  std::vector<std::string> order;
  std::string error;
};

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one.empty() ? "?" : one + " " + five + " " + fifteen;
}

// Lists the CPUs this process may run on, which the children inherit, with runs of neighbours
// joined: CPUs 0, 1, 2 and 5 give "0-2,5 (4)". Setting c to the end of a run lets the loop's own
// step go on after it.
std::string Cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return "?";
  std::string list;
  int count = 0;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (!CPU_ISSET(c, &set)) continue;
    int last = c;
    while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set)) ++last;
    if (!list.empty()) list += ",";
    list += last == c ? std::to_string(c) : std::to_string(c) + "-" + std::to_string(last);
    count += last - c + 1;
    c = last;
  }
  return list + " (" + std::to_string(count) + ")";
}

// Runs one child and reads its "launch:" line.
Launch RunChild(const AppOptions& options, const fs::path& work, const std::string& cacheDir, int index) {
  Launch result;
  const std::string settings = (work / ("settings-" + std::to_string(index) + ".json")).string();
  const std::string out = (work / ("child-" + std::to_string(index) + ".txt")).string();
  // /proc/self/exe finds the running binary whatever the path or working folder. The fixed seed
  // keeps the launches comparable.
  std::vector<std::string> args = {"/proc/self/exe", "--bench-launch", "--seconds", kRunSeconds, "--seed", "1",
                                   "--settings", settings, "--asset-cache", cacheDir};
  if (options.mode == RunMode::Offscreen) args.push_back("--offscreen");
  if (!options.scene.empty()) args.insert(args.end(), {"--scene", options.scene});
  if (options.width > 0) args.insert(args.end(), {"--width", std::to_string(options.width)});
  if (options.height > 0) args.insert(args.end(), {"--height", std::to_string(options.height)});
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which must stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // Output goes to a file, not a pipe: a child could fill a pipe and block while the parent sits
  // in waitpid.
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // On Linux the steady clock is shared by all processes, so the child can subtract this moment
  // from its own readings. It is read before the environment is copied, so that copying counts
  // towards the child's times.
  const auto spawnedAt = std::chrono::steady_clock::now().time_since_epoch();
  std::vector<std::string> env;
  // An inherited value is dropped; with two entries the child's getenv could find the old one.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind(std::string(launch::kSpawnedAtVariable) + "=", 0) != 0) env.emplace_back(*e);
  env.push_back(std::string(launch::kSpawnedAtVariable) + "=" +
                std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(spawnedAt).count()));
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  // posix_spawn returns the error number itself, hence strerror(spawned) and not errno.
  if (spawned != 0) {
    result.error = "cannot start the game again: " + std::string(std::strerror(spawned));
    return result;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("launch:", 0) != 0) continue;
    std::istringstream words(line.substr(7));
    std::string word;
    // "launch: main=1.2 sdl=3.4" gives main 1.2 and sdl 3.4, in that order; words without "=" are
    // passed over.
    while (words >> word) {
      const size_t eq = word.find('=');
      if (eq == std::string::npos) continue;
      const std::string name = word.substr(0, eq);
      result.phases[name] = std::strtod(word.c_str() + eq + 1, nullptr);
      result.order.push_back(name);
    }
    result.ok = true;
  }
  // A child ended by a signal has no exit status and is shown as -1.
  if (!result.ok)
    result.error = "a launch reported no phases (exit status " +
                   std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
  return result;
}

// Sorts its own copy and needs at least one value. For 4, 1, 3, 2 the middle pair is 2 and 3, so
// the result is 2.5.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool Series(const char* label, const AppOptions& options, const fs::path& work, bool warm, int* index) {
  const std::string before = LoadAverage();
  const fs::path warmCache = work / "warm-cache";
  if (warm) {
    // One launch fills the cache the series then finds.
    Launch fill = RunChild(options, work, warmCache.string(), (*index)++);
    if (!fill.ok) {
      std::fprintf(stderr, "flume: %s\n", fill.error.c_str());
      return false;
    }
  }
  std::vector<Launch> launches;
  for (int i = 0; i < options.benchRuns; ++i) {
    // The counter gives each cold launch a folder name not used before, while warm launches share
    // the filled one.
    const fs::path cache = warm ? warmCache : work / ("cold-cache-" + std::to_string(*index));
    Launch l = RunChild(options, work, cache.string(), (*index)++);
    if (!l.ok) {
      std::fprintf(stderr, "flume: %s\n", l.error.c_str());
      return false;
    }
    launches.push_back(std::move(l));
  }
  std::printf("%s cache, %d launches (load average before: %s, after: %s)\n", label, options.benchRuns,
              before.c_str(), LoadAverage().c_str());
  std::printf("  %-14s %9s %9s %9s   (ms since the process was spawned)\n", "phase", "min", "median", "max");
  // The rows follow the first launch, so there must be at least one, and a phase that only later
  // launches reached gets no row.
  for (const std::string& phase : launches.front().order) {
    std::vector<double> v;
    for (const Launch& l : launches)
      if (auto it = l.phases.find(phase); it != l.phases.end()) v.push_back(it->second);
    // Figures over only some of the launches would not compare with the other rows, so such a
    // phase shows a count instead.
    if (v.size() != launches.size()) {
      std::printf("  %-14s reached in %zu of %zu launches\n", phase.c_str(), v.size(), launches.size());
      continue;
    }
    std::printf("  %-14s %9.1f %9.1f %9.1f\n", phase.c_str(), *std::min_element(v.begin(), v.end()), Median(v),
                *std::max_element(v.begin(), v.end()));
  }
  return true;
}

}  // namespace

int RunLaunchBench(const AppOptions& options) {
  std::random_device rd;
  const fs::path work = fs::temp_directory_path() / ("flume-launch-bench-" + std::to_string(rd()));
  std::error_code ec;
  fs::create_directories(work, ec);
  if (ec) {
    std::fprintf(stderr, "flume: cannot make a folder for the launches: %s\n", ec.message().c_str());
    return 1;
  }
  // Mesa's llvmpipe takes its number of threads from this variable, and the children inherit it,
  // so it is printed with the results.
  const char* lp = std::getenv("LP_NUM_THREADS");
  std::printf("launch benchmark: %s, scene %s, cores %s, LP_NUM_THREADS %s\n",
              options.mode == RunMode::Offscreen ? "offscreen" : "windowed",
              options.scene.empty() ? "(the boot screen)" : options.scene.c_str(), Cores().c_str(),
              lp ? lp : "unset");
  int index = 0;
  // A failed cold series skips the warm one, but the folder is removed either way.
  const bool ok = Series("cold", options, work, false, &index) && Series("warm", options, work, true, &index);
  fs::remove_all(work, ec);
  return ok ? 0 : 1;
}

}  // namespace flume
