// ComputerMove: an exhaustive minimax, MaxSearchPly plies deep, the position
// after the player's move being ply 1. The tree is a chain of PlyFrames, one
// per ply of the current path, each holding its candidates as a list of
// MoveNodes; one loop drives the step operations below, without recursion.
// Trial moves are played on the live Board and taken back from DealtBoard.
//
// Close to 10^8 candidates pass through this code at a game's first move, so
// the step operations are inlined into the loop, whatever the optimisation
// level, and share one Search record that lives on the stack: the
// compiler keeps it in registers, which program-wide variables (reachable
// through any pointer of the same type) could never be. The record is loaded
// from the game state when the search starts and stored back before the move.
#include "search/move_search.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <new>

#include "console/console.h"
#include "game/attributes.h"
#include "game/game_state.h"
#include "game/seams.h"
#include "search/out_of_memory.h"
#include "search/search_records.h"
#include "search/search_trace.h"

namespace {

// malloc, not operator new(nothrow): libstdc++ makes the latter of a throw and
// a catch, and the exception needs memory that may be gone too.
void* AllocateFromHeap(std::size_t size) { return std::malloc(size); }

}   // namespace

void* (*AllocateRecord)(std::size_t size) = AllocateFromHeap;
std::uint32_t RecordsAllocated;
std::uint64_t MoveNodesTaken;

