// The computer's first move on the benchmark's eight deals (tick counts 1 to
// 8), timed with the steady clock: one line a deal, "deal column nodes ms",
// the fastest of as many runs as the first argument says (3 by default).
// Plain C++, so that the Windows build, which has no Google Benchmark, is
// timed the same way as the Linux one.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "game/game_state.h"
#include "game/seams.h"
#include "game_fixture.h"
#include "search/move_search.h"

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  TestConsole console(80, 25);
  for (std::uint32_t deal = 1; deal <= 8; ++deal) {
    double fastest = 1e300;
    for (int run = 0; run < runs; ++run) {
      DealFirstMove(deal);
      auto start = std::chrono::steady_clock::now();
      ComputerMove();
      std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      if (took.count() < fastest) fastest = took.count();
    }
    std::printf("%u %d %llu %.1f\n", deal, MarkerCol, static_cast<unsigned long long>(MoveNodesTaken), fastest);
  }
  return 0;
}
