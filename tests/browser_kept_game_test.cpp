// The tab's game kept across a reload, as a phone's browser brings back a
// tab it put away: the position, the scores and the tally as they were, and
// a new deal, said, where what was kept cannot be replayed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "browser_fixture.h"
#include "browser_session.h"
#include "game_player.h"
#include "screen_reader.h"
#include "texts.h"

namespace {

// The tab's game across a reload (the page's session storage, as a phone's
// browser brings back a tab it discarded): replayed from the ticks and the
// keys the game read, to the same position and scores, the tally unchanged.
class KeptGame : public Browser {
 protected:
  static constexpr char NotRestored[] = "Edellistä peliä ei voitu palauttaa; uusi peli jaettu.";

  // The screen once the page has replayed what it kept, or has dealt anew.
  Shown Restored(ScreenSession& screen) {
    EXPECT_TRUE(Eventually([&] { return !browser->ReadKeptGame().replaying; })) << "the replay never ended";
    return Settle(screen, nullptr);
  }

  // A legal move of the player's, and the computer's reply.
  Shown Move(ScreenSession& screen, const Shown& now) {
    screen.SendText(std::to_string(LegalRow(screen.Screen())));
    return Settle(screen, &now.grid);
  }

  // Once the move just made is in the page's record (it saves soon after).
  void AwaitSaved(int takes) {
    EXPECT_TRUE(Eventually([&] { return browser->ReadKeptGame().count == takes; })) << browser->ReadKeptGame().record;
  }
};

// Three moves, then a reload: the same grid, marker and scores, and the
// game plays on from there to its result, every reply checked.
TEST_F(KeptGame, ReloadKeepsThePositionAndTheScores) {
  Open();
  std::mt19937 random(PlaySeed());
  Shown shown = Settle(*browser, nullptr);
  // Three moves at least, and more while both scores are still a new deal's
  // (the takes may have been zeros).
  int moves = 0;
  while (moves < 3 || (shown.computer == 0 && shown.player == 0 && moves < 9)) {
    shown = Move(*browser, shown);
    ++moves;
  }
  AwaitSaved(moves);
  ASSERT_TRUE(shown.computer != 0 || shown.player != 0) << "nothing to tell from a new deal";
  browser->Reload();
  const Shown back = Restored(*browser);
  EXPECT_EQ(back.grid, shown.grid) << "a new deal after the reload";
  EXPECT_EQ(back.computer, shown.computer);
  EXPECT_EQ(back.player, shown.player);
  EXPECT_EQ(back.row, shown.row);
  EXPECT_EQ(back.column, shown.column);
  EXPECT_EQ(browser->Status(), "");
  PlayOneGame(*browser, back, random, false);
  EXPECT_EQ(browser->Console(), std::vector<std::string>{});
}

// The keys before a reload are the keys as the game took them, with its
// waits for the rest of a sequence that timed out: Escape and "[" given up
// on as a sequence, then "A", give the same screen after the reload (taken
// at once, they would be the key Up).
TEST_F(KeptGame, KeysAreReplayedAsTheGameTookThem) {
  Open();
  Settle(*browser, nullptr);
  browser->SendKeys("Escape");
  browser->SendText("[");
  std::this_thread::sleep_for(std::chrono::milliseconds(800));   // past the wait for the rest of a sequence
  browser->SendText("A");
  ASSERT_TRUE(browser->WaitFor([](const Capture& screen) { return ShowsUnderTheScores(screen, texts::Hint); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the hint for "A" too
  const std::vector<std::string> before = browser->Screen();
  browser->Reload();
  EXPECT_TRUE(Eventually([&] { return browser->Screen() == before; })) << "not the same screen";
}

// A reload at a result shows the result again and counts it once, and so
// does one in the next deal, whose replay passes the result; the next
// result after the reloads is counted.
TEST_F(KeptGame, ReloadAfterAResultCountsItOnce) {
  OpenBoard(DesktopWidth, DesktopHeight, false);
  std::mt19937 random(PlaySeed());
  Shown shown = Settle(*board, nullptr);
  PlayOneGame(*board, shown, random, false);
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(Eventually([&] { return TallyCount(Tally()) == 1; })) << Tally();
  const Shown result = Settle(*board, nullptr);
  const std::string kept = Tally();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the record saved, as it is soon after a read
  browser->Reload();
  const Shown back = Restored(*board);
  EXPECT_EQ(back.grid, result.grid);
  EXPECT_EQ(back.below[0], result.below[0]) << "the result is not shown again";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the board read again, a while after
  EXPECT_EQ(Tally(), kept) << "a result counted twice";
  // The next deal and a move in it: a replay through the result to there.
  board->SendKeys("Escape");
  shown = Move(*board, Settle(*board, &back.grid));
  browser->Reload();
  const Shown again = Restored(*board);
  EXPECT_EQ(again.grid, shown.grid);
  EXPECT_EQ(again.computer, shown.computer);
  EXPECT_EQ(again.player, shown.player);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Tally(), kept) << "a result counted twice";
  PlayOneGame(*board, again, random, false);
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(Eventually([&] { return TallyCount(Tally()) == 2; })) << Tally();
}

// What cannot be replayed (another version's record, or one broken) is
// cleared: a new deal, and the page's line says so; the new game is kept.
TEST_F(KeptGame, RecordThatCannotBeReplayedGivesANewDeal) {
  // Records made from the one kept (its version, its ticks' and takes' JSON):
  // each but one of its fields as it was.
  using Kept = BrowserSession::Kept;
  auto record = [](const std::string& version, const std::string& ticks, const std::string& takes) {
    return "{\"version\":" + JsonQuote(version) + ",\"ticks\":" + ticks + ",\"takes\":" + takes + "}";
  };
  auto more = [](std::string array, const std::string& item) {   // an item appended to a JSON array
    array.pop_back();
    if (array != "[") array += ',';
    return array + item + "]";
  };
  struct Case {
    const char* what;
    std::function<std::string(const Kept&)> spoil;
  };
  const Case cases[] = {
      {"another version", [&](const Kept& r) { return record("another" + r.version, r.ticks, r.takes); }},
      {"no version", [](const Kept& r) { return "{\"ticks\":" + r.ticks + ",\"takes\":" + r.takes + "}"; }},
      {"a field more",
       [&](const Kept& r) { return std::string("{\"more\":1,").append(record(r.version, r.ticks, r.takes), 1); }},
      {"a tick not a count", [&](const Kept& r) { return record(r.version, more(r.ticks, "1.5"), r.takes); }},
      {"a tick beyond 32 bits", [&](const Kept& r) { return record(r.version, "[4294967296]", r.takes); }},
      {"no tick", [&](const Kept& r) { return record(r.version, "[]", r.takes); }},
      {"a key beyond a byte", [&](const Kept& r) { return record(r.version, r.ticks, more(r.takes, "\"\\u0100\"")); }},
      {"keys not a string", [&](const Kept& r) { return record(r.version, r.ticks, more(r.takes, "[49]")); }},
      {"not JSON", [](const Kept&) { return std::string("{"); }},
      {"not an object",
       [&](const Kept& r) { return std::string("[").append(record(r.version, r.ticks, r.takes)).append("]"); }},
  };
  for (const Case& spoilt : cases) {
    SCOPED_TRACE(spoilt.what);
    Open();
    Shown shown = Move(*browser, Settle(*browser, nullptr));
    AwaitSaved(1);
    const Kept kept = browser->ReadKeptGame();
    ASSERT_EQ(kept.record, record(kept.version, kept.ticks, kept.takes)) << "the record's form has changed";
    browser->KeepGame(spoilt.spoil(kept));
    browser->Reload();
    const Shown fresh = Restored(*browser);
    EXPECT_EQ(fresh.computer, 0);
    EXPECT_EQ(fresh.player, 0);
    EXPECT_NE(fresh.grid, shown.grid) << "the old game shown";
    EXPECT_TRUE(Eventually([&] { return browser->Status() == NotRestored; })) << browser->Status();
    // The new deal is the game kept now, and it replays.
    const Shown moved = Move(*browser, fresh);
    AwaitSaved(1);
    browser->Reload();
    EXPECT_EQ(Restored(*browser).grid, moved.grid);
    EXPECT_EQ(browser->Status(), "");
  }
}

// A new game, or the game's end, leaves nothing to replay: the reload after
// "Uusi peli" shows the new game as it stands, the one after the end a new
// deal of the clock, with nothing said.
TEST_F(KeptGame, NewGameOrTheEndClearsTheRecord) {
  Open();
  Shown shown = Move(*browser, Settle(*browser, nullptr));
  Press("#new-game");
  ASSERT_TRUE(Eventually([&] { return browser->BoxOf("#confirm").open; }));
  Press("#confirm-yes");
  const Shown fresh = Settle(*browser, &shown.grid);
  ASSERT_EQ(fresh.computer + fresh.player, 0);
  AwaitSaved(0);
  browser->Reload();
  const Shown back = Restored(*browser);
  EXPECT_EQ(back.grid, fresh.grid) << "not the new game";
  EXPECT_EQ(back.computer + back.player, 0);

  shown = Move(*browser, back);
  browser->SendKeys("Escape");
  browser->SendText(std::to_string(LegalRow(browser->Screen())));
  ASSERT_TRUE(Eventually([&] { return browser->Status() == Ended; })) << browser->Status();
  EXPECT_EQ(browser->ReadKeptGame().record, "") << "an ended game kept";
  const std::uint64_t reloaded = WallClock();
  browser->Reload();
  const Shown dealt = Restored(*browser);
  const std::uint64_t after = WallClock();
  EXPECT_EQ(dealt.computer + dealt.player, 0);
  EXPECT_TRUE(DealtByATickIn(dealt.grid, reloaded, after)) << "not dealt from the clock";
  EXPECT_EQ(browser->Status(), "");
}

}   // namespace
