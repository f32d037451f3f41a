// The recorder behind the search's trace hooks, for the traced test build:
// it folds every event into a count and a 64-bit hash. Records are
// named by the order in which the trace first meets them, so that the hash
// depends on which record the pools hand out, never on where malloc put it.
#pragma once

#include <cstdint>
#include <ostream>

struct SearchTrace {
  std::uint64_t events;
  std::uint64_t hash;
  std::uint64_t deadEnds;   // of the events, the dead ends
  bool operator==(const SearchTrace&) const = default;
};

// How many searches since the trace started ran on the loop that reads the
// ply at run time, and how many on the one dispatched on it: the two paths
// trace the same, so the trace itself cannot tell them apart.
struct SearchLoops {
  int atAnyPly;
  int dispatched;
  bool operator==(const SearchLoops&) const = default;
};
SearchLoops CurrentSearchLoops();

inline std::ostream& operator<<(std::ostream& out, const SearchLoops& loops) {
  return out << loops.atAnyPly << " at any ply, " << loops.dispatched << " dispatched on the ply";
}

inline std::ostream& operator<<(std::ostream& out, const SearchTrace& trace) {
  return out << trace.events << " events, hash 0x" << std::hex << trace.hash << std::dec << ", " << trace.deadEnds
             << " dead ends";
}

// Starts a new trace: no events, and no record named yet.
void StartSearchTrace();
SearchTrace CurrentSearchTrace();
