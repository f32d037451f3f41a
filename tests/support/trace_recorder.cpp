// The trace recorder: each hook folds an event kind and its values into the
// hash, one 32-bit word at a time, by a multiply and a shift.
#include "trace_recorder.h"

#include <cstdlib>

#include "search/search_trace.h"

namespace {

enum Event : std::uint32_t { TakeNode = 1, ReleaseNode, TakeFrame, ReleaseFrame, BoardWrite, ClosePly, DeadEnd };

SearchTrace Trace;
SearchLoops Loops;

// Record names: an open-addressed table from address to the order of first
// sight. A search holds at most 83 records, so 256 slots never fill.
constexpr int Slots = 256;
const void* Seen[Slots];
std::uint32_t Names[Slots];
std::uint32_t Named;

std::uint32_t NameOf(const void* record) {
  if (record == nullptr) return 0;
  auto slot = static_cast<unsigned>((reinterpret_cast<std::uintptr_t>(record) >> 4) % Slots);
  while (Seen[slot] != record) {
    if (Seen[slot] == nullptr) {
      if (++Named >= Slots / 2) std::abort();
      Seen[slot] = record;
      Names[slot] = Named;
      break;
    }
    slot = (slot + 1) % Slots;
  }
  return Names[slot];
}

void Fold(std::uint32_t word) {
  Trace.hash = (Trace.hash ^ word) * 0x9E3779B97F4A7C15u;
  Trace.hash ^= Trace.hash >> 29;
}

void Record(Event kind, std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0, std::uint32_t d = 0) {
  ++Trace.events;
  Fold(kind);
  Fold(a);
  Fold(b);
  Fold(c);
  Fold(d);
}

std::uint32_t Word(int value) { return static_cast<std::uint32_t>(value); }

}   // namespace

void StartSearchTrace() {
  Trace = {0, 0, 0};
  Loops = {0, 0};
  for (int slot = 0; slot < Slots; ++slot) Seen[slot] = nullptr;
  Named = 0;
}

SearchTrace CurrentSearchTrace() { return Trace; }
SearchLoops CurrentSearchLoops() { return Loops; }

void TraceTakeNode(const MoveNode* node) { Record(TakeNode, NameOf(node)); }

void TraceReleaseNode(const MoveNode* node) {
  Record(ReleaseNode, NameOf(node), Word(node->score), node->index, NameOf(node->next));
}

void TraceTakeFrame(const PlyFrame* frame) { Record(TakeFrame, NameOf(frame)); }

void TraceReleaseFrame(const PlyFrame* frame) {
  Record(ReleaseFrame, NameOf(frame), Word(frame->best), NameOf(frame->candidates), NameOf(frame->parent));
}

void TraceBoardWrite(int offset, CellValue value) { Record(BoardWrite, Word(offset), Word(value)); }

void TraceClosePly(int ply) { Record(ClosePly, Word(ply)); }

void TraceDeadEnd(int ply, const MoveNode* head) {
  ++Trace.deadEnds;
  Record(DeadEnd, Word(ply), NameOf(head), Word(head->score));
}

void TraceLoop(bool atAnyPly) { ++(atAnyPly ? Loops.atAnyPly : Loops.dispatched); }
