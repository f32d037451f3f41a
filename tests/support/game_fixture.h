// Shared test helpers: the in-memory console installed for a test's
// lifetime, positions drawn as rows of text, a fixed tick count, and the game
// state back as the process starts it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_device.h"
#include "game/game_state.h"
#include "memory_device.h"
#include "search/search_records.h"

// An in-memory console that the console operations use from construction to
// destruction; afterwards they have no device at all, so that nothing of one
// test's screen reaches the next.
class TestConsole : public MemoryDevice {
 public:
  explicit TestConsole(int width = 82, int height = 40) : MemoryDevice(width, height) { UseConsoleDevice(this); }
  ~TestConsole() override { UseConsoleDevice(nullptr); }
  TestConsole(const TestConsole&) = delete;
  TestConsole& operator=(const TestConsole&) = delete;
};

// Every variable of the game state zero, as at process start; the records in
// the search's pools are freed.
void ResetGameState();

// A test that starts from the game state as the process starts it, and leaves
// it so for the next.
class GameStateTest : public testing::Test {
 protected:
  GameStateTest() { ResetGameState(); }
  ~GameStateTest() override { ResetGameState(); }
};

template <typename Param>
class GameStateTestWithParam : public GameStateTest, public testing::WithParamInterface<Param> {};

// The deal reads this tick count until the next call.
void FixTickCount(std::uint32_t ticks);

// One row of a position: its number 1..9 and nine tokens, each a number, "."
// for an empty cell or "#" for the marker.
struct Row {
  int number;
  std::string_view cells;
};
using Rows = std::vector<Row>;

// Deals the grid of tick count ticks with the computer to move, as at a
// game's first move after the computer was left without one; MaxSearchPly 10.
void DealFirstMove(std::uint32_t ticks);

// Sets Board from the rows given; every other row is empty. DealtBoard gets
// the numbers, MarkerCell under the marker (as at a game's first move; pass
// markerDealt to give it a number instead) and 0 under empty cells. Sets the
// marker and the scores; MaxSearchPly 10.
void LoadPosition(const Rows& rows, int computerScore = 0, int playerScore = 0, CellValue markerDealt = MarkerCell);

// Counts of the records waiting in the two pools.
int PooledMoveNodes();
int PooledPlyFrames();

// Whether text is the whole report of exhausted memory: "Runtime error 203
// at $" and 8 hex digits, then one to ten lines of "  $" and 8 hex digits,
// then an empty line, each line ended by CR LF (or, where crOptional, LF).
bool IsOutOfMemoryReport(const std::string& text, bool crOptional = false);

// Whether the invariants of the game state hold: one MarkerCell, at the
// marker; every other cell its dealt number or EmptyCell.
bool StateIsConsistent();
