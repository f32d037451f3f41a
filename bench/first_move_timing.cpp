// The computer's first move on the benchmark's eight deals (tick counts 1 to
// 8), timed with the steady clock: one line a deal, "deal column nodes ms",
// the fastest of as many runs as the first argument says (3 by default); a
// second argument times that deal alone, and a third sets the pause after the
// warm-up in ms (1000 by default). Plain C++, so that the Windows
// build, which has no Google Benchmark, is timed the same way as the Linux
// one. With --leaves DEAL it prints instead how many candidates that deal's
// first move scores at the deepest ply, as the yardstick counts them. Built
// for Node too, to time the browser's build.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "game/game_state.h"
#include "game_fixture.h"
#include "search/move_search.h"
#include "search/search_seams.h"
#include "yardstick.h"

namespace {

// Well beyond the quarter of a second that V8 took to compile the search's
// optimised code on a loaded machine; a player takes longer than this to
// read the first screen and press a key. Counting instructions wants none.
constexpr int ReadingPauseMs = 1000;

}   // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--leaves") == 0) {
    DealFirstMove(static_cast<std::uint32_t>(std::atoi(argv[2])));
    std::printf("%llu\n", static_cast<unsigned long long>(Yardstick(Board, MarkerRow, MarkerCol, 0).leaves));
    return 0;
  }
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  const std::uint32_t first = argc > 2 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : 1;
  const std::uint32_t last = argc > 2 ? first : 8;
  const int pauseMs = argc > 3 ? std::atoi(argv[3]) : ReadingPauseMs;
  TestConsole console(80, 25);
  // As the browser's game does before its first move: a WebAssembly engine
  // makes the search fast only once it has run, and compiles the fast code
  // beside the running program. In the page that takes place while the
  // player reads the first screen; here a pause of the same purpose keeps
  // the first timed search from running before the fast code is ready.
  WarmUpSearch();
  std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  for (std::uint32_t deal = first; deal <= last; ++deal) {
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
