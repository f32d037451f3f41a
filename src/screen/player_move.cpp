// ReadPlayerMove and TakePlayerCell. Every message stands on a line of its
// own below the score line, so that several of them stack up.
#include "screen/player_move.h"

#include <cstdint>

#include "console/console.h"
#include "console/key_codes.h"
#include "game/game_state.h"
#include "search/move_search.h"

namespace {

// Windows-1252 texts: "\xE4" is "ä".
constexpr char DigitHint[] = "Paina numeron\xE4pp\xE4imi\xE4 1 - 9.";
constexpr char EmptyRefusal[] = "Et voi valita tyhj\xE4\xE4 kohtaa!";
constexpr char MarkerRefusal[] = "Et voi valita t\xE4hte\xE4!";

// The hint: "Vihje: rivi 4 (arvo +12)", the value being the player's lead at
// the end of the line the search looks along; "(ainoa)" when the column
// holds one number, which the search takes without valuing it.
constexpr char HintStart[] = "Vihje: rivi ";
constexpr char HintValue[] = " (arvo ";
constexpr char HintOnly[] = " (ainoa)";

void ShowHint() {
  const PlayerHint hint = HintForPlayer();
  WriteText(HintStart, 0);
  WriteNumber(hint.row, 0);
  if (hint.valued) {
    WriteText(HintValue, 0);
    if (hint.value > 0) WriteChar('+', 0);
    WriteNumber(hint.value, 0);
    WriteChar(')', 0);
  } else {
    WriteText(HintOnly, 0);
  }
  EndLine();
}

}   // namespace

bool HintKeyShowsHint;

// On the page's key-wait list (web/CMakeLists.txt): a new name goes there too.
void ReadPlayerMove() {
  // Fixed for the whole turn: every digit names a row of this column.
  const std::uint8_t moveColumn = MarkerCol;
  bool moveMade = false;
  // The code after a 0 is a key's second code: F5's is HintKey's code, but F5
  // is no hint key.
  bool secondCode = false;
  do {
    std::uint8_t key = GetKey();
    if (key == EscapeKey) {
      QuitRequested = true;
    } else if (key >= '1' && key <= '9') {
      std::uint8_t chosenRow = static_cast<std::uint8_t>(key - '0');
      moveMade = TakePlayerCell(chosenRow, moveColumn);
    } else if (key == HintKey && HintKeyShowsHint && !secondCode) {
      ShowHint();
    } else {
      WriteLine(DigitHint);
    }
    secondCode = key == 0 && !secondCode;
  } while (!moveMade);
}

bool TakePlayerCell(int row, int column) {
  CellValue value = Board(row, column);
  if (value == EmptyCell) {
    WriteLine(EmptyRefusal);
    return false;
  }
  if (value == MarkerCell) {
    WriteLine(MarkerRefusal);
    return false;
  }
  PlayerScore = static_cast<std::int16_t>(PlayerScore + value);
  Board(MarkerRow, MarkerCol) = EmptyCell;
  MarkerRow = static_cast<std::uint8_t>(row);
  Board(row, column) = MarkerCell;
  ComputerToMove = true;
  return true;
}
