// --help (and, on Windows, /?), --version, the game's two options --level N
// and --hints, and the refusal of anything else.
#include "game/command_line.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr int UsageErrorStatus = 2;
constexpr int OutputLostStatus = 2;   // as when the terminal goes away under the game

#ifdef _WIN32
constexpr bool SlashQuestionMarkIsHelp = true;   // as Windows programs take it
#define LUKURUUTU_END_KEY "  Ctrl+Break end the game at once (so does closing the window)\n"
#define LUKURUUTU_MORE "More, and what the game's Finnish texts mean: README.txt beside lukuruutu.exe\n"
#else
constexpr bool SlashQuestionMarkIsHelp = false;   // a file's name, to POSIX shells
#define LUKURUUTU_END_KEY "  Ctrl+\\     end the game at once\n"
#define LUKURUUTU_MORE "More, and what the game's Finnish texts mean: man lukuruutu\n"
#endif

// The help tells the levels in words: nine of them, each a move further ahead.
static_assert(HighestLevel == 9 && SearchPlyOfLevel(1) == 2 && SearchPlyOfLevel(9) == 10,
              "the help's --level lines describe levels 1 to 9 as 1 to 9 moves ahead");

constexpr char HelpText[] =
    "Usage: lukuruutu [--level N] [--hints] | --help | --version\n"
    "\n"
    "A number-grid game for the text terminal, in Finnish: you against the\n"
    "computer on a 9 x 9 grid of numbers. Press the digit of a row to take the\n"
    "number in that row of the marker's column (####); the computer then takes\n"
    "one from the marker's row. When the side to move has nothing left on its\n"
    "line the game ends, and the higher score wins.\n"
    "\n"
    "Options:\n"
    "  --level N  how many moves ahead the computer looks, 1 to 9: at level 1 it\n"
    "             takes the largest number in its row, at level 2 it weighs your\n"
    "             best reply too, and so on; 9, the game's own, unless chosen\n"
    "  --hints    the key ? shows which row the computer's search would take for\n"
    "             you, and its value: your lead at the end of the line it sees\n"
    "\n"
    "Keys:\n"
    "  1-9        take the number in that row of the marker's column\n"
    "  Escape     quit: the game ends right after your next legal move\n" LUKURUUTU_END_KEY
    "  ?          with --hints, the search's row for you (without, as any other)\n"
    "  any other  a hint; after a result, any key deals the next game\n"
    "\n"
    "Exit status: 0 after Escape and a legal move, 2 when the input ends or the\n"
    "terminal goes away (or for a wrong argument), 203 when memory runs out.\n"
    "\n" LUKURUUTU_MORE "Report bugs at " LUKURUUTU_HOMEPAGE "\n";

constexpr char VersionText[] = "lukuruutu " LUKURUUTU_VERSION
                               "\n"
                               "Copyright (c) 2026 the lukuruutu authors\n"
                               "MIT licence: free to use, copy, change and share, with no warranty.\n";

// An argument is echoed back with its control characters made harmless, so
// that a stray escape sequence cannot act on the terminal.
std::string Printable(std::string_view argument) {
  std::string shown;
  for (char c : argument) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  return shown;
}

// Prints text whole on standard output; the exit status that says whether it could.
int Answer(const char* text) {
  return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : OutputLostStatus;
}

// Writes "lukuruutu: " and why the arguments are refused, with the way to
// the help; the exit status of a wrong argument.
int Refuse(const std::string& why) {
  // Nothing better to do should standard error be gone too.
  (void)std::fprintf(stderr, "lukuruutu: %s (try lukuruutu --help)\n", why.c_str());
  return UsageErrorStatus;
}

const std::string LevelRange = std::to_string(LowestLevel) + " to " + std::to_string(HighestLevel);

// The level that text names: decimal digits alone, no sign, no blanks, no
// more after them, within the levels; 0 for anything else.
int LevelNamed(std::string_view text) {
  if (text.empty() || text.size() > 2) return 0;
  int level = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    level = level * 10 + (c - '0');
  }
  return level >= LowestLevel && level <= HighestLevel ? level : 0;
}

constexpr std::string_view LevelOption = "--level";
constexpr std::string_view HintsOption = "--hints";

}   // namespace

int ReadArguments(int argc, char** argv, GameOptions& options) {
  std::string_view first = argv[1];
  // Help first: whatever follows it, the user asked how the program is used.
  if (first == "--help" || (SlashQuestionMarkIsHelp && first == "/?")) return Answer(HelpText);
  if (argc == 2 && first == "--version") return Answer(VersionText);
  if (first == "--version") return Refuse("unknown argument '" + Printable(argv[2]) + "' after --version");
  GameOptions chosen;
  bool levelGiven = false, hintsGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == HintsOption) {
      if (hintsGiven) return Refuse("--hints given twice");
      hintsGiven = true;
      chosen.hints = true;
      continue;
    }
    std::string_view value;
    if (argument == LevelOption) {
      if (i + 1 == argc) return Refuse("--level needs a level from " + LevelRange);
      value = argv[++i];
    } else if (argument.starts_with("--level=")) {
      value = argument.substr(LevelOption.size() + 1);
    } else {
      return Refuse("unknown argument '" + Printable(argument) + "'; the game takes --level N and --hints");
    }
    if (levelGiven) return Refuse("--level given twice: give one level, " + LevelRange);
    levelGiven = true;
    chosen.level = LevelNamed(value);
    if (chosen.level == 0) return Refuse("no level '" + Printable(value) + "': the levels are " + LevelRange);
  }
  options = chosen;
  return StartTheGame;
}