namespace {

constexpr char WaitingText[] = "Odota. Mietin.";

constexpr std::int16_t LowestBest = -32767;   // a computer ply's best before its first candidate
constexpr std::int16_t HighestBest = 32767;   // a player ply's best before its first candidate

struct Search {
  // Working copies of the game state, stored back by StoreGameState.
  int searchPly;            // SearchPly: the ply of currentFrame, 1 = the root
  int maxSearchPly;         // MaxSearchPly
  int markerRow;            // MarkerRow
  int markerCol;            // MarkerCol
  int markerCell;           // where the marker stands in Board.cells: Grid::Offset(markerRow, markerCol)
  MoveNode* moveNodePool;   // MoveNodePool
  PlyFrame* plyFramePool;   // PlyFramePool
  // The search's own state, alive for one ComputerMove.
  PlyFrame* currentFrame;      // the frame of ply searchPly
  MoveNode* openList;          // the list the last step left to be explored; may be empty
  std::uint8_t rootColumn;     // the marker's column when the search began
  std::uint8_t chosenColumn;   // the column chosen so far
  std::uint64_t nodesTaken;    // MoveNodes taken from the pool
};

// The rare path of the pools: a record from dynamic memory.
LUKURUUTU_NOINLINE MoveNode* NewMoveNode() {
  void* memory = AllocateRecord(sizeof(MoveNode));
  if (memory == nullptr) ReportOutOfMemory();
  ++RecordsAllocated;
  MoveNode* node = new (memory) MoveNode{0, 0, nullptr};
  TraceTakeNode(node);
  return node;
}

LUKURUUTU_NOINLINE PlyFrame* NewPlyFrame() {
  void* memory = AllocateRecord(sizeof(PlyFrame));
  if (memory == nullptr) ReportOutOfMemory();
  ++RecordsAllocated;
  PlyFrame* frame = new (memory) PlyFrame{nullptr, nullptr, 0};
  TraceTakeFrame(frame);
  return frame;
}

// Both hand out a record with its link cleared; the taker sets the rest.
LUKURUUTU_ALWAYS_INLINE MoveNode* TakeMoveNode(Search& s) {
  ++s.nodesTaken;
  MoveNode* node = s.moveNodePool;
  if (node == nullptr) [[unlikely]]
    return NewMoveNode();
  s.moveNodePool = node->next;
  node->next = nullptr;
  TraceTakeNode(node);
  return node;
}

LUKURUUTU_ALWAYS_INLINE void ReleaseMoveNode(Search& s, MoveNode* node) {
  TraceReleaseNode(node);
  node->next = s.moveNodePool;
  s.moveNodePool = node;
}

LUKURUUTU_ALWAYS_INLINE PlyFrame* TakePlyFrame(Search& s) {
  PlyFrame* frame = s.plyFramePool;
  if (frame == nullptr) [[unlikely]]
    return NewPlyFrame();
  s.plyFramePool = frame->parent;
  frame->parent = nullptr;
  TraceTakeFrame(frame);
  return frame;
}

LUKURUUTU_ALWAYS_INLINE void ReleasePlyFrame(Search& s, PlyFrame* frame) {
  TraceReleaseFrame(frame);
  frame->parent = s.plyFramePool;
  s.plyFramePool = frame;
}

// Even plies are the computer's: it moves along the marker's row.
LUKURUUTU_ALWAYS_INLINE bool IsComputerPly(const Search& s) { return (s.searchPly & 1) == 0; }

// Moves the marker along the current ply's line to index.
LUKURUUTU_ALWAYS_INLINE void StepMarker(Search& s, int index) {
  if (IsComputerPly(s)) {
    s.markerCell += index - s.markerCol;
    s.markerCol = index;
  } else {
    s.markerCell += (index - s.markerRow) * BoardSize;
    s.markerRow = index;
  }
}

LUKURUUTU_ALWAYS_INLINE void SetCell(int offset, CellValue value) {
  Board.cells[offset] = value;
  TraceBoardWrite(offset, value);
}

LUKURUUTU_ALWAYS_INLINE void PlaceMarker(Search& s, int index) {
  assert(Board.cells[s.markerCell] == MarkerCell && s.markerCell == Grid::Offset(s.markerRow, s.markerCol));
  SetCell(s.markerCell, EmptyCell);
  StepMarker(s, index);
  SetCell(s.markerCell, MarkerCell);
}

// Only ever called with the marker on a cell that was a candidate, so the
// dealt number is exactly what that cell held before the trial move.
LUKURUUTU_ALWAYS_INLINE void TakeBackMarker(Search& s, int index) {
  assert(Board.cells[s.markerCell] == MarkerCell && s.markerCell == Grid::Offset(s.markerRow, s.markerCol));
  SetCell(s.markerCell, DealtBoard.cells[s.markerCell]);
  StepMarker(s, index);
  SetCell(s.markerCell, MarkerCell);
}

// Where this ply's side had the marker on its line before this ply's move:
// the index its side chose two plies earlier on the current path.
LUKURUUTU_ALWAYS_INLINE int PreviousIndex(const Search& s) {
  if (s.searchPly == 2) return s.rootColumn;
  return s.currentFrame->parent->parent->candidates->index;
}

// Generates the candidates along line (stride 1: a row, BoardSize: a column),
// each scoring the move before it plus (computer) or minus (player) its cell.
// ExpandPly calls it with constants, so that each side gets code of its own.
LUKURUUTU_ALWAYS_INLINE void ExpandLine(Search& s, const CellValue* line, int stride, int sign) {
  MoveNode* head = s.currentFrame->candidates;
  const int score = head->score;
  // The list is built through a pointer to a local head, never to s.openList: s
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
  s.openList = first;
  if (s.openList == nullptr) {
    // A dead end: the side of the new ply has nothing to take after head's move.
    --s.searchPly;
    head->score = static_cast<std::int16_t>(head->score * 10);
    TraceDeadEnd(s.searchPly, head);
    return;
  }
  PlyFrame* frame = TakePlyFrame(s);
  frame->parent = s.currentFrame;
  frame->candidates = s.openList;
  frame->best = sign > 0 ? LowestBest : HighestBest;
  PlaceMarker(s, s.openList->index);
  s.currentFrame = frame;
}

LUKURUUTU_ALWAYS_INLINE void ExpandPly(Search& s) {
  ++s.searchPly;
  if (IsComputerPly(s))
    ExpandLine(s, &Board.cells[s.markerCell - (s.markerCol - 1)], 1, +1);
  else
    ExpandLine(s, &Board.cells[s.markerCell - (s.markerRow - 1) * BoardSize], BoardSize, -1);
}

// The comparison for the chosen column is strict: of equal values the earlier
// index stays, so the column is the lowest of greatest value. The best values
// are a plain max and min, which the compiler makes branch-free: which
// candidate is best is the least predictable thing in the search.
LUKURUUTU_ALWAYS_INLINE void BackUpHead(Search& s) {
  PlyFrame* frame = s.currentFrame;
  MoveNode* head = frame->candidates;
  const std::int16_t score = head->score;
  if (IsComputerPly(s)) {
    if (s.searchPly == 2 && frame->best < score) s.chosenColumn = head->index;
    frame->best = std::max(frame->best, score);
  } else {
    frame->best = std::min(frame->best, score);
  }
  frame->candidates = head->next;
  ReleaseMoveNode(s, head);
}

LUKURUUTU_ALWAYS_INLINE void ClosePly(Search& s) {
  if (s.searchPly <= 1) return;
  PlyFrame* finished = s.currentFrame;
  // The finished ply's value becomes the value of the move that led to it.
  finished->parent->candidates->score = finished->best;
  // Up one ply, and the finished frame back to its pool.
  s.currentFrame = finished->parent;
  ReleasePlyFrame(s, finished);
  --s.searchPly;
  TraceClosePly(s.searchPly);
  // Then that move is folded into its own ply, and taken back.
  BackUpHead(s);
  if (s.searchPly > 1) TakeBackMarker(s, PreviousIndex(s));
}

LUKURUUTU_ALWAYS_INLINE void AdvanceSearch(Search& s) {
  if (s.searchPly == s.maxSearchPly) {
    // Leaves are valued by their plain score; the marker stands on the first.
    while (s.currentFrame->candidates != nullptr) BackUpHead(s);
    TakeBackMarker(s, PreviousIndex(s));
    ClosePly(s);
  } else if (s.currentFrame->candidates == nullptr) {
    while (s.currentFrame->candidates == nullptr && s.searchPly > 1) ClosePly(s);
  } else {
    // A dead end, already valued ten-fold by ExpandPly.
    BackUpHead(s);
    TakeBackMarker(s, PreviousIndex(s));
  }
  // The trial move onto this ply's next candidate.
  s.openList = s.currentFrame->candidates;
  if (s.searchPly > 1 && s.openList != nullptr) PlaceMarker(s, s.openList->index);
}

void StoreGameState(const Search& s) {
  SearchPly = static_cast<std::int16_t>(s.searchPly);
  MarkerRow = static_cast<std::uint8_t>(s.markerRow);
  MarkerCol = static_cast<std::uint8_t>(s.markerCol);
  MoveNodePool = s.moveNodePool;
  PlyFramePool = s.plyFramePool;
  MoveNodesTaken = s.nodesTaken;
}

}   // namespace

