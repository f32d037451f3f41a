// The search's two records: one MoveNode for each candidate move generated,
// one PlyFrame for each ply of the path being explored. Plain data, linked by
// pointers, recycled through the two last-in-first-out pools of the game state
// and never given back to the memory manager.
#pragma once

#include <cstdint>

// The most records the pools can ever hold: one frame for each ply down to
// MaxSearchPly, and a node for the root plus at most eight candidates at each
// of plies 2 to 10 on the path being explored.
constexpr int MaxPlyFrames = 10;
constexpr int MaxMoveNodes = 1 + 9 * 8;

struct MoveNode {
  std::int16_t score;   // computer's total minus player's after this move; later the value backed up
  std::uint8_t index;   // the column (computer ply) or row (player ply) the move chooses, 1..9
  MoveNode* next;       // the next candidate of the same ply; in the pool, the next free record
};

struct PlyFrame {
  PlyFrame* parent;       // the ply above, none at the root; in the pool, the next free record
  MoveNode* candidates;   // this ply's candidates not yet backed up; the head is on the current path
  std::int16_t best;      // the best value backed up so far: max at a computer ply, min at a player ply
};
