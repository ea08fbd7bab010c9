// Painting each procedural sprite from nothing, as a first launch without an
// asset cache does before the screen that shows it can be drawn. One
// benchmark a sprite (named after it) and one for all of them in turn.

#include <benchmark/benchmark.h>

#include <string>

#include "content/Sprites.h"

namespace {

using namespace flume;

void PaintOne(benchmark::State& state, const std::string& name) {
  for (auto _ : state) benchmark::DoNotOptimize(sprites::Generate(name));
}

void PaintAll(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& name : sprites::Names()) benchmark::DoNotOptimize(sprites::Generate(name));
}

}  // namespace

int main(int argc, char** argv) {
  for (const std::string& name : sprites::Names())
    benchmark::RegisterBenchmark(("paint/" + name).c_str(), PaintOne, name)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("paint_all", PaintAll)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
