#pragma once
// The render benchmark's figures: one sample per frame, written as CSV for
// plotting, and the summaries printed at the end of a run.

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/RenderFloor.h"

namespace flume {

struct FrameSample {
  double timeS = 0;    // run time at the frame's start
  double frameMs = 0;  // the whole frame: game, drawing, glFinish (not the swap)
  double drawMs = 0;   // the drawing part alone, glFinish included
  double swapMs = 0;
  int64_t triangles = 0;
  int draws = 0;
  double renderScale = 1;  // of the 3D pass
  bool spawn = false;      // a frame that brought a burst of new objects (a patch)
};

// A frame that creates at least this many objects is counted as a spawn.
inline constexpr size_t kSpawnObjects = 100;

// Percentile (0..100) of the samples by the nearest-rank rule; 0 when empty.
double Percentile(std::vector<double> samples, double percent);

// false with *error when the file cannot be written.
bool WriteFrameCsv(const std::string& path, const std::vector<FrameSample>& frames, std::string* error);

struct SpawnSummary {
  size_t count = 0;
  double medianMs = 0, maxMs = 0;  // frame times of the spawn frames
  double otherMedianMs = 0;        // of every other frame
};
SpawnSummary SummariseSpawns(const std::vector<FrameSample>& frames);

struct FloorSummary {
  double clearMedianMs = 0, quadMedianMs = 0, quadP99Ms = 0;
};
FloorSummary SummariseFloor(const std::vector<FloorFrame>& clear, const std::vector<FloorFrame>& quad);

}  // namespace flume
