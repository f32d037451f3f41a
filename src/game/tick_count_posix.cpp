// The tick count on POSIX systems: the monotonic clock in milliseconds.
#include <ctime>

#include "game/tick_count.h"

std::uint32_t SystemTickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  auto milliseconds =
      static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(milliseconds);   // the low 32 bits, wrapping like a tick counter
}
