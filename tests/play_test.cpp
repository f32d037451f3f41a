// Whole games as a person plays them: the built program in tmux, keys sent,
// screens read back, every expectation from the screen (game_player.h).
// The random player's seed is printed; LUKURUUTU_PLAY_SEED=N plays the same
// moves again.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "game_player.h"
#include "tmux_session.h"

namespace {

const std::string Binary = ProgramUnderTest();

class Play : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed: no game is played in a terminal";
    tmux = std::make_unique<TmuxSession>(scratch.NotingStatus("sh -c 'exec " + Binary + "'"), 82, 30);
  }

  Scratch scratch;
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(Play, GamesToTheirResultsThenEscape) {
  const unsigned seed = PlaySeed();
  std::printf("play: LUKURUUTU_PLAY_SEED=%u replays these moves\n", seed);
  RecordProperty("seed", std::to_string(seed));
  SCOPED_TRACE("LUKURUUTU_PLAY_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  Shown next = PlayToTheResultThenQuit(*tmux, random);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(scratch.AwaitNumber("status"), 0);
  Shown end;
  ASSERT_TRUE(Parse(tmux->Screen(), end));
  EXPECT_EQ(end.grid, next.grid);   // no redraw, no reply
}

}   // namespace
