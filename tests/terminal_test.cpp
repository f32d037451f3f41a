// What the player sees and types while the built program plays (the rule of
// the three terminal test files is in terminal_end_test.cpp's header): on a
// real terminal (tmux), the first screen and its wrapping, the screen drawn
// again for a new width, keys before a redraw, a key's bytes apart; on
// pipes, scripted games and their end of input; and the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "game/deal.h"
#include "game/game_options.h"
#include "game/game_state.h"
#include "game/tick_count.h"
#include "game_fixture.h"
#include "game_player.h"
#include "player_yardstick.h"
#include "screen/board_screen.h"
#include "screen_reader.h"
#include "terminal_games.h"
#include "texts.h"
#include "tmux_session.h"

namespace {

const std::string Binary = ProgramUnderTest();
const std::string Line2 = texts::Instruction2;

using Terminal = InTmux;

// The first screen, on a window wide enough for every line: the layout, the
// cursor below the scores, auto-wrap off while the game runs, and the deal
// the generator gives for the clock's count at the deal.
TEST_F(Terminal, FirstScreenIsTheDealOfTheMonotonicClock) {
  std::uint32_t before = SystemTickCount();
  Start(Binary, 82, 25);
  std::optional<Capture> shown = tmux->WaitFor(ScoreLineShown);
  std::uint32_t after = SystemTickCount();
  ASSERT_TRUE(shown);
  CheckFirstScreen(*shown);
  if (!UnderWine()) {
    EXPECT_FALSE(tmux->AutoWrap());   // the terminal's own wrap is off
  }

  Grid grid{};
  ASSERT_TRUE(ReadGrid(shown->rows, grid));
  EXPECT_TRUE(DealtByATickIn(grid, before, after))
      << "no tick count from " << before << " to " << after << " deals this grid";
}

// Instruction line 2 has 81 characters: on 80 columns its "n" stands alone,
// on 81 the row after it stays empty; the 25th row scrolls line 1 away.
TEST_F(Terminal, NarrowTerminalsWrapAfterTheLastColumn) {
  for (int width : {80, 81}) {
    Start(Binary, width, 25);
    std::optional<Capture> shown = tmux->WaitFor(ScoreLineShown);
    ASSERT_TRUE(shown) << width;
    const std::vector<std::string>& screen = shown->rows;
    EXPECT_EQ(screen[0], width == 80 ? Line2.substr(0, Line2.size() - 1) : Line2) << width;
    EXPECT_EQ(screen[1], width == 80 ? "n" : "") << width;
    EXPECT_EQ(screen[2], texts::Instruction3) << width;
    EXPECT_EQ(screen[23], "Koneen pisteet: 0 Pelaajan pisteet: 0") << width;
    EXPECT_EQ(screen[24], "") << width;
    EXPECT_EQ(shown->cursorRow, 25) << width;
    EXPECT_EQ(shown->cursorColumn, 1) << width;
  }
}

// The width is read again after a resize: the next screen wraps for the new
// width (the game redraws after the computer's reply).
TEST_F(Terminal, ResizeChangesWhereTheNextScreenWraps) {
  Start(Binary, 82, 25);
  std::optional<Capture> dealt = tmux->WaitFor(ScoreLineShown);
  ASSERT_TRUE(dealt);
  Grid before{};
  ASSERT_TRUE(ReadGrid(dealt->rows, before));
  tmux->Tmux("resize-window -t game -x 80 -y 25");
  tmux->SendText("123456789");   // the first legal row moves; the rest wait as keys
  // tmux re-wraps what is on the screen itself; only a changed grid shows
  // that the game has drawn a screen of its own for the new width. (On 80
  // columns line 2 takes two rows and line 1 scrolls away, so the grid
  // stands where it stood.)
  std::optional<Capture> redrawn = tmux->WaitFor([&](const Capture& screen) {
    Grid grid{};
    return ReadGrid(screen.rows, grid) && grid != before;
  });
  ASSERT_TRUE(redrawn);
  EXPECT_EQ(redrawn->rows[0], Line2.substr(0, Line2.size() - 1));
  EXPECT_EQ(redrawn->rows[1], "n");
  EXPECT_EQ(redrawn->rows[2], texts::Instruction3);
}

// When the window changes size the game draws its screen again at once, as
// drawing it anew at the new width gives it. Widening shows it best: the
// terminal cannot join the rows that the game wrapped itself, nor bring back
// the row that scrolled away.
TEST_F(Terminal, ResizeDrawsTheScreenAgainAtTheNewWidth) {
  Start(Binary, 80, 25);
  ASSERT_TRUE(tmux->WaitFor(ScoreLineShown));
  tmux->Tmux("resize-window -t game -x 82 -y 25");
  std::optional<Capture> redrawn = tmux->WaitFor(
      [](const Capture& screen) { return !screen.rows.empty() && screen.rows[0] == texts::Instruction1; });
  ASSERT_TRUE(redrawn) << "the screen was not drawn again for 82 columns";
  EXPECT_EQ(redrawn->rows[1], Line2);
  EXPECT_EQ(redrawn->rows[2], texts::Instruction3);
  EXPECT_EQ(redrawn->rows[ScoreLine - 1], "Koneen pisteet: 0 Pelaajan pisteet: 0");
  EXPECT_EQ(redrawn->cursorRow, 25);
  EXPECT_EQ(redrawn->cursorColumn, 1);
}

// Keys typed while the computer thinks come before a redraw asked for
// meanwhile: with Escape pressed, the first legal move among them ends the
// game once the reply is drawn, and the screen is not drawn again for the
// window resized during the search.
TEST_F(Terminal, KeysTypedDuringTheSearchComeBeforeARedraw) {
  Scratch scratch;
  Start(scratch.NotingStatus(Binary), 82, 30);
  std::optional<Capture> dealt = tmux->WaitFor(ScoreLineShown);
  ASSERT_TRUE(dealt);
  const int row = LegalRow(dealt->rows);
  ASSERT_NE(row, 0);
  tmux->Tmux("pipe-pane -t game 'cat > " + scratch.File("output") + "'");
  tmux->SendText(std::to_string(row));
  // The keys reach the terminal while the computer thinks, and then the
  // resize: both are there when the search ends.
  ASSERT_TRUE(tmux->WaitFor([](const Capture& screen) {
    return std::find(screen.rows.begin(), screen.rows.end(), texts::Waiting) != screen.rows.end();
  }));
  tmux->SendKeys("Escape");
  tmux->SendText("123456789");
  tmux->Tmux("resize-window -t game -x 82 -y 31");
  EXPECT_EQ(scratch.AwaitNumber("status"), 0);
  EXPECT_TRUE(Eventually([&] { return scratch.Read("output").find("Koneen pisteet") != std::string::npos; }));
  // One clear: the screen with the computer's reply.
  const std::string output = scratch.Read("output");
  const std::size_t reply = output.find("\x1b[2J");
  ASSERT_NE(reply, std::string::npos);
  EXPECT_EQ(output.find("\x1b[2J", reply + 1), std::string::npos) << "drawn again before the keys were read";
}

// The line that the hint key writes for a hint of the player's yardstick.
std::string HintLine(const PlayerYardstickMove& move) {
  std::string line = std::string(texts::PlayerHint) + " " + std::to_string(move.row);
  if (!move.valued) return line + " (ainoa)";
  return line + " (arvo " + (move.value > 0 ? "+" : "") + std::to_string(move.value) + ")";
}

// With --hints, ? writes the row of a plain search for the player's side at
// the level's depth below the scores, and the turn goes on; a level and the
// hints change nothing on the first screen. Without --hints, ? is a key like
// any other, at the default level as at another.
TEST_F(Terminal, HintKeyShowsTheSearchsRowOnlyWithHints) {
  struct Case {
    const char* options;
    int level;
    bool hints;
  };
  for (const Case& given :
       {Case{" --hints --level 3", 3, true}, Case{" --level=1 --hints", 1, true}, Case{" --hints", HighestLevel, true},
        Case{"", HighestLevel, false}, Case{" --level 2", 2, false}}) {
    Scratch scratch;
    Start(scratch.NotingStatus(Binary + given.options), 82, 30);
    std::optional<Capture> shown = tmux->WaitFor(ScoreLineShown);
    ASSERT_TRUE(shown) << given.options;
    CheckFirstScreen(*shown);
    Grid grid{};
    ASSERT_TRUE(ReadGrid(shown->rows, grid)) << given.options;
    int markerRow = 0, markerColumn = 0;
    for (int row = 1; row <= BoardSize; ++row)
      for (int column = 1; column <= BoardSize; ++column)
        if (grid(row, column) == MarkerCell) markerRow = row, markerColumn = column;
    const PlayerYardstickMove expected =
        PlayerYardstick(grid, markerRow, markerColumn, 0, SearchPlyOfLevel(given.level));
    ASSERT_NE(expected.row, 0);
    const std::string line = given.hints ? HintLine(expected) : std::string(texts::Hint);
    tmux->SendText("?");
    ASSERT_TRUE(tmux->WaitFor([&](const Capture& screen) { return ShowsUnderTheScores(screen, line); }))
        << given.options << ": no " << line << " in\n"
        << Joined(tmux->Screen());
    // A second ? writes the line once more, under the first; the game waits on.
    tmux->SendText("?");
    ASSERT_TRUE(tmux->WaitFor([&](const Capture& screen) {
      return screen.rows.size() > ScoreLine + 1 && screen.rows[ScoreLine + 1] == line &&
             screen.cursorRow == ScoreLine + 3;
    })) << given.options
        << "\n"
        << Joined(tmux->Screen());
    EXPECT_TRUE(scratch.Read("status").empty()) << given.options;
    tmux->SendKeys("Escape");
    tmux->SendText(std::to_string(expected.row));
    EXPECT_EQ(scratch.AwaitNumber("status"), 0) << given.options;
  }
}

// Ctrl+S and Ctrl+Q are keys too, each a hint: the terminal's flow control
// is off while the game plays, so Ctrl+S does not stop its output, nor does
// the terminal keep Ctrl+Q to itself.
TEST_F(GameInTmux, FlowControlKeysAreKeys) {
  ASSERT_TRUE(tmux->WaitFor(ScoreLineShown));
  tmux->SendKeys("C-s");
  EXPECT_TRUE(tmux->WaitFor(ShowsHintOnRow(25))) << "Ctrl+S gave no hint";
  tmux->SendKeys("C-q");
  EXPECT_TRUE(tmux->WaitFor(ShowsHintOnRow(26))) << "Ctrl+Q gave no hint";
  QuitWithALegalMove();
  EXPECT_EQ(Status(), 0);
}

// A key's bytes may reach the game apart, as over a slow link: an arrow whose
// bytes come 150 ms apart is still the arrow (two hints), not Escape; so the
// next legal move does not end the game.
TEST_F(GameInTmux, ArrowWithItsBytesApartIsNoEscape) {
  std::optional<Capture> shown = tmux->WaitFor(ScoreLineShown);
  ASSERT_TRUE(shown);
  const int row = LegalRow(shown->rows);
  Grid dealt{};
  ASSERT_TRUE(ReadGrid(shown->rows, dealt));
  tmux->SendKeys("-H 1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  tmux->SendText("[A");
  ASSERT_TRUE(tmux->WaitFor(ShowsHintOnRow(ScoreLine + 2)));
  tmux->SendText(std::to_string(row));
  // The computer replies and the screen is drawn again: the game goes on.
  EXPECT_TRUE(tmux->WaitFor([&](const Capture& screen) {
    Grid grid{};
    return ReadGrid(screen.rows, grid) && grid != dealt && screen.cursorRow == ScoreLine + 1;
  }));
  EXPECT_TRUE(scratch.Read("status").empty()) << "the game ended";
  QuitWithALegalMove();
  EXPECT_EQ(Status(), 0);
}

// Keys from a pipe, screen on the terminal: the end of input still gives the
// terminal its auto-wrap back.
TEST_F(Terminal, EndOfPipedInputRestoresTheTerminal) {
  Scratch scratch;
  Start(scratch.NotingStatus("printf x | " + Binary), 82, 30);
  EXPECT_EQ(scratch.AwaitNumber("status"), 2);
  EXPECT_TRUE(tmux->AutoWrap());
  EXPECT_EQ(tmux->Screen()[24], texts::Hint);
}

// Runs the program on pipes; its exit status.
int RunPiped(const std::string& input, const Scratch& scratch) {
  std::ofstream(scratch.File("input")) << input;
  int status = std::system(
      ("timeout 20 " + Binary + " < " + scratch.File("input") + " > " + scratch.File("output") + " 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The end of what the program wrote, for a failure's message: a program
// that could not start (Wine's loader, say) says why there.
std::string OutputEnd(const Scratch& scratch) {
  const std::string output = scratch.Read("output");
  return "its output ended: \"" + output.substr(output.size() - std::min<std::size_t>(output.size(), 300)) + "\"";
}

// How many hints the game gave in what it wrote.
std::size_t Hints(const std::string& output) {
  std::size_t hints = 0;
  for (std::size_t at = 0; (at = output.find("1 - 9.", at)) != std::string::npos; ++at) ++hints;
  return hints;
}

// Runs the program with its keys typed down a pipe by shell commands, which
// start once the first screen is out (a slow start must not join the first
// key to the rest); its exit status, and what it wrote in output.
int RunTypedOnceDealt(const std::string& typing, const Scratch& scratch) {
  const std::string output = scratch.File("output");
  int status = std::system(("(until grep -q 'Koneen pisteet' " + output + " 2>/dev/null; do sleep 0.05; done; " +
                            typing + ") | timeout 20 " + Binary + " > " + output + " 2>&1")
                               .c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Pipes, EndOfInputEndsAtOnceWithStatusTwo) {
  Scratch scratch;
  EXPECT_EQ(RunPiped("", scratch), 2) << OutputEnd(scratch);
  std::string output = scratch.Read("output");
  EXPECT_NE(output.find("Koneen pisteet: 0 Pelaajan pisteet: 0\r\n"), std::string::npos);
  EXPECT_EQ(output.find("\x1b[?7"), std::string::npos);   // no terminal, no terminal modes
  // Keys run out in the middle of the game: hints for each, then the end.
  EXPECT_EQ(RunPiped("xyz", scratch), 2) << OutputEnd(scratch);
  EXPECT_EQ(Hints(scratch.Read("output")), 3u);
}

// Escape, and 1.5 s later what could have been the rest of a sequence: the
// wait for the rest is bounded, so Escape stands alone (a quit), "[" and "A"
// are two hints, and the next legal move ends the game.
TEST(Pipes, EscapeWaitsForTheRestOfASequenceOnlyAWhile) {
  Scratch scratch;
  EXPECT_EQ(RunTypedOnceDealt("printf '\\033'; sleep 1.5; printf '[A123456789'", scratch), 0) << OutputEnd(scratch);
  EXPECT_EQ(Hints(scratch.Read("output")), 2u);
}

// An arrow whose bytes come down the pipe 150 ms apart, as over a slow link,
// is still one key (two hints), not Escape: the next legal move does not end
// the game, and the computer replies to it. The digits after it may play the
// game to its end, where the first Escape only deals the next: the second
// then quits.
TEST(Pipes, SequenceWithItsBytesApartIsOneKey) {
  Scratch scratch;
  EXPECT_EQ(RunTypedOnceDealt("printf '\\033'; sleep 0.15; printf '['; sleep 0.15; printf 'A123456789'; sleep 1; "
                              "printf '\\033123456789\\033123456789'",
                              scratch),
            0)
      << OutputEnd(scratch);
  const std::string shown = scratch.Read("output");
  EXPECT_EQ(Hints(shown), 2u);
  EXPECT_NE(shown.find(texts::Waiting), std::string::npos) << "the game ended at the first move: the arrow was Escape";
}

// Keys that come down the pipe one byte at a time, 20 to 300 microseconds
// apart, while the game is busy answering the ones before: every one is
// taken, a hint each, and the last, Escape and a legal move, end the game.
// (Under Wine this goes through the Windows build's pipe reader thread.)
TEST(Pipes, KeysComingByteByByteAreEachTaken) {
  Scratch scratch;
  constexpr int Keys = 2000;
  const std::string keys = std::string(Keys, 'x') + "\x1b" + "123456789";
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  const pid_t game = fork();
  if (game == 0) {
    dup2(input[0], STDIN_FILENO);
    close(input[0]);
    close(input[1]);
    execl("/bin/sh", "sh", "-c", ("exec timeout 60 " + Binary + " > " + scratch.File("output") + " 2>&1").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  // A game that ended early must not end the test by SIGPIPE.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  ASSERT_TRUE(Eventually([&] { return scratch.Read("output").find("Koneen pisteet") != std::string::npos; }));
  std::mt19937 random(7);
  for (char key : keys) {
    if (write(input[1], &key, 1) != 1) break;
    std::this_thread::sleep_for(std::chrono::microseconds(20 + random() % 281));
  }
  close(input[1]);
  int status = 0;
  waitpid(game, &status, 0);
  sigaction(SIGPIPE, &before, nullptr);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the game ended after " << Hints(scratch.Read("output")) << " of " << Keys
                                    << " keys";
  EXPECT_EQ(Hints(scratch.Read("output")), static_cast<std::size_t>(Keys));
}

// Keys that are all in the pipe, its end too, before the game first reads:
// the game ends as the keys say, as it does when they come one by one.
// (Under Wine, through the Windows build's reader thread, which then finds
// the bytes and the end in one go.)
struct WholeInput {
  const char* name;
  std::string keys;
  int status;
  std::size_t hints;
};

void PrintTo(const WholeInput& input, std::ostream* out) { *out << input.name; }

class PipedWhole : public testing::TestWithParam<WholeInput> {};

TEST_P(PipedWhole, EndsAsTheKeysSay) {
  Scratch scratch;
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  const std::string& keys = GetParam().keys;
  ASSERT_EQ(write(input[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  close(input[1]);
  const pid_t game = fork();
  if (game == 0) {
    dup2(input[0], STDIN_FILENO);
    close(input[0]);
    execl("/bin/sh", "sh", "-c", ("exec timeout 20 " + Binary + " > " + scratch.File("output") + " 2>&1").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  int status = 0;
  waitpid(game, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), GetParam().status) << OutputEnd(scratch);
  EXPECT_EQ(Hints(scratch.Read("output")), GetParam().hints);
}

INSTANTIATE_TEST_SUITE_P(, PipedWhole,
                         testing::Values(WholeInput{"Nothing", "", 2, 0}, WholeInput{"Keys", "xyz", 2, 3},
                                         WholeInput{"EscapeAndAMove",
                                                    "\x1b"
                                                    "123456789",
                                                    0, 0},
                                         WholeInput{"KeysEscapeAndAMove",
                                                    "xy\x1b"
                                                    "123456789",
                                                    0, 2}),
                         [](const testing::TestParamInfo<WholeInput>& info) { return std::string(info.param.name); });

// A reader that goes away ends the program at once, by SIGPIPE, instead of
// leaving it writing into nothing.
TEST(Pipes, ClosedOutputEndsTheProgram) {
  Scratch scratch;
  Shell("sh -c 'yes x | (timeout 20 " + Binary + "; echo $? > " + scratch.File("status") +
        ") | head -c 10 > /dev/null'");
  EXPECT_EQ(scratch.Read("status"), std::to_string(128 + SIGPIPE) + "\n");
}

TEST(Pipes, ScriptedGameEndsAfterEscapeAndALegalMove) {
  Scratch scratch;
  EXPECT_EQ(RunPiped("\x1b"
                     "123456789",
                     scratch),
            0)
      << OutputEnd(scratch);
  EXPECT_EQ(scratch.Read("output").find("Odota"), std::string::npos);   // no reply after the quit
}

// Arguments answer before the game starts: nothing is drawn, no terminal
// mode is touched, and only --help and --version succeed.
struct Arguments {
  const char* name;
  std::string arguments;   // as a shell would pass them
  int status;
  std::string output;   // standard output, whole or (for help) its first line
  std::string error;    // standard error, whole
};

void PrintTo(const Arguments& param, std::ostream* out) { *out << param.name; }

class CommandLine : public testing::TestWithParam<Arguments> {};

const std::string Usage = "Usage: lukuruutu [--level N] [--hints] | --help | --version\n";

// Lines as a Windows program ends them in text mode, CR LF, become plain LF.
std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST_P(CommandLine, AnswersBeforeTheGameStarts) {
  const Arguments& given = GetParam();
  Scratch scratch;
  int status = std::system(("timeout 20 " + Binary + " " + given.arguments + " < /dev/null > " +
                            scratch.File("output") + " 2> " + scratch.File("error"))
                               .c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), given.status);
  std::string output = WithoutCarriageReturns(scratch.Read("output"));
  if (given.arguments.starts_with("--help")) output = output.substr(0, output.find('\n') + 1);
  EXPECT_EQ(output, given.output);
  EXPECT_EQ(WithoutCarriageReturns(scratch.Read("error")), given.error);
}

const std::string Refusal = "; the game takes --level N and --hints (try lukuruutu --help)\n";
const std::string TryHelp = " (try lukuruutu --help)\n";

// The help names the platform's own key that ends the game at once, where the
// rest is told, and where to report a bug.
TEST(CommandLineHelp, FitsThePlatform) {
  Scratch scratch;
  ASSERT_EQ(std::system(("timeout 20 " + Binary + " --help > " + scratch.File("output")).c_str()), 0);
  std::string help = WithoutCarriageReturns(scratch.Read("output"));
  if (UnderWine()) {
    EXPECT_NE(help.find("Ctrl+Break"), std::string::npos) << help;
    EXPECT_NE(help.find("README.txt"), std::string::npos) << help;
    EXPECT_EQ(help.find("Ctrl+\\"), std::string::npos) << help;
    EXPECT_EQ(help.find("man lukuruutu"), std::string::npos) << help;
  } else {
    EXPECT_NE(help.find("Ctrl+\\"), std::string::npos) << help;
    EXPECT_NE(help.find("man lukuruutu"), std::string::npos) << help;
  }
  const std::string lastLine = help.substr(help.rfind('\n', help.size() - 2) + 1);
  EXPECT_EQ(lastLine.rfind("Report bugs at ", 0), 0u) << lastLine;
}

// A Windows program shows its help for /?; elsewhere it is an argument like
// any other.
TEST(CommandLineHelp, SlashQuestionMarkOnWindowsOnly) {
  Scratch scratch;
  const int status = std::system(("timeout 20 " + Binary + " '/?' > " + scratch.File("output") + " 2>&1").c_str());
  const std::string output = WithoutCarriageReturns(scratch.Read("output"));
  if (UnderWine()) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(output.rfind("Usage: lukuruutu", 0), 0u) << output;
  } else {
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(output, "lukuruutu: unknown argument '/?'" + Refusal);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, CommandLine, testing::Values(
    Arguments{"Help", "--help", 0, Usage, ""},
    Arguments{"HelpAndMore", "--help now", 0, Usage, ""},
    Arguments{"HelpAndVersion", "--help --version", 0, Usage, ""},
    Arguments{"HelpAndLevel", "--help --level 0", 0, Usage, ""},
    Arguments{"Version", "--version", 0, "lukuruutu " LUKURUUTU_VERSION "\nCopyright (c) 2026 the lukuruutu authors\n"
              "MIT licence: free to use, copy, change and share, with no warranty.\n", ""},
    Arguments{"VersionAndMore", "--version now", 2, "", "lukuruutu: unknown argument 'now' after --version" + TryHelp},
    Arguments{"Unknown", "--bogus", 2, "", "lukuruutu: unknown argument '--bogus'" + Refusal},
    Arguments{"Plain", "game", 2, "", "lukuruutu: unknown argument 'game'" + Refusal},
    Arguments{"ControlCharacters", "\"$(printf 'x\\033[2Jy')\"", 2, "", "lukuruutu: unknown argument 'x?[2Jy'" + Refusal},
    Arguments{"UnknownAfterOptions", "--hints --level 3 --levels", 2, "", "lukuruutu: unknown argument '--levels'" + Refusal},
    Arguments{"LevelMissing", "--level", 2, "", "lukuruutu: --level needs a level from 1 to 9" + TryHelp},
    Arguments{"LevelMissingAfterHints", "--hints --level", 2, "", "lukuruutu: --level needs a level from 1 to 9" + TryHelp},
    Arguments{"LevelZero", "--level 0", 2, "", "lukuruutu: no level '0': the levels are 1 to 9" + TryHelp},
    Arguments{"LevelAboveTheTop", "--level 10", 2, "", "lukuruutu: no level '10': the levels are 1 to 9" + TryHelp},
    Arguments{"LevelNegative", "--level -1", 2, "", "lukuruutu: no level '-1': the levels are 1 to 9" + TryHelp},
    Arguments{"LevelSigned", "--level +3", 2, "", "lukuruutu: no level '+3': the levels are 1 to 9" + TryHelp},
    Arguments{"LevelNotANumber", "--level easy", 2, "", "lukuruutu: no level 'easy': the levels are 1 to 9" + TryHelp},
    Arguments{"LevelEmpty", "--level ''", 2, "", "lukuruutu: no level '': the levels are 1 to 9" + TryHelp},
    Arguments{"LevelEmptyAfterEquals", "--level=", 2, "", "lukuruutu: no level '': the levels are 1 to 9" + TryHelp},
    Arguments{"LevelJunkAfter", "--level 3x", 2, "", "lukuruutu: no level '3x': the levels are 1 to 9" + TryHelp},
    Arguments{"LevelBlankAfter", "'--level=3 '", 2, "", "lukuruutu: no level '3 ': the levels are 1 to 9" + TryHelp},
    Arguments{"LevelHuge", "--level 99999999999999999999", 2, "",
              "lukuruutu: no level '99999999999999999999': the levels are 1 to 9" + TryHelp},
    Arguments{"LevelControlCharacters", "--level \"$(printf '3\\033[2J')\"", 2, "",
              "lukuruutu: no level '3?[2J': the levels are 1 to 9" + TryHelp},
    Arguments{"LevelTwice", "--level 3 --level 3", 2, "", "lukuruutu: --level given twice: give one level, 1 to 9" + TryHelp},
    Arguments{"LevelTwiceBothForms", "--level=2 --hints --level 5", 2, "",
              "lukuruutu: --level given twice: give one level, 1 to 9" + TryHelp},
    Arguments{"HintsTwice", "--hints --level 4 --hints", 2, "", "lukuruutu: --hints given twice" + TryHelp},
    Arguments{"VersionAfterAnOption", "--hints --version", 2, "", "lukuruutu: unknown argument '--version'" + Refusal}),
    [](const testing::TestParamInfo<Arguments>& info) { return std::string(info.param.name); });
// clang-format on

}   // namespace
