// InitProgram and the main routine. A game ends only in the computer's half
// of a cycle: its row is empty, or right after its move the player's column
// is. The screen is redrawn once a cycle, after the computer's half, so that
// the player's move and the reply are shown together.
#include "game/turn_cycle.h"

#include <cstdint>

#include "console/console.h"
#include "game/deal.h"
#include "game/game_state.h"
#include "screen/board_screen.h"
#include "screen/player_move.h"
#include "search/move_search.h"

namespace {

std::int16_t ScanRow;   // the row of the marker's column being examined, 1..10
bool PlayerStuck;       // no takeable cell found in the marker's column yet

// Windows-1252 texts: "\xE4" is "ä".
constexpr char WinText[] = "Onneksi olkoon! Voitit!!";
constexpr char DrawText[] = "Wau! Tasapeli. Se ei kuitenkaan riit\xE4 10 euron saamiseen :(";
constexpr char LossText[] = "Hah hah. H\xE4visit taas!";
constexpr char NextGamePrompt[] = "Paina jotain n\xE4pp\xE4int\xE4 aloittaaksesi uuden pelin";

// The numbers that the turn cycle's check counts as takeable.
constexpr CellValue LowestNumber = -15;
constexpr CellValue HighestNumber = 15;

// Whether or not the computer has just moved; the top row first, and only
// numbers count, so the marker's own cell is passed over.
void CheckPlayerCanMove() {
  PlayerStuck = true;
  ScanRow = 1;
  do {
    CellValue value = Board(ScanRow, MarkerCol);
    if (value >= LowestNumber && value <= HighestNumber) PlayerStuck = false;
    ++ScanRow;
  } while (ScanRow <= BoardSize && PlayerStuck);
  if (PlayerStuck) GameOver = true;
}

}   // namespace

void InitProgram() {
  ComputerToMove = false;
  GameOver = false;
  MaxSearchPly = 10;
  PlyFramePool = nullptr;
  MoveNodePool = nullptr;
  for (int row = 1; row <= BoardSize; ++row)
    for (int column = 1; column <= BoardSize; ++column) {
      DealtBoard(row, column) = EmptyCell;
      Board(row, column) = EmptyCell;
    }
}

// The scores are compared as the signed numbers they are.
// On the page's key-wait list (web/CMakeLists.txt): a new name goes there too.
void AnnounceResult() {
  if (PlayerScore > ComputerScore) WriteLine(WinText);
  if (PlayerScore == ComputerScore) WriteLine(DrawText);
  if (PlayerScore < ComputerScore) WriteLine(LossText);
  WriteLine(NextGamePrompt);
  GetKey();   // any key deals the next game, Escape included
}

// On the page's key-wait list (web/CMakeLists.txt): a new name goes there too.
void PlayTurns() {
  do {
    if (ComputerToMove) {
      ComputerMove();
      CheckPlayerCanMove();
    }
    DrawScreen();
    if (!ComputerToMove && !GameOver) ReadPlayerMove();
  } while (!GameOver && !QuitRequested);
}

// On the page's key-wait list (web/CMakeLists.txt): a new name goes there too.
void PlayGame() {
  NewGame();
  DrawScreen();
  PlayTurns();
  if (GameOver) AnnounceResult();
}

void UseOptions(const GameOptions& options) {
  MaxSearchPly = SearchPlyOfLevel(options.level);
  HintKeyShowsHint = options.hints;
}

void PlayGames(const GameOptions& options) {
  InitProgram();
  UseOptions(options);
  do PlayGame();
  while (!QuitRequested);
}
