// The screen reader, and the screen written out from a board, laid out by
// the same widths that DrawScreen uses.
#include "screen_reader.h"

#include <cstdio>

#include "screen/board_screen.h"

std::string CellField(const std::string& rowLine, int column) {
  // Without the padding, substr would throw for a column that starts past the end of a line cut
  // short after its last number.
  std::string line = rowLine;
  line.resize(GridMargin + BoardSize * CellWidth, ' ');
  return line.substr(static_cast<std::size_t>(GridMargin + (column - 1) * CellWidth), CellWidth);
}

bool ReadGrid(const std::vector<std::string>& screen, Grid& grid) {
  // Guards the indexing below: RowLine counts from 1, so the last grid row is at index
  // RowLine(BoardSize) - 1.
  if (screen.size() < static_cast<std::size_t>(RowLine(BoardSize))) return false;
  for (int row = 1; row <= BoardSize; ++row) {
    const std::string& line = screen[static_cast<std::size_t>(RowLine(row) - 1)];
    // The number and its bar must open the line, so a row not yet drawn is refused before its
    // cells are read. Rows read earlier stay in grid even when the answer is false.
    std::string start = std::string(RowNumberWidth - 1, ' ') + std::to_string(row) + " !";
    if (line.size() > static_cast<std::size_t>(GridMargin + BoardSize * CellWidth) || line.rfind(start, 0) != 0)
      return false;
    for (int column = 1; column <= BoardSize; ++column) {
      std::string field = CellField(line, column);
      // The literals match only while CellWidth is 6. stoi skips the blanks before a number: "
      // 42" gives 42.
      if (field == "      ")
        grid(row, column) = EmptyCell;
      else if (field == "  ####")
        grid(row, column) = MarkerCell;
      else
        grid(row, column) = static_cast<CellValue>(std::stoi(field));
    }
  }
  return true;
}

int FirstNumberRow(const Grid& grid, int column) {
  for (int row = 1; row <= BoardSize; ++row)
    if (IsNumber(grid(row, column))) return row;
  return 0;
}

int LegalRow(const std::vector<std::string>& screen) {
  Grid grid{};
  if (!ReadGrid(screen, grid)) return 0;
  for (int row = 1; row <= BoardSize; ++row)
    for (int column = 1; column <= BoardSize; ++column)
      if (grid(row, column) == MarkerCell) return FirstNumberRow(grid, column);
  return 0;
}

bool ReadScores(const std::string& line, int& computer, int& player) {
  int consumed = 0;
  // The result 2 counts the two totals but not %n, whose length check refuses any text after them:
  // "Koneen pisteet: 12 Pelaajan pisteet: 7" consumes all its 38 characters.
  return std::sscanf(line.c_str(), "Koneen pisteet: %d Pelaajan pisteet: %d%n", &computer, &player, &consumed) == 2 &&
         static_cast<std::size_t>(consumed) == line.size();
}

namespace {

std::string RightAligned(const std::string& text, int width) {
  const std::size_t wanted = static_cast<std::size_t>(width);
  return text.size() >= wanted ? text : std::string(wanted - text.size(), ' ') + text;
}

std::string WithoutTrailingBlanks(std::string line) {
  // For a line of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

}   // namespace

std::vector<std::string> ScreenOf(const std::vector<std::string>& cells, const std::string& scores,
                                  const std::vector<std::string>& messages) {
  std::vector<std::string> screen(3);   // the instructions
  std::string heads(GridMargin, ' ');
  for (int column = 1; column <= BoardSize; ++column) heads += RightAligned(std::to_string(column), CellWidth);
  screen.push_back(heads);
  screen.push_back(std::string(GridMargin, ' ') + std::string(BoardSize * CellWidth, '_'));
  for (std::size_t first = 0; first < cells.size(); first += BoardSize) {
    const int row = static_cast<int>(first / BoardSize) + 1;
    std::string line = RightAligned(std::to_string(row), RowNumberWidth) + RightAligned("!", BarWidth);
    for (std::size_t cell = first; cell < first + BoardSize && cell < cells.size(); ++cell)
      line += RightAligned(cells[cell], CellWidth);
    screen.push_back(WithoutTrailingBlanks(line));
    screen.push_back(RightAligned("!", GridMargin));
  }
  screen.push_back(scores);
  screen.insert(screen.end(), messages.begin(), messages.end());
  return screen;
}
