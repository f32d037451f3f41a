// DrawScreen: 24 lines, each closed with EndLine. Column c's cells fill the
// six columns 6c + 2 .. 6c + 7, its number standing above their last one, and
// the "!" in column 7 makes one unbroken bar down the grid.
#include "screen/board_screen.h"

#include "console/console.h"
#include "game/game_state.h"

namespace {

// Windows-1252 texts: "\xE4" is "ä".
constexpr char InstructionLine1[] = "Ota numero joltain rivilt\xE4, silt\xE4 sarakkeelta mill\xE4 #### laatta on.";
constexpr char InstructionLine2[] =
    "Paina numeron\xE4pp\xE4imi\xE4 1-9 valitaksesi rivin. Kone valitsee sitten numeron joltain";
constexpr char InstructionLine3[] = "sarakkeelta.";
constexpr char RulePiece[] = "______";
constexpr char MarkerText[] = "####";
constexpr char ComputerLabel[] = "Koneen pisteet: ";
constexpr char PlayerLabel[] = " Pelaajan pisteet: ";

void DrawCell(CellValue value) {
  if (value == EmptyCell)
    WriteChar(' ', CellWidth);
  else if (value == MarkerCell)
    WriteText(MarkerText, CellWidth);
  else
    WriteNumber(value, CellWidth);
}

}   // namespace

void DrawScreen() {
  ClearScreen();
  WriteText(InstructionLine1, 0);
  EndLine();
  WriteText(InstructionLine2, 0);
  EndLine();
  WriteText(InstructionLine3, 0);
  EndLine();

  WriteChar(' ', GridMargin);
  for (int column = 1; column <= BoardSize; ++column) WriteNumber(column, CellWidth);
  EndLine();
  WriteChar(' ', GridMargin);
  for (int column = 1; column <= BoardSize; ++column) WriteText(RulePiece, 0);
  EndLine();

  for (int row = 1; row <= BoardSize; ++row) {
    WriteNumber(row, RowNumberWidth);
    WriteChar('!', BarWidth);
    for (int column = 1; column <= BoardSize; ++column) DrawCell(Board(row, column));
    EndLine();
    WriteChar('!', GridMargin);
    EndLine();
  }

  WriteText(ComputerLabel, 0);
  WriteNumber(ComputerScore, 0);
  WriteText(PlayerLabel, 0);
  WriteNumber(PlayerScore, 0);
  EndLine();
}
