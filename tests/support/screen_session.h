// What the end-to-end tests type into and read from: the built program's
// screen in a terminal (tmux) or in a browser page, and the one polling
// helper that every wait of these tests goes through.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How long any one wait of the end-to-end tests may take.
constexpr std::chrono::milliseconds WaitBudget = std::chrono::seconds(20);

// Polls done until it holds; false when the budget runs out first.
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds budget = WaitBudget);

// What the screen shows at one moment: its rows (trailing blanks removed) and
// the cursor, 1-based, read at once so that they belong together.
struct Capture {
  std::vector<std::string> rows;
  int cursorRow = 0;
  int cursorColumn = 0;

  bool operator==(const Capture&) const = default;
};

// A screen's rows, a line each, as a failure's message shows them.
std::string Joined(const std::vector<std::string>& rows);

// Whether the screen shows the score line: the game has drawn its screen.
bool ScoreLineShown(const Capture& screen);

// Whether the line under the scores, where the game's messages and the
// result go, is text.
bool ShowsUnderTheScores(const Capture& screen, std::string_view text);

class ScreenSession {
 public:
  virtual ~ScreenSession() = default;

  // Keys by tmux's send-keys names ("Escape", "C-c", "Up") or, literally, text.
  virtual void SendKeys(const std::string& names) = 0;
  virtual void SendText(const std::string& text) = 0;

  virtual Capture Read() = 0;
  std::vector<std::string> Screen() { return Read().rows; }

  // Polls the screen until done holds of a settled capture; that capture, or
  // none when the budget ran out.
  std::optional<Capture> WaitFor(const std::function<bool(const Capture&)>& done,
                                 std::chrono::milliseconds budget = WaitBudget);

 protected:
  // Whether capture still stands: a screen that shows output late looks again.
  virtual bool Settled(const Capture& /*capture*/) { return true; }
};
