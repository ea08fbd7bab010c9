/*
 * Turns recorded frame samples into a CSV file and into median, maximum and 99th-percentile times.
 * Both summaries reduce their samples to plain lists of milliseconds for Percentile, which sorts
 * its own copy, so the caller's frames stay in order.
 */
#include "desktop/BenchReport.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace flume {

double Percentile(std::vector<double> v, double percent) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Ranks count from 1: 50 percent of 10 samples is the 5th, the lower of the two middle values,
  // and 99 percent is ceil(9.9), the 10th.
  const double rank = std::ceil(percent / 100.0 * static_cast<double>(v.size()));
  // Percent 0 gives rank 0; without the clamp the index would wrap round to a huge size_t.
  const size_t i = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(v.size()))) - 1;
  return v[i];
}

bool WriteFrameCsv(const std::string& path, const std::vector<FrameSample>& frames, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    *error = "cannot write \"" + path + "\"";
    return false;
  }
  out << "frame,time_s,frame_ms,draw_ms,swap_ms,triangles,draws,render_scale,spawn\n";
  char line[192];
  for (size_t i = 0; i < frames.size(); ++i) {
    const FrameSample& f = frames[i];
    std::snprintf(line, sizeof line, "%zu,%.4f,%.3f,%.3f,%.3f,%lld,%d,%.3f,%d\n", i + 1, f.timeS, f.frameMs, f.drawMs,
                  f.swapMs, static_cast<long long>(f.triangles), f.draws, f.renderScale, f.spawn ? 1 : 0);
    out << line;
  }
  // Rows may still sit in the buffer, so a full disk can show only after the flush.
  out.flush();
  if (!out) {
    *error = "writing \"" + path + "\" failed";
    return false;
  }
  return true;
}

SpawnSummary SummariseSpawns(const std::vector<FrameSample>& frames) {
  std::vector<double> spawn, other;
  // Either group may be empty; its figures are then 0.
  for (const FrameSample& f : frames) (f.spawn ? spawn : other).push_back(f.frameMs);
  SpawnSummary s;
  s.count = spawn.size();
  s.medianMs = Percentile(spawn, 50);
  s.maxMs = Percentile(spawn, 100);
  s.otherMedianMs = Percentile(other, 50);
  return s;
}

FloorSummary SummariseFloor(const std::vector<FloorFrame>& clear, const std::vector<FloorFrame>& quad) {
  auto draws = [](const std::vector<FloorFrame>& f) {
    std::vector<double> v;
    for (const FloorFrame& x : f) v.push_back(x.drawMs);
    return v;
  };
  return {Percentile(draws(clear), 50), Percentile(draws(quad), 50), Percentile(draws(quad), 99)};
}

}  // namespace flume
