// ComputerMove: an exhaustive minimax, MaxSearchPly plies deep, the position
// after the player's move being ply 1. The tree is a chain of PlyFrames, one
// per ply of the current path, each holding its candidates as a list of
// MoveNodes; one loop drives the step operations below, without recursion.
// Trial moves are played on the live Board and taken back from DealtBoard.
//
// Close to 10^8 candidates pass through this code at a game's first move, so
// the step operations share one Search record that lives on the stack: the
// compiler keeps it in registers, which program-wide variables (reachable
// through any pointer of the same type) could never be. The record is loaded
// from the game state when the search starts and stored back before the move.
#include "search/move_search.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "console/console.h"
#include "game/game_state.h"
#include "search/out_of_memory.h"
#include "search/search_records.h"

static void* AllocateFromHeap(std::size_t size) { return ::operator new(size, std::nothrow); }

void* (*AllocateRecord)(std::size_t size) = AllocateFromHeap;
std::uint32_t RecordsAllocated;
std::uint64_t MoveNodesTaken;

namespace {

constexpr std::int16_t LowestBest = -32767;   // a computer ply's best before its first candidate
constexpr std::int16_t HighestBest = 32767;   // a player ply's best before its first candidate

struct Search {
  // Working copies of the game state.
  int ply;            // SearchPly: the ply of `current`, 1 = the root
  int deepest;        // MaxSearchPly
  int row;            // MarkerRow
  int column;         // MarkerCol
  int cell;           // where the marker stands in Board.cells: Grid::Offset(row, column)
  MoveNode* nodes;    // MoveNodePool
  PlyFrame* frames;   // PlyFramePool
  // The search's own state, alive for one ComputerMove.
  PlyFrame* current;     // the frame of ply `ply`
  MoveNode* open;        // the list the last step left to be explored; may be empty
  std::uint8_t origin;   // the marker's column when the search began
  std::uint8_t chosen;   // the column chosen so far
  std::uint64_t taken;   // MoveNodes taken from the pool
};

// The rare path of the pools: a record from dynamic memory.
[[gnu::noinline]] MoveNode* NewMoveNode() {
  void* memory = AllocateRecord(sizeof(MoveNode));
  if (memory == nullptr) ReportOutOfMemory();
  ++RecordsAllocated;
  return new (memory) MoveNode{0, 0, nullptr};
}

[[gnu::noinline]] PlyFrame* NewPlyFrame() {
  void* memory = AllocateRecord(sizeof(PlyFrame));
  if (memory == nullptr) ReportOutOfMemory();
  ++RecordsAllocated;
  return new (memory) PlyFrame{nullptr, nullptr, 0};
}

// Both hand out a record with its link cleared; the taker sets the rest.
inline MoveNode* TakeMoveNode(Search& s) {
  ++s.taken;
  MoveNode* node = s.nodes;
  if (node == nullptr) [[unlikely]]
    return NewMoveNode();
  s.nodes = node->next;
  node->next = nullptr;
  return node;
}

inline void ReleaseMoveNode(Search& s, MoveNode* node) {
  node->next = s.nodes;
  s.nodes = node;
}

inline PlyFrame* TakePlyFrame(Search& s) {
  PlyFrame* frame = s.frames;
  if (frame == nullptr) [[unlikely]]
    return NewPlyFrame();
  s.frames = frame->parent;
  frame->parent = nullptr;
  return frame;
}

inline void ReleasePlyFrame(Search& s, PlyFrame* frame) {
  frame->parent = s.frames;
  s.frames = frame;
}

// Even plies are the computer's: it moves along the marker's row.
inline bool IsComputerPly(const Search& s) { return (s.ply & 1) == 0; }

// Moves the marker along the current ply's line to index.
inline void StepMarker(Search& s, int index) {
  if (IsComputerPly(s)) {
    s.cell += index - s.column;
    s.column = index;
  } else {
    s.cell += (index - s.row) * BoardSize;
    s.row = index;
  }
}

inline void PlaceMarker(Search& s, int index) {
  assert(Board.cells[s.cell] == MarkerCell && s.cell == Grid::Offset(s.row, s.column));
  Board.cells[s.cell] = EmptyCell;
  StepMarker(s, index);
  Board.cells[s.cell] = MarkerCell;
}

// Only ever called with the marker on a cell that was a candidate, so the
// dealt number is exactly what that cell held before the trial move.
inline void TakeBackMarker(Search& s, int index) {
  assert(Board.cells[s.cell] == MarkerCell && s.cell == Grid::Offset(s.row, s.column));
  Board.cells[s.cell] = DealtBoard.cells[s.cell];
  StepMarker(s, index);
  Board.cells[s.cell] = MarkerCell;
}

// Where this ply's side had the marker on its line before this ply's move:
// the index its side chose two plies earlier on the current path.
inline int PreviousIndex(const Search& s) {
  if (s.ply == 2) return s.origin;
  return s.current->parent->parent->candidates->index;
}

// Generates the candidates along line (stride 1: a row, BoardSize: a column),
// each scoring the move before it plus (computer) or minus (player) its cell.
// ExpandPly calls it with constants, so that each side gets code of its own.
[[gnu::always_inline]] inline void ExpandLine(Search& s, const CellValue* line, int stride, int sign) {
  MoveNode* head = s.current->candidates;
  const int score = head->score;
  // The list is built through a pointer to a local head, never to s.open: s
  // must not have its address taken, or it could not live in registers.
  MoveNode* first = nullptr;
  MoveNode** tail = &first;
  for (int index = 1; index <= BoardSize; ++index) {
    const CellValue value = line[(index - 1) * stride];
    if (!IsNumber(value)) continue;
    MoveNode* node = TakeMoveNode(s);   // its next is already none
    node->score = static_cast<std::int16_t>(score + sign * value);
    node->index = static_cast<std::uint8_t>(index);
    *tail = node;
    tail = &node->next;
  }
  s.open = first;
  if (s.open == nullptr) {
    // A dead end: the side of the new ply has nothing to take after head's move.
    --s.ply;
    head->score = static_cast<std::int16_t>(head->score * 10);
    return;
  }
  PlyFrame* frame = TakePlyFrame(s);
  frame->parent = s.current;
  frame->candidates = s.open;
  frame->best = sign > 0 ? LowestBest : HighestBest;
  PlaceMarker(s, s.open->index);
  s.current = frame;
}

inline void ExpandPly(Search& s) {
  s.open = nullptr;
  ++s.ply;
  if (IsComputerPly(s))
    ExpandLine(s, &Board.cells[s.cell - (s.column - 1)], 1, +1);
  else
    ExpandLine(s, &Board.cells[s.cell - (s.row - 1) * BoardSize], BoardSize, -1);
}

// The comparison for the chosen column is strict: of equal values the earlier
// index stays, so the column is the lowest of greatest value. The best values
// are a plain max and min, which the compiler makes branch-free: which
// candidate is best is the least predictable thing in the search.
inline void BackUpHead(Search& s) {
  PlyFrame* frame = s.current;
  MoveNode* head = frame->candidates;
  const std::int16_t score = head->score;
  if (IsComputerPly(s)) {
    if (s.ply == 2 && frame->best < score) s.chosen = head->index;
    frame->best = std::max(frame->best, score);
  } else {
    frame->best = std::min(frame->best, score);
  }
  frame->candidates = head->next;
  ReleaseMoveNode(s, head);
}

inline void ClosePly(Search& s) {
  if (s.ply <= 1) return;
  PlyFrame* finished = s.current;
  // 1. The finished ply's value becomes the value of the move that led to it.
  finished->parent->candidates->score = finished->best;
  // 2-3. Up one ply.
  s.current = finished->parent;
  ReleasePlyFrame(s, finished);
  --s.ply;
  // 4-5. Fold that move in, and take it back.
  BackUpHead(s);
  if (s.ply > 1) TakeBackMarker(s, PreviousIndex(s));
}

inline void AdvanceSearch(Search& s) {
  if (s.ply == s.deepest) {
    // Leaves are valued by their plain score; the marker stands on the first.
    while (s.current->candidates != nullptr) BackUpHead(s);
    TakeBackMarker(s, PreviousIndex(s));
    ClosePly(s);
  } else if (s.current->candidates == nullptr) {
    while (s.current->candidates == nullptr && s.ply > 1) ClosePly(s);
  } else {
    // A dead end, already valued ten-fold by ExpandPly.
    BackUpHead(s);
    TakeBackMarker(s, PreviousIndex(s));
  }
  // The trial move onto this ply's next candidate.
  s.open = s.current->candidates;
  if (s.ply > 1 && s.open != nullptr) PlaceMarker(s, s.open->index);
}

void StoreGameState(const Search& s) {
  SearchPly = static_cast<std::int16_t>(s.ply);
  MarkerRow = static_cast<std::uint8_t>(s.row);
  MarkerCol = static_cast<std::uint8_t>(s.column);
  MoveNodePool = s.nodes;
  PlyFramePool = s.frames;
  MoveNodesTaken = s.taken;
}

}   // namespace

