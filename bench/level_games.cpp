// Whole games of simple players against the computer's search at each depth,
// to choose the depths of the levels from: a greedy player (the largest
// number in the marker's column), a player that looks one move ahead (its
// take minus the computer's best reply), and each depth of the list against
// the one before it, on either side in turn: as the player a depth plays by
// the player's hint (the same search on the mirrored position).
//
//   level_games [--games N] [--deep-games N] [--jobs N] [DEPTH...]
//
// DEPTH... are MaxSearchPly values, 2 to 10, the levels' own by default.
// Game g of a pairing, g = 1..N, is dealt from tick count g, as the game
// deals from its tick count, with the player to open, as a run's first game
// is; it is played by the game's own turn cycle (PlayTurns: the computer's
// search, the check whether the player can move, the redraw, the player's
// move read as a key) to its end; for two depths, twice, the sides
// exchanged. Whoever opens has the better of it: a search playing itself
// wins some two games in three as the player. --deep-games sets N for the pairings in
// which either side searches ten plies deep (by default N too). The games are
// shared among --jobs processes (by default one for each core); the counts
// do not depend on how many.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console/console_device.h"
#include "game/deal.h"
#include "game/game_options.h"
#include "game/game_state.h"
#include "game/tick_count.h"
#include "game/turn_cycle.h"
#include "screen/board_screen.h"
#include "search/move_search.h"

namespace {

enum class Player { Greedy, OneAhead, Search };

struct Pairing {
  Player player;
  int playerDepth;     // Search: the player's MaxSearchPly
  int computerDepth;   // the computer's MaxSearchPly
};

struct Tally {
  long wins = 0, draws = 0, losses = 0;   // the player's
};

// The largest number in the marker's column; the top row of equal ones.
int GreedyRow() {
  int best = 0;
  for (int row = 1; row <= BoardSize; ++row) {
    const CellValue value = Board(row, MarkerCol);
    if (IsNumber(value) && (best == 0 || value > Board(best, MarkerCol))) best = row;
  }
  return best;
}

// The row whose number, less the largest the computer could take in that row
// next, is greatest (a reply of 0 where it could take none); the top row of
// equal ones.
int OneAheadRow() {
  int best = 0, bestGain = 0;
  for (int row = 1; row <= BoardSize; ++row) {
    const CellValue value = Board(row, MarkerCol);
    if (!IsNumber(value)) continue;
    int reply = 0;
    bool any = false;
    for (int column = 1; column <= BoardSize; ++column) {
      const CellValue taken = Board(row, column);
      if (column == MarkerCol || !IsNumber(taken)) continue;
      if (!any || taken > reply) reply = taken;
      any = true;
    }
    const int gain = value - reply;
    if (best == 0 || gain > bestGain) {
      best = row;
      bestGain = gain;
    }
  }
  return best;
}

// A console that shows nothing and answers each key wait with the player's
// move: the digit of the row the pairing's player chooses.
class PlayerConsole : public ConsoleDevice {
 public:
  explicit PlayerConsole(const Pairing& pairing) : pairing(pairing) {}
  void Clear() override {}
  void Write(const char*, std::size_t) override {}
  int Width() override { return 82; }
  int Height() override { return 40; }
  [[noreturn]] void InputEnded() override { std::abort(); }
  int ReadKey() override {
    int row = 0;
    switch (pairing.player) {
      case Player::Greedy: row = GreedyRow(); break;
      case Player::OneAhead: row = OneAheadRow(); break;
      case Player::Search:
        MaxSearchPly = static_cast<std::int16_t>(pairing.playerDepth);
        row = HintForPlayer().row;
        MaxSearchPly = static_cast<std::int16_t>(pairing.computerDepth);
        break;
    }
    if (row == 0) std::abort();   // the turn cycle never asks with nothing to take
    return '0' + row;
  }

