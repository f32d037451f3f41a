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
//
// Each step operation takes the ply it is called at as a template argument,
// or AnyPly to read it from the record. At the usual depth of ten the loop
// dispatches on the ply, so that in each step the side, the line, the leaf
// test and where PreviousIndex finds its index are constants; other depths
// run the same steps with the ply read at run time.
#include "search/move_search.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "console/console.h"
#include "game/game_state.h"
#include "search/attributes.h"
#include "search/out_of_memory.h"
#include "search/search_records.h"
#include "search/search_seams.h"
#include "search/search_trace.h"

namespace {

// malloc, not operator new(nothrow): libstdc++ makes the latter of a throw and
// a catch, and the exception needs memory that may be gone too.
void* AllocateFromHeap(std::size_t size) { return std::malloc(size); }

}   // namespace

void* (*AllocateRecord)(std::size_t size) = AllocateFromHeap;
std::uint32_t RecordsAllocated;
std::uint64_t MoveNodesTaken;
bool SearchAtAnyPly;

namespace {

// The search checks the marker on every trial move only in the project's own
// debug and sanitizer builds. Plain assert would follow NDEBUG instead, and a
// packager's build that leaves NDEBUG unset would carry the check in the game.
#ifdef LUKURUUTU_CHECKS
[[noreturn]] LUKURUUTU_NOINLINE void SearchCheckFailed(const char* condition, int line) {
  std::fprintf(stderr, "move_search.cpp:%d: search check failed: %s\n", line, condition);
  std::abort();
}
#define SEARCH_CHECK(condition) ((condition) ? (void)0 : SearchCheckFailed(#condition, __LINE__))
#else
#define SEARCH_CHECK(condition) ((void)0)
#endif

constexpr char WaitingText[] = "Odota. Mietin.";

constexpr std::int16_t LowestBest = -32767;   // a computer ply's best before its first candidate
constexpr std::int16_t HighestBest = 32767;   // a player ply's best before its first candidate

constexpr int AnyPly = 0;        // a step's ply, read from the record at run time
constexpr int DeepestPly = 10;   // the depth that the ply-dispatched loop is written for
constexpr int CyclePly = DeepestPly - 1;

struct Search {
  // Working copies of the game state, stored back by StoreGameState.
  int searchPly;      // SearchPly: the ply of currentFrame, 1 = the root
  int maxSearchPly;   // MaxSearchPly
  int markerRow;      // MarkerRow, but for ply 9's moves (see StepMarker)
  int markerCol;      // MarkerCol, but for ply 10's moves
  // Where the marker stands in Board.cells; Grid::Offset(markerRow, markerCol)
  // above ply 9. Of the width of an address, so that a 64-bit build does
  // not widen it at each write to the board.
  std::ptrdiff_t markerCell;
  MoveNode* moveNodePool;   // MoveNodePool
  PlyFrame* plyFramePool;   // PlyFramePool
  // The search's own state, alive for one ComputerMove.
  PlyFrame* currentFrame;      // the frame of ply searchPly
  MoveNode* openList;          // the list the last step left to be explored; may be empty
  std::uint8_t rootColumn;     // the marker's column when the search began
  std::uint8_t chosenColumn;   // the column chosen so far
  std::uint64_t nodesTaken;    // MoveNodes taken from the pool
  // The marker's cell on ply 9 while ply 10 is explored: where each of ply
  // 10's moves starts and is taken back to (see StepMarker).
  std::ptrdiff_t leafHome;
};

// The ply of a step: its template argument, or the record's for AnyPly.
template <int Ply>
LUKURUUTU_ALWAYS_INLINE int PlyOf(const Search& s) {
  if constexpr (Ply == AnyPly) {
    return s.searchPly;
  } else {
    SEARCH_CHECK(s.searchPly == Ply);
    return Ply;
  }
}

// The ply one up or one down from a step's own, still AnyPly if it was.
template <int Ply>
constexpr int Deeper = Ply == AnyPly ? AnyPly : Ply + 1;
template <int Ply>
constexpr int Shallower = Ply == AnyPly ? AnyPly : Ply - 1;

// The depth limit: the ply-dispatched loop runs only at DeepestPly.
template <int Ply>
LUKURUUTU_ALWAYS_INLINE int MaxPlyOf(const Search& s) {
  return Ply == AnyPly ? s.maxSearchPly : DeepestPly;
}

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

// How a take finds its pool: perhaps empty, so that the take may fall back
// on dynamic memory; or Stocked, known to hold a record, so that the take has
// no empty-pool branch. That branch is a call, and a WebAssembly engine keeps
// no register across a call: every value live across it would be spilled on
// the hot path too, taken or not.
enum class Pool { MayBeEmpty, Stocked };

// Both hand out a record with its link cleared; the taker sets the rest.
// From a stocked pool MoveNodes are taken a line at a time (see ExpandLine).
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

template <Pool Stock = Pool::MayBeEmpty>
LUKURUUTU_ALWAYS_INLINE PlyFrame* TakePlyFrame(Search& s) {
  PlyFrame* frame = s.plyFramePool;
  if constexpr (Stock == Pool::Stocked) {
    SEARCH_CHECK(frame != nullptr);
  } else if (frame == nullptr) [[unlikely]] {
    return NewPlyFrame();
  }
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
template <int Ply>
LUKURUUTU_ALWAYS_INLINE bool IsComputerPly(const Search& s) {
  return (PlyOf<Ply>(s) & 1) == 0;
}

// Moves the marker along the current ply's line to index. The moves of
// plies 9 and 10 move the cell alone, so that the marker's cell is the one
// value that ply 9's cycle keeps up (see LeafCycle): markerRow keeps the row
// that ply 7 chose and markerCol the column that ply 8 chose, from which
// each of those moves starts and to which each is taken back. Ply 9 moves
// along markerCol's column; ply 10 along the row of ply 9's move, from
// the cell where ExpandPly found the marker.
template <int Ply>
LUKURUUTU_ALWAYS_INLINE void StepMarker(Search& s, int index) {
  if constexpr (Ply == DeepestPly) {
    s.markerCell = s.leafHome + index - s.markerCol;
  } else if constexpr (Ply == CyclePly) {
    // Grid::Offset(index, s.markerCol), the row's part in address width.
    s.markerCell = std::ptrdiff_t{index} * BoardSize + Grid::Offset(0, s.markerCol);
  } else if (IsComputerPly<Ply>(s)) {
    s.markerCell += index - s.markerCol;
    s.markerCol = index;
  } else {
    s.markerCell += (index - s.markerRow) * BoardSize;
    s.markerRow = index;
  }
}

// Whether the marker is where the search has it: at plies 9 and 10, whose
// moves markerRow and markerCol do not follow (see StepMarker), on the line
// of the ply's move.
template <int Ply>
LUKURUUTU_ALWAYS_INLINE bool MarkerIsKept(const Search& s) {
  if (Board.cells[s.markerCell] != MarkerCell) return false;
  if constexpr (Ply == DeepestPly)
    return s.markerCell / BoardSize == s.leafHome / BoardSize;
  else if constexpr (Ply == CyclePly)
    return s.markerCell % BoardSize == s.markerCol - 1;
  else
    return s.markerCell == Grid::Offset(s.markerRow, s.markerCol);
}

LUKURUUTU_ALWAYS_INLINE void SetCell(std::ptrdiff_t offset, CellValue value) {
  Board.cells[offset] = value;
  TraceBoardWrite(static_cast<int>(offset), value);
}

template <int Ply>
LUKURUUTU_ALWAYS_INLINE void PlaceMarker(Search& s, int index) {
  SEARCH_CHECK(MarkerIsKept<Ply>(s));
  SetCell(s.markerCell, EmptyCell);
  StepMarker<Ply>(s, index);
  SetCell(s.markerCell, MarkerCell);
}

// Only ever called with the marker on a cell that was a candidate, so the
// dealt number is exactly what that cell held before the trial move.
template <int Ply>
LUKURUUTU_ALWAYS_INLINE void TakeBackMarker(Search& s, int index) {
  SEARCH_CHECK(MarkerIsKept<Ply>(s));
  SetCell(s.markerCell, DealtBoard.cells[s.markerCell]);
  StepMarker<Ply>(s, index);
  SetCell(s.markerCell, MarkerCell);
}

// Where this ply's side had the marker on its line before this ply's move:
// the index its side chose two plies earlier on the current path. At the
// two deepest plies, whose moves the marker's row and column do not follow,
// that is the marker's column (ply 10) or row (ply 9).
template <int Ply>
LUKURUUTU_ALWAYS_INLINE int PreviousIndex(const Search& s) {
  const int ply = PlyOf<Ply>(s);
  if (ply == 2) return s.rootColumn;
  const int previous = s.currentFrame->parent->parent->candidates->index;
  if constexpr (Ply == DeepestPly) {
    SEARCH_CHECK(s.markerCol == previous);
    return s.markerCol;
  } else if constexpr (Ply == CyclePly) {
    SEARCH_CHECK(s.markerRow == previous);
    return s.markerRow;
  } else {
    return previous;
  }
}

// ExpandPly, steps 2 to 4 (see ExpandPly), along line (stride 1: a row,
// BoardSize: a column), each candidate scoring the move before it plus
// (computer) or minus (player) its cell. Called with constants, so that each
// side gets code of its own; Ply is the new ply.
template <int Ply, Pool Stock>
LUKURUUTU_ALWAYS_INLINE void ExpandLine(Search& s, const CellValue* line, int stride, int sign) {
  MoveNode* head = s.currentFrame->candidates;
  const int score = head->score;
  // 2. A MoveNode for each cell of the line that holds a number, in index
  // order. Unrolled whatever the optimisation level, so that at -O2 too the
  // nine tests and their cell offsets are constants.
  MoveNode* first = nullptr;
  if constexpr (Stock == Pool::Stocked) {
    // Takes one after another from a pool hand out its records in the order
    // its links run: each record's next is already the record taken after
    // it, which TakeMoveNode's none would only have given way to. So the
    // list is the pool's first records as they lie, with the last one's link
    // cut where the pool then begins: one take a step along the pool, the
    // same records in the same order with the same fields.
    //
    // Each cell is tested as IsNumber does, but in 32 bits: shifted by the
    // lowest number, the numbers are 0 ... NumberSpan - 1 and the two
    // sentinels lie outside, so one unsigned comparison tells them apart
    // with no 16-bit mask, which a WebAssembly engine would spend on each
    // cell. The score is made from the shifted number too, so that the
    // cell's own value is not kept beside it.
    constexpr int LowestNumber = EmptyCell + 1;
    constexpr unsigned NumberSpan = MarkerCell - LowestNumber;
    const int shiftedScore = score + sign * LowestNumber;
    MoveNode* untaken = s.moveNodePool;
    MoveNode* last = nullptr;
#pragma GCC unroll 9
    for (int index = 1; index <= BoardSize; ++index) {
      const int shifted = line[(index - 1) * stride] - LowestNumber;
      if (static_cast<unsigned>(shifted) >= NumberSpan) continue;
      SEARCH_CHECK(untaken != nullptr);
      ++s.nodesTaken;
      TraceTakeNode(untaken);
      untaken->score = static_cast<std::int16_t>(shiftedScore + sign * shifted);
      untaken->index = static_cast<std::uint8_t>(index);
      last = untaken;
      untaken = untaken->next;
    }
    if (last != nullptr) {
      first = s.moveNodePool;
      s.moveNodePool = untaken;
      last->next = nullptr;
    }
  } else {
    // Through a pointer to a local head, never to s.openList: s must not
    // have its address taken, or it could not live in registers.
    MoveNode** tail = &first;
#pragma GCC unroll 9
    for (int index = 1; index <= BoardSize; ++index) {
      const CellValue value = line[(index - 1) * stride];
      if (!IsNumber(value)) continue;
      MoveNode* node = TakeMoveNode(s);   // its next is already none
      node->score = static_cast<std::int16_t>(score + sign * value);
      node->index = static_cast<std::uint8_t>(index);
      *tail = node;
      tail = &node->next;
    }
  }
  s.openList = first;
  if (s.openList == nullptr) {
    // 3. A dead end: the side of the new ply has nothing to take after head's
    // move, which counts ten-fold.
    --s.searchPly;
    head->score = static_cast<std::int16_t>(head->score * 10);
    TraceDeadEnd(s.searchPly, head);
    return;
  }
  // 4. The new ply's frame, and the trial move onto its first candidate.
  PlyFrame* frame = TakePlyFrame<Stock>(s);
  frame->parent = s.currentFrame;
  // The deepest ply's list and best are read first by BackUpLeaves, which
  // starts from these values itself and writes both as it ends.
  if constexpr (Ply != DeepestPly) {
    frame->candidates = s.openList;
    frame->best = sign > 0 ? LowestBest : HighestBest;
  }
  PlaceMarker<Ply>(s, s.openList->index);
  s.currentFrame = frame;
}

// Generates the next ply's candidates and makes the trial move onto the
// first, or scores a dead end. 1. Down one ply; the rest in ExpandLine.
template <int Ply, Pool Stock = Pool::MayBeEmpty>
LUKURUUTU_ALWAYS_INLINE void ExpandPly(Search& s) {
  static_cast<void>(PlyOf<Ply>(s));   // checks the ply
  ++s.searchPly;
  constexpr int New = Deeper<Ply>;
  if constexpr (New == DeepestPly) s.leafHome = s.markerCell;
  if (IsComputerPly<New>(s))
    ExpandLine<New, Stock>(s, &Board.cells[s.markerCell - (s.markerCol - 1)], 1, +1);
  else
    ExpandLine<New, Stock>(s, &Board.cells[s.markerCell - (s.markerRow - 1) * BoardSize], BoardSize, -1);
}

// Folds the head of the current ply's candidates into the ply's best and
// releases it. The comparison for the chosen column is strict: of equal
// values the earlier index stays, so the column is the lowest of greatest
// value. The best values are a plain max and min, which the compiler makes
// branch-free: which candidate is best is the least predictable thing in the
// search.
template <int Ply>
LUKURUUTU_ALWAYS_INLINE void BackUpHead(Search& s) {
  PlyFrame* frame = s.currentFrame;
  // 1. The head's score.
  MoveNode* head = frame->candidates;
  const std::int16_t score = head->score;
  // 2. Into best, and at ply 2 into the chosen column.
  if (IsComputerPly<Ply>(s)) {
    if (PlyOf<Ply>(s) == 2 && frame->best < score) s.chosenColumn = head->index;
    frame->best = std::max(frame->best, score);
  } else {
    frame->best = std::min(frame->best, score);
  }
  // 3. Unlinked, and back to its pool.
  frame->candidates = head->next;
  ReleaseMoveNode(s, head);
}

// BackUpHead until the deepest ply's candidates are all backed up: the same
// folds and releases in the same order. Nothing reads the frame's list or
// best between its take and here, so they start from OpenList and the
// lowest best, and the frame has both written once, at the end (see
// ExpandLine). A release links the head to the record released before it
// while the loop reads the head's next, so three pointers are in flight;
// three heads to a pass give each its own register, where a pass of one
// head would copy two of them round.
LUKURUUTU_ALWAYS_INLINE void BackUpLeaves(Search& s) {
  static_assert(DeepestPly % 2 == 0 && DeepestPly > 2, "leaves are a computer's, below ply 2");
  PlyFrame* frame = s.currentFrame;
  std::int16_t best = LowestBest;
  MoveNode* released = s.moveNodePool;
  MoveNode* head = s.openList;
  const auto backUp = [&](MoveNode* node, MoveNode* before) {
    best = std::max(best, node->score);
    TraceReleaseNode(node);
    node->next = before;
  };
  for (;;) {
    MoveNode* second = head->next;
    backUp(head, released);
    released = head;
    if (second == nullptr) break;
    MoveNode* third = second->next;
    backUp(second, head);
    released = second;
    if (third == nullptr) break;
    MoveNode* fourth = third->next;
    backUp(third, second);
    released = third;
    if (fourth == nullptr) break;
    head = fourth;
  }
  frame->best = best;
  frame->candidates = nullptr;
  s.moveNodePool = released;
}

// Ends the current ply and hands its result to the ply above.
template <int Ply>
LUKURUUTU_ALWAYS_INLINE void ClosePly(Search& s) {
  if (PlyOf<Ply>(s) <= 1) return;
  PlyFrame* finished = s.currentFrame;
  // 1. The finished ply's value becomes the value of the move that led to it.
  finished->parent->candidates->score = finished->best;
  // 2. Up one frame, and the finished one back to its pool.
  s.currentFrame = finished->parent;
  ReleasePlyFrame(s, finished);
  // 3. Up one ply.
  --s.searchPly;
  TraceClosePly(s.searchPly);
  constexpr int Up = Shallower<Ply>;
  // 4. That move is folded into its own ply, 5. and taken back.
  BackUpHead<Up>(s);
  if (PlyOf<Up>(s) > 1) TakeBackMarker<Up>(s, PreviousIndex<Up>(s));
}

// 4. of AdvanceSearch: the trial move onto this ply's next candidate.
template <int Ply>
LUKURUUTU_ALWAYS_INLINE void PlaceNextCandidate(Search& s) {
  s.openList = s.currentFrame->candidates;
  if (PlyOf<Ply>(s) > 1 && s.openList != nullptr) PlaceMarker<Ply>(s, s.openList->index);
}

// The step taken each time the descent stops: at the deepest ply, after a
// ply's last candidate, or at a dead end.
template <int Ply>
LUKURUUTU_ALWAYS_INLINE void AdvanceSearch(Search& s) {
  if (PlyOf<Ply>(s) == MaxPlyOf<Ply>(s)) {
    // 1. Leaves are valued by their plain score; the marker stands on the
    // first, and goes back before the ply is closed.
    if constexpr (Ply == DeepestPly)
      BackUpLeaves(s);
    else
      while (s.currentFrame->candidates != nullptr) BackUpHead<Ply>(s);
    TakeBackMarker<Ply>(s, PreviousIndex<Ply>(s));
    ClosePly<Ply>(s);
    PlaceNextCandidate<Shallower<Ply>>(s);
  } else if (s.currentFrame->candidates == nullptr) {
    // 2. Every candidate of this ply is backed up: close it, and every ply
    // above whose candidates are backed up too.
    ClosePly<Ply>(s);
    while (s.currentFrame->candidates == nullptr && s.searchPly > 1) ClosePly<AnyPly>(s);
    PlaceNextCandidate<AnyPly>(s);
  } else {
    // 3. A dead end, already valued ten-fold by ExpandPly.
    BackUpHead<Ply>(s);
    TakeBackMarker<Ply>(s, PreviousIndex<Ply>(s));
    PlaceNextCandidate<Ply>(s);
  }
}

// Step 6 of ComputerMove at any depth, the ply read at run time.
LUKURUUTU_ALWAYS_INLINE void SearchAnyDepth(Search& s) {
  while (s.searchPly > 1) {
    while (s.openList != nullptr && s.searchPly < s.maxSearchPly) ExpandPly<AnyPly>(s);
    AdvanceSearch<AnyPly>(s);
  }
}

// The passes of the cycle of ply 9 (see LeafCycle), on takes that find
// their pools as Stock says.
template <Pool Stock>
LUKURUUTU_ALWAYS_INLINE void LeafCyclePasses(Search& s) {
  do {
    ExpandPly<CyclePly, Stock>(s);
    if (s.openList != nullptr)
      AdvanceSearch<DeepestPly>(s);
    else
      AdvanceSearch<CyclePly>(s);
  } while (s.openList != nullptr);
}

// The most candidates a line offers: every cell of it but the marker's.
constexpr int MaxLineCandidates = BoardSize - 1;

// Whether the pools hold what one pass of the cycle can take.
LUKURUUTU_ALWAYS_INLINE bool PoolsHoldAPass(const Search& s) {
  if (s.plyFramePool == nullptr) return false;
  const MoveNode* node = s.moveNodePool;
  for (int held = 0; held < MaxLineCandidates; ++held, node = node->next)
    if (node == nullptr) return false;
  return true;
}

// The cycle of ply 9, from its first trial move to its last candidate backed
// up: the same passes of step 6 as SearchAnyDepth makes, as a loop of their
// own. Each pass expands ply 10 from the marker's cell on ply 9 (1: the
// descent) and advances (2), at ply 10 after its leaves, or at ply 9 after a
// dead end; either way the marker then stands on the next candidate of ply 9
// while there is one, and the descent, which at ply 9 always expands, comes
// round again. The cycle ends as the descent would stop: ply 9's candidates
// all backed up, OpenList empty. Nothing in it touches the frames above ply
// 9, so the heads of plies 7 and 8 stay as the cycle found them, and with
// them PreviousIndex of plies 9 and 10: the marker's row and column, which
// the cycle's moves leave as they are (see StepMarker).
//
// A pass takes at most one line's candidates, MaxLineCandidates nodes, and
// one frame, and gives all of them back before the next pass (and the head
// of ply 9 besides); nothing else in the cycle takes a record. So once the
// pools hold that many as the cycle begins, no take in it can find its pool
// empty, and the whole cycle runs on takes without the empty-pool test: the
// same records, taken and given back in the same order. Short pools, as in
// a run's first searches, take the path that may allocate.
LUKURUUTU_ALWAYS_INLINE void LeafCycle(Search& s) {
  if (PoolsHoldAPass(s))
    LeafCyclePasses<Pool::Stocked>(s);
  else
    LeafCyclePasses<Pool::MayBeEmpty>(s);
  // Ply 9's last candidate taken back: the marker is on ply 8's cell.
  SEARCH_CHECK(s.markerCell == Grid::Offset(s.markerRow, s.markerCol));
}

// Step 6 of ComputerMove at a depth of ten, dispatched on the ply so that
// each step is made for its own; ply 9 runs its whole cycle at once.
LUKURUUTU_ALWAYS_INLINE void SearchDepthTen(Search& s) {
  while (s.searchPly > 1) {
    while (s.openList != nullptr && s.searchPly < DeepestPly) {
      switch (s.searchPly) {
        case 2: ExpandPly<2>(s); break;
        case 3: ExpandPly<3>(s); break;
        case 4: ExpandPly<4>(s); break;
        case 5: ExpandPly<5>(s); break;
        case 6: ExpandPly<6>(s); break;
        case 7: ExpandPly<7>(s); break;
        case 8: ExpandPly<8>(s); break;
        default: LeafCycle(s); break;
      }
    }
    // Ply 10 is closed within LeafCycle, so the descent stops above it.
    switch (s.searchPly) {
      case 2: AdvanceSearch<2>(s); break;
      case 3: AdvanceSearch<3>(s); break;
      case 4: AdvanceSearch<4>(s); break;
      case 5: AdvanceSearch<5>(s); break;
      case 6: AdvanceSearch<6>(s); break;
      case 7: AdvanceSearch<7>(s); break;
      case 8: AdvanceSearch<8>(s); break;
      default: AdvanceSearch<CyclePly>(s); break;
    }
  }
}

void StoreGameState(const Search& s) {
  SearchPly = static_cast<std::int16_t>(s.searchPly);
  MarkerRow = static_cast<std::uint8_t>(s.markerRow);
  MarkerCol = static_cast<std::uint8_t>(s.markerCol);
  MoveNodePool = s.moveNodePool;
  PlyFramePool = s.plyFramePool;
  MoveNodesTaken = s.nodesTaken;
}

// What SearchAndMove says of the column it took when it valued none: the
// row held one number, taken unvalued, or none.
constexpr int NotValued = -32768;

// Steps 2 to 7 of ComputerMove. Out of line, and one function for the game,
// the warm-up and the player's hint alike: a browser's WebAssembly engine
// first runs a function unoptimised and makes it fast only for its later
// calls. Returns the value of the column taken, or NotValued.
LUKURUUTU_NOINLINE int SearchAndMove() {
  // 2. The root: the position the player's move has reached.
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

  // 3. The computer's candidates, and the trial move onto the first.
  ExpandPly<1>(s);

  if (s.openList == nullptr) {
    // 4. Nothing to take in the marker's row: the game is over.
    ReleaseMoveNode(s, rootNode);
    ReleasePlyFrame(s, rootFrame);
    StoreGameState(s);
    GameOver = true;
    return NotValued;
  }
  int value = NotValued;
  if (s.openList->next == nullptr) {
    // 5. A single candidate is taken without valuing it.
    s.chosenColumn = s.openList->index;
    ReleaseMoveNode(s, s.openList);
    ReleasePlyFrame(s, s.currentFrame);
    ReleaseMoveNode(s, rootNode);
    ReleasePlyFrame(s, rootFrame);
  } else {
    // 6. Descend as far as the depth limit allows, then advance; the last
    // advance closes ply 2 and leaves the board as it was at the root.
    const bool atAnyPly = s.maxSearchPly != DeepestPly || SearchAtAnyPly;
    TraceLoop(atAnyPly);
    if (atAnyPly)
      SearchAnyDepth(s);
    else
      SearchDepthTen(s);
    // The root's best is the one value backed up into it: the chosen column's.
    value = rootFrame->best;
    ReleasePlyFrame(s, rootFrame);
  }

  // 7. The move itself, made as at a computer ply.
  s.searchPly = 0;
  PlaceMarker<AnyPly>(s, s.chosenColumn);
  StoreGameState(s);
  ComputerScore = static_cast<std::int16_t>(ComputerScore + DealtBoard(MarkerRow, MarkerCol));
  ComputerToMove = false;
  return value;
}

// The warm-up's position: numbers only in a 6 x 6 corner, the marker inside
// it, so that a search ten plies deep takes some two million leaves.
constexpr int WarmUpCorner = 6;

Grid WarmUpBoard() {
  Grid grid{};
  for (int row = 1; row <= BoardSize; ++row)
    for (int column = 1; column <= BoardSize; ++column)
      grid(row, column) = row <= WarmUpCorner && column <= WarmUpCorner
                              ? static_cast<CellValue>((row * 7 + column * 3) % 30 - 15)
                              : EmptyCell;
  grid(1, 1) = MarkerCell;
  return grid;
}

}   // namespace

void ComputerMove() {
  // 1. The message is on the screen before the search begins.
  WriteText(WaitingText, 0);
  SearchAndMove();
}

void WarmUpSearch() {
  const Grid board = Board, dealtBoard = DealtBoard;
  const std::uint8_t markerRow = MarkerRow, markerCol = MarkerCol;
  const std::int16_t computerScore = ComputerScore, playerScore = PlayerScore;
  const std::int16_t searchPly = SearchPly, maxSearchPly = MaxSearchPly;
  const bool computerToMove = ComputerToMove, gameOver = GameOver;
  const std::uint64_t moveNodesTaken = MoveNodesTaken;

  Board = DealtBoard = WarmUpBoard();
  MarkerRow = MarkerCol = 1;
  MaxSearchPly = DeepestPly;
  SearchAndMove();

  Board = board;
  DealtBoard = dealtBoard;
  MarkerRow = markerRow;
  MarkerCol = markerCol;
  ComputerScore = computerScore;
  PlayerScore = playerScore;
  SearchPly = searchPly;
  MaxSearchPly = maxSearchPly;
  ComputerToMove = computerToMove;
  GameOver = gameOver;
  MoveNodesTaken = moveNodesTaken;
}

PlayerHint HintForPlayer() {
  const Grid board = Board, dealtBoard = DealtBoard;
  const std::uint8_t markerRow = MarkerRow, markerCol = MarkerCol;
  const std::int16_t computerScore = ComputerScore, playerScore = PlayerScore;
  const std::int16_t searchPly = SearchPly;
  const bool computerToMove = ComputerToMove, gameOver = GameOver;
  const std::uint64_t moveNodesTaken = MoveNodesTaken;

  // The mirror: rows and columns exchanged, so that the player's column is
  // the computer's row, and the two scores exchanged, so that the search's
  // score, the mover's total minus the other's, is the player's lead.
  for (int row = 1; row <= BoardSize; ++row)
    for (int column = 1; column <= BoardSize; ++column) {
      Board(row, column) = board(column, row);
      DealtBoard(row, column) = dealtBoard(column, row);
    }
  MarkerRow = markerCol;
  MarkerCol = markerRow;
  ComputerScore = playerScore;
  PlayerScore = computerScore;
  const int value = SearchAndMove();
  PlayerHint hint{GameOver ? 0 : MarkerCol, value != NotValued, value == NotValued ? 0 : value};

  Board = board;
  DealtBoard = dealtBoard;
  MarkerRow = markerRow;
  MarkerCol = markerCol;
  ComputerScore = computerScore;
  PlayerScore = playerScore;
  SearchPly = searchPly;
  ComputerToMove = computerToMove;
  GameOver = gameOver;
  MoveNodesTaken = moveNodesTaken;
  return hint;
}
