// The recorder behind the search's trace hooks, for the traced test build:
// it folds every event into a count and a 64-bit hash. Records are
// named by the order in which the trace first meets them, so that the hash
// depends on which record the pools hand out, never on where malloc put it.
#pragma once

#include <cstdint>

struct SearchTrace {
  std::uint64_t events;
  std::uint64_t hash;
  bool operator==(const SearchTrace&) const = default;
};

// Starts a new trace: no events, and no record named yet.
void StartSearchTrace();
SearchTrace CurrentSearchTrace();