void ComputerMove() {
  // 1. The message is on the screen before the search begins.
  WriteText("Odota. Mietin.", 0);

  // 2. The root: the position the player's move has reached.
  Search s{};
  s.ply = 1;
  s.deepest = MaxSearchPly;
  s.row = MarkerRow;
  s.column = MarkerCol;
  s.cell = Grid::Offset(MarkerRow, MarkerCol);
  s.nodes = MoveNodePool;
  s.frames = PlyFramePool;
  s.origin = MarkerCol;
  PlyFrame* rootFrame = TakePlyFrame(s);
  MoveNode* rootNode = TakeMoveNode(s);
  rootNode->score = static_cast<std::int16_t>(ComputerScore - PlayerScore);
  rootNode->index = MarkerRow;
  rootNode->next = nullptr;
  rootFrame->parent = nullptr;
  rootFrame->candidates = rootNode;
  rootFrame->best = HighestBest;
  s.current = rootFrame;

  // 3. The computer's candidates, and the trial move onto the first.
  ExpandPly(s);

  if (s.open == nullptr) {
    // 4. Nothing to take in the marker's row: the game is over.
    ReleaseMoveNode(s, rootNode);
    ReleasePlyFrame(s, rootFrame);
    StoreGameState(s);
    GameOver = true;
    return;
  }
  if (s.open->next == nullptr) {
    // 5. A single candidate is taken without valuing it.
    s.chosen = s.open->index;
    ReleaseMoveNode(s, s.open);
    ReleasePlyFrame(s, s.current);
    ReleaseMoveNode(s, rootNode);
    ReleasePlyFrame(s, rootFrame);
  } else {
    // 6. Descend as far as the depth limit allows, then advance; the last
    // advance closes ply 2 and leaves the board as it was at step 2.
    while (s.ply > 1) {
      while (s.open != nullptr && s.ply < s.deepest) ExpandPly(s);
      AdvanceSearch(s);
    }
    ReleasePlyFrame(s, rootFrame);
  }

  // 7. The move itself, made as at a computer ply.
  s.ply = 0;
  PlaceMarker(s, s.chosen);
  StoreGameState(s);
  ComputerScore = static_cast<std::int16_t>(ComputerScore + DealtBoard(MarkerRow, MarkerCol));
  ComputerToMove = false;
}
