// An allocator to preload (LD_PRELOAD) under the built program: it counts
// every allocation from the process's start and fails each one from the
// LUKURUUTU_FAIL_ALLOCATION_FROM-th on, as an exhausted heap would.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {

void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

namespace {

long FailFrom = 0;   // 0: not read yet; -1: never fail
long Allocations = 0;

bool Fails() {
  if (FailFrom == 0) {
    const char* from = std::getenv("LUKURUUTU_FAIL_ALLOCATION_FROM");   // getenv does not allocate
    FailFrom = from != nullptr ? std::atol(from) : -1;
  }
  if (FailFrom < 0 || ++Allocations < FailFrom) return false;
  errno = ENOMEM;
  return true;
}

}   // namespace

void* malloc(std::size_t size) { return Fails() ? nullptr : __libc_malloc(size); }
void* calloc(std::size_t count, std::size_t size) { return Fails() ? nullptr : __libc_calloc(count, size); }
void* realloc(void* memory, std::size_t size) { return Fails() ? nullptr : __libc_realloc(memory, size); }
void* memalign(std::size_t alignment, std::size_t size) { return Fails() ? nullptr : __libc_memalign(alignment, size); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
  void* got = memalign(alignment, size);
  if (got == nullptr) return ENOMEM;
  *memory = got;
  return 0;
}
}
