// The polling that every wait of the end-to-end tests goes through.
#include "screen_session.h"

#include <thread>

#include "screen/board_screen.h"

bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds budget) {
  auto deadline = std::chrono::steady_clock::now() + budget;
  for (;;) {
    // Tested before the clock, so done runs at least once, even with a budget of zero.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

bool ShowsUnderTheScores(const Capture& screen, std::string_view text) {
  // ScoreLine counts from 1, so used as an index it gives the row after the score line.
  return screen.rows.size() > ScoreLine && screen.rows[ScoreLine] == text;
}

bool ScoreLineShown(const Capture& screen) {
  for (std::size_t row = 0; row < screen.rows.size(); ++row)
    if (screen.rows[row].rfind("Koneen pisteet: ", 0) == 0 &&
        screen.rows[row].find(" Pelaajan pisteet: ") != std::string::npos &&
        screen.cursorRow > static_cast<int>(row) + 1)
      return true;
  return false;
}

std::optional<Capture> ScreenSession::WaitFor(const std::function<bool(const Capture&)>& done,
                                              std::chrono::milliseconds budget) {
  std::optional<Capture> satisfied;
  Eventually(
      [&] {
        Capture capture = Read();
        // Settled is asked only about a capture that done accepted; a refusal by either means a
        // fresh Read at the next poll.
        if (!done(capture) || !Settled(capture)) return false;
        satisfied = std::move(capture);
        return true;
      },
      budget);
  return satisfied;
}
