// --help (and, on Windows, /?), --version and the refusal of any other
// argument.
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

constexpr char HelpText[] =
    "Usage: lukuruutu [--help | --version]\n"
    "\n"
    "A number-grid game for the text terminal, in Finnish: you against the\n"
    "computer on a 9 x 9 grid of numbers. Press the digit of a row to take the\n"
    "number in that row of the marker's column (####); the computer then takes\n"
    "one from the marker's row. When the side to move has nothing left on its\n"
    "line the game ends, and the higher score wins.\n"
    "\n"
    "Keys:\n"
    "  1-9        take the number in that row of the marker's column\n"
    "  Escape     quit: the game ends right after your next legal move\n" LUKURUUTU_END_KEY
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

}   // namespace

int AnswerArguments(int argc, char** argv) {
  std::string_view first = argv[1];
  // Help first: whatever follows it, the user asked how the program is used.
  if (first == "--help" || (SlashQuestionMarkIsHelp && first == "/?")) return Answer(HelpText);
  if (argc == 2 && first == "--version") return Answer(VersionText);
  std::string_view wrong = first == "--version" ? std::string_view(argv[2]) : first;
  // Nothing better to do should standard error be gone too.
  (void)std::fprintf(stderr, "lukuruutu: unknown argument '%s'; the game takes none (try lukuruutu --help)\n",
                     Printable(wrong).c_str());
  return UsageErrorStatus;
}
