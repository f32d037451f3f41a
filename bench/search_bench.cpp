// The computer's first move of a game on eight fixed deals (tick counts 1 to
// 8), timed against the plain recursive yardstick on the same positions.
// Counters: column, the column chosen; nodes, the MoveNodes the search took;
// candidates, the moves the yardstick generated at plies 2 to 10.
#include <benchmark/benchmark.h>

#include "game/deal.h"
#include "game/game_state.h"
#include "game_fixture.h"
#include "search/move_search.h"
#include "search/search_seams.h"
#include "yardstick.h"

namespace {

void BM_FirstMove(benchmark::State& state) {
  TestConsole console(80, 25);
  const int seed = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    DealFirstMove(static_cast<std::uint32_t>(seed));
    state.ResumeTiming();
    ComputerMove();
  }
  state.counters["column"] = MarkerCol;
  state.counters["nodes"] = static_cast<double>(MoveNodesTaken);
}

void BM_Yardstick(benchmark::State& state) {
  DealFirstMove(static_cast<std::uint32_t>(state.range(0)));
  YardstickMove move{};
  for (auto _ : state) {
    move = Yardstick(Board, MarkerRow, MarkerCol, 0);
    benchmark::DoNotOptimize(move);
  }
  state.counters["column"] = move.column;
  state.counters["candidates"] = static_cast<double>(move.candidates);
}

}   // namespace

BENCHMARK(BM_FirstMove)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yardstick)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