 private:
  Pairing pairing;
};

std::uint32_t Ticks;

// One whole game from tick count ticks, the player opening; counted as the
// player's, or with computerCounts as the computer's.
void PlayOneGame(const Pairing& pairing, std::uint32_t ticks, bool computerCounts, Tally& tally) {
  PlayerConsole console(pairing);
  UseConsoleDevice(&console);
  Ticks = ticks;
  MaxSearchPly = static_cast<std::int16_t>(pairing.computerDepth);
  ComputerToMove = false;
  NewGame();
  DrawScreen();
  PlayTurns();
  UseConsoleDevice(nullptr);
  const int lead = computerCounts ? ComputerScore - PlayerScore : PlayerScore - ComputerScore;
  if (lead > 0)
    ++tally.wins;
  else if (lead == 0)
    ++tally.draws;
  else
    ++tally.losses;
}

// Game g of a pairing: for a simple player, one game with it as the player;
// for two depths, two games, the deeper search the computer in the first and
// the player in the second, counted as the deeper one's, so that the opening
// move, which the player always has, favours neither.
void PlayPairingGame(const Pairing& pairing, std::uint32_t ticks, Tally& tally) {
  if (pairing.player != Player::Search) {
    PlayOneGame(pairing, ticks, false, tally);
    return;
  }
  PlayOneGame(pairing, ticks, true, tally);
  PlayOneGame({Player::Search, pairing.computerDepth, pairing.playerDepth}, ticks, false, tally);
}

// Games 1..games of a pairing, shared among jobs child processes.
Tally PlayPairing(const Pairing& pairing, int games, int jobs) {
  std::vector<int> pipes;
  std::vector<pid_t> children;
  for (int job = 0; job < jobs; ++job) {
    int ends[2];
    if (pipe(ends) != 0) std::abort();
    const pid_t child = fork();
    if (child < 0) std::abort();
    if (child == 0) {
      close(ends[0]);
      Tally tally;
      for (int game = 1 + job; game <= games; game += jobs)
        PlayPairingGame(pairing, static_cast<std::uint32_t>(game), tally);
      if (write(ends[1], &tally, sizeof tally) != static_cast<ssize_t>(sizeof tally)) _exit(1);
      _exit(0);
    }
    close(ends[1]);
    pipes.push_back(ends[0]);
    children.push_back(child);
  }
  Tally total;
  for (std::size_t job = 0; job < pipes.size(); ++job) {
    Tally part;
    if (read(pipes[job], &part, sizeof part) != static_cast<ssize_t>(sizeof part)) std::abort();
    close(pipes[job]);
    int status = 0;
    waitpid(children[job], &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    total.wins += part.wins;
    total.draws += part.draws;
    total.losses += part.losses;
  }
  return total;
}

void PrintCounts(const Tally& tally) {
  const long games = tally.wins + tally.draws + tally.losses;
  const double percent = 100.0 / static_cast<double>(games);
  std::printf(" %ld | %ld (%.1f %%) | %ld (%.1f %%) | %ld (%.1f %%) |\n", games, tally.wins, tally.wins * percent,
              tally.draws, tally.draws * percent, tally.losses, tally.losses * percent);
  std::fflush(stdout);
}

[[noreturn]] void Usage() {
  std::fprintf(stderr, "usage: level_games [--games N] [--deep-games N] [--jobs N] [DEPTH...]  (DEPTH 2..10)\n");
  std::exit(2);
}

}   // namespace

int main(int argc, char** argv) {
  int games = 1000, deepGames = 0;
  int jobs = static_cast<int>(std::thread::hardware_concurrency());
  std::vector<int> depths;
  for (int i = 1; i < argc; ++i) {
    const bool valued = i + 1 < argc;
    if (std::strcmp(argv[i], "--games") == 0 && valued)
      games = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--deep-games") == 0 && valued)
      deepGames = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--jobs") == 0 && valued)
      jobs = std::atoi(argv[++i]);
    else if (argv[i][0] != '-')
      depths.push_back(std::atoi(argv[i]));
    else
      Usage();
  }
  if (depths.empty())
    for (std::int16_t depth : LevelSearchPlies) depths.push_back(depth);
  for (int depth : depths)
    if (depth < 2 || depth > 10) Usage();
  if (games < 1 || jobs < 1) Usage();
  if (deepGames < 1) deepGames = games;

  InitProgram();
  ReadTickCount = [] { return Ticks; };
  const auto play = [&](const Pairing& pairing) {
    const bool deep = pairing.computerDepth == 10 || pairing.playerDepth == 10;
    return PlayPairing(pairing, deep ? deepGames : games, jobs);
  };
  std::printf("| the player | the computer's depth | games | the player wins | draws | the player loses |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (Player player : {Player::Greedy, Player::OneAhead})
    for (int depth : depths) {
      std::printf("| %s | %d |", player == Player::Greedy ? "greedy" : "one move ahead", depth);
      PrintCounts(play({player, 0, depth}));
    }
  if (depths.size() < 2) return 0;
  std::printf("\n| depth | against depth | games | wins | draws | losses |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (std::size_t i = 1; i < depths.size(); ++i) {
    std::printf("| %d | %d |", depths[i], depths[i - 1]);
    PrintCounts(play({Player::Search, depths[i - 1], depths[i]}));
  }
  return 0;
}