void ComputerMove() {
  // The message is on the screen before the search begins.
  WriteText(WaitingText, 0);

  // The root: the position the player's move has reached.
  Search s{};
  s.searchPly = 1;
  s.maxSearchPly = MaxSearchPly;
  s.markerRow = MarkerRow;
  s.markerCol = MarkerCol;
  s.markerCell = Grid::Offset(MarkerRow, MarkerCol);
  s.moveNodePool = MoveNodePool;
  s.plyFramePool = PlyFramePool;
  s.rootColumn = MarkerCol;
  PlyFrame* rootFrame = TakePlyFrame(s);
  MoveNode* rootNode = TakeMoveNode(s);
  rootNode->score = static_cast<std::int16_t>(ComputerScore - PlayerScore);
  rootNode->index = MarkerRow;
  rootFrame->candidates = rootNode;
  rootFrame->best = HighestBest;
  s.currentFrame = rootFrame;

  // The computer's candidates, and the trial move onto the first.
  ExpandPly(s);

  if (s.openList == nullptr) {
    // Nothing to take in the marker's row: the game is over.
    ReleaseMoveNode(s, rootNode);
    ReleasePlyFrame(s, rootFrame);
    StoreGameState(s);
    GameOver = true;
    return;
  }
  if (s.openList->next == nullptr) {
    // A single candidate is taken without valuing it.
    s.chosenColumn = s.openList->index;
    ReleaseMoveNode(s, s.openList);
    ReleasePlyFrame(s, s.currentFrame);
    ReleaseMoveNode(s, rootNode);
    ReleasePlyFrame(s, rootFrame);
  } else {
    // Descend as far as the depth limit allows, then advance; the last
    // advance closes ply 2 and leaves the board as it was at the root.
    while (s.searchPly > 1) {
      while (s.openList != nullptr && s.searchPly < s.maxSearchPly) ExpandPly(s);
      AdvanceSearch(s);
    }
    ReleasePlyFrame(s, rootFrame);
  }

  // The move itself, made as at a computer ply.
  s.searchPly = 0;
  PlaceMarker(s, s.chosenColumn);
  StoreGameState(s);
  ComputerScore = static_cast<std::int16_t>(ComputerScore + DealtBoard(MarkerRow, MarkerCol));
  ComputerToMove = false;
}
